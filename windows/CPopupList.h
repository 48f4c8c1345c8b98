#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "controls/standard/TavComboItemInfo.h"
#include "windows/CDlgPopup.h"
#include "windows/PopupListItemInfo.h"

class CTavScrollVertical;

// The drop-down list of a combo box: rows of a name, an optional description and picture and a
// value. The row under the mouse becomes current at once and is drawn highlighted; while any
// row has a description the current row grows to show it and its neighbours grow a little.
// The current row carries a delete button when a delete image is set. A click on the current
// row or Enter reports a pick (NOTIFY_LIST_SELECT), a click on the delete button a delete
// request (NOTIFY_LIST_DELETE), both with the row's index, to the object that opened the list.
// A fixed list height shorter than the rows brings a vertical scroll bar.
//
// Every index taken or sent is checked against both ends: an index below 0 or from the count
// on is refused, and nothing is reported without a current row.
class CPopupList : public CDlgPopup {
 public:
  // Row heights: every row, and with descriptions the current row and its neighbours.
  static constexpr int kRowHeight = 24;
  static constexpr int kCurrentRowHeight = 44;  // with descriptions
  static constexpr int kNeighbourRowHeight = 33;

  CPopupList();
  ~CPopupList() override;

  void SetWidth(int width);
  void SetHeight(int height);
  void SetFont(const CString& face, int size, int style);
  void SetHoverColor(Gdiplus::ARGB color) { m_hoverColor = color; }
  HRESULT SetScrollImage(const CString& reference, BOOL loading);
  BOOL SetHeadImage(UINT resourceId, LPCWSTR type);
  BOOL SetDeleteImage(UINT resourceId, LPCWSTR type);
  BOOL SetHeadImageFile(const CString& name);
  BOOL SetDeleteImageFile(const CString& name);

  // Appends a row and lays the list out again; the new count.
  int AddItem(const CString& name, const CString& description, const CString& value, int imageIndex,
              const CString& imageFile, Gdiplus::ARGB textColor, Gdiplus::ARGB descColor);
  // Appends every row with one layout at the end: a long list is laid out once, not per row.
  // A row is made from what a combo box keeps of an item.
  using NewItem = TavComboItemInfo;
  int AddItems(const std::vector<NewItem>& items);
  BOOL DeleteItem(int index);
  BOOL GetItemName(int index, CString& name) const;
  BOOL GetItemDesc(int index, CString& description) const;
  BOOL GetItemValue(int index, CString& value) const;
  BOOL GetItemImage(int index, int& imageIndex, CString& imageFile) const;
  void SetCurItem(int index);
  void SetCurItemByValue(const CString& value);

  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int GetCurItem() const { return m_curItem; }
  // Content coordinates, as the last layout placed them; empty for an index out of range.
  CRect GetItemRect(int index) const;
  CRect GetDeleteRect() const { return m_deleteRect; }
  int GetDeleteState() const { return m_deleteState; }
  int GetContentHeight() const { return m_contentHeight; }
  int GetListWidth() const { return m_width; }
  // The window's height as the last layout chose it.
  int GetWindowHeight() const { return m_windowHeight; }
  BOOL HasDescriptions() const { return !m_noDescriptions; }
  CTavScrollVertical* GetScrollBar() const { return m_scroll; }
  // An "item" element as a row: name, desc, value, crtext, crdesc and image.
  static NewItem ReadItem(CXmlNode item);
  // An image reference as a row keeps it: a "PNG" resource number, or else a file; neither for
  // an empty reference.
  static void ResolveImage(const CString& image, int& imageIndex, CString& imageFile);
  // How far the rows are scrolled up; 0 while the scroll bar is hidden.
  int GetScrollOffset() const;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  BOOL Load(CXmlNode element) override;
  BOOL Load(CXmlNode element, BOOL loadChildren) override;
  BOOL AcceptChildElement(CXmlNode child) override;
  void DrawWindowContent(CDC& dc, CRect clientRect) override;
  void DrawWindowOverlay(CDC& dc, CRect clientRect) override;
  BOOL OnWindowMouseMove(CPoint point) override;
  BOOL OnWindowLButtonDown(CPoint point) override;
  BOOL OnWindowLButtonUp(CPoint point) override;
  BOOL OnWindowKeyDown(UINT key, UINT repeat, UINT flags) override;
  // The scroll bar's moves show the rows at their new place.
  LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL IsIndex(int index) const { return index >= 0 && index < GetItemCount(); }
  void AppendItem(const NewItem& item);
  void LayOut();
  int RowHeight(int index) const;
  // Calls visit(index, row, rect) for each row that reaches into clientRect, top to bottom,
  // rect being the row's place in the window once the scroll is taken off.
  template <typename Visit>
  void ForEachShownRow(const CRect& clientRect, Visit visit) const;
  // Tells the parent object (a dialog, a popup or a control) of a pick or a delete request.
  void Notify(UINT code, int index);
  BOOL OnWheel(short delta);
  BOOL LoadImage(std::unique_ptr<Gdiplus::Image>& image, CSize& frameSize, int frames,
                 UINT resourceId, LPCWSTR type, const CString& file);

  CRect m_deleteRect;     // content coordinates
  int m_deleteState = 0;  // 0 normal, 1 the mouse over it, 2 pressed
  std::vector<PopupListItemInfo> m_items;
  int m_curItem = -1;
  int m_width = 191;
  int m_listHeight = 0;  // 0: as tall as the rows
  CString m_fontFace;
  int m_fontSize = 12;
  int m_fontStyle = 0;
  Gdiplus::ARGB m_hoverColor = Gdiplus::Color::MakeARGB(225, 0, 147, 209);
  BOOL m_noDescriptions = TRUE;
  int m_contentHeight = 0;
  int m_windowHeight = 0;
  CTavScrollVertical* m_scroll = nullptr;  // owned by the popup's controls list
  int m_scrollWidth = 8;
  std::unique_ptr<Gdiplus::Image> m_headImage;  // 2 frames: normal, current
  CSize m_headFrame;
  std::unique_ptr<Gdiplus::Image> m_deleteImage;  // 4 frames, the first 3 by delete state
  CSize m_deleteFrame;
};
