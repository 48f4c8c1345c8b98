#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <vector>

#include "controls/standard/CTavEdit.h"
#include "controls/standard/TavComboItemInfo.h"

class CPopupList;

// An edit box with a list of items: its inner button, or Down while it holds the focus, opens
// a popup list right under it, as wide as it, with the items and the current value's item
// highlighted. Picking a row copies its name into the box's text and its value into the box's
// value. Read-only by default (a selector); with "readonly" "0" it is also a free text box.
// The box's handlers are told of picks (NOTIFY_LIST_SELECT) and delete requests
// (NOTIFY_LIST_DELETE) with the row's index in lParam.
//
// The open list belongs to itself (it goes when it closes); the box keeps only a pointer with
// the list's serial, and a box that goes first takes itself away from the list and closes it.
class CTavComboBox : public CTavEdit {
  TAV_DECLARE_ELEMENT(CTavEdit, L"combobox")

 public:
  CTavComboBox(HWND hWnd, CTavObject* parent);
  ~CTavComboBox() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  BOOL Load(CXmlNode element) override;
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
  LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

  CString GetComboValue() const { return m_value; }
  // The value, and the name of its first item (or "") as the text; the open list's current row
  // follows it.
  void SetComboValue(const CString& value);
  // Appends an item (its image a "skin:" name, a resource id or a file); the open list's new
  // count when the list is open, else 0.
  int AddItem(const CString& name, const CString& description, const CString& value, int imageIndex,
              const CString& image, Gdiplus::ARGB textColor, Gdiplus::ARGB descColor);
  void ClearItems();
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  // FALSE for an index out of range.
  BOOL GetItem(int index, TavComboItemInfo& item) const;

  // Opens the list unless it is open; FALSE when none could be made.
  BOOL OpenList();
  // The open list, or null.
  CPopupList* GetOpenList() const;
  // Called by the list as it goes, however it closed.
  void OnListGone(const CPopupList* list);

 private:
  HRESULT OnAttributeListImage(const CString& value, BOOL loading, int& id, CString& file);
  void Pick(int index);
  void DeleteRow(int index);
  void CloseList();

  int m_headImageId = 0;
  int m_deleteImageId = 0;
  CString m_headImageFile;
  CString m_deleteImageFile;
  int m_listHeight = 0;
  CString m_scrollImage;
  CString m_listXml;             // a popup file whose "item" elements are listed after the items
  CPopupList* m_list = nullptr;  // not owned: the list while it is open
  UINT m_listSerial = 0;
  // For each row of the open list, the index of its item in m_items, or -1 for a row of the
  // list file: a deleted row takes its item with it, and the rest stay in step.
  std::vector<int> m_listRows;
  std::vector<TavComboItemInfo> m_items;
  CString m_value;
  Gdiplus::ARGB m_hoverColor = Gdiplus::Color::MakeARGB(225, 0, 147, 209);
  Gdiplus::ARGB m_descColor = Gdiplus::Color::MakeARGB(0, 0, 0, 0);  // "crdesc": kept only
};
