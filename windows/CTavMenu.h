#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "core/CXmlNode.h"
#include "windows/CDlgPopup.h"
#include "windows/MenuItemPreset.h"

class CMenuItem;

// The popup menu: rows of menu items stacked from the "item" and control elements of a "menu"
// element of the package, opened by a control's "menu:" action, by the tray icon and by popup
// items. A click queues the item's action (or hands the click to its handlers) and closes the
// menu together with the menus that opened it; a check item keeps it open.
//
// Closing the chain walks the openers (GetParentMenu) and closes each; no input is ever
// synthesised for it. Like every popup the menu deletes itself once its window is gone, and
// it tells the item that opened it on every way it goes.
class CTavMenu : public CDlgPopup {
  TAV_DECLARE_ELEMENT(CDlgPopup, L"menu")

 public:
  // The first id of the rows made from "item" elements without an "id": above the reserved
  // ids (100 is the single-instance hand-over, 800 to 913 the dialog's) and beyond the
  // control counter's 1000 to 20000, which XML-built controls of the same menu draw from.
  static const UINT kFirstItemId = 30000;
  // Rows one menu takes from its files: far more than any screen shows; the rest are dropped
  // with a log line.
  static const int kMaxItems = 500;
  // Menus one chain opens at most: a file whose sub-menus name themselves would go on forever.
  static const int kMaxDepth = 16;

  CTavMenu(const CString& fontFace, int fontSize, int fontStyle);
  ~CTavMenu() override;

  // A menu about to be opened by a control, a dialog or a menu item: the default font, the
  // opener as its parent object, and no closing on deactivation until it is shown and armed.
  // The caller owns it until its window is made; from then on it deletes itself (release()).
  static std::unique_ptr<CTavMenu> ForOpener(CTavObject* opener);

  // Loads the "menu" element of the file (or, with a sub-menu name, the element of that name in
  // it) and makes the window at the screen point, not shown. FALSE, logged, when the file or
  // the element is missing or the window is not made; the object stays the caller's then.
  BOOL LoadMenu(const CString& xmlName, CWnd* owner, CPoint point, UINT message,
                const CString& subMenuName = CString());
  // The element of the name at any depth below element, loaded as the menu.
  BOOL LoadSubMenu(CXmlNode element, const CString& name);
  // The items of another file's "menu" element, or of its element of the sub-menu name, join
  // this menu. FALSE when the file is not found.
  BOOL LoadMenuXml(const CString& xmlName, const CString& subMenuName);
  // A row at the index (negative or past the end: appended); the number of controls after.
  int AddMenuItem(const CString& title, UINT id, int imageResource, BOOL checkItem, int index = -1);
  int AddMenuItem(const CString& title, UINT id, const CString& image, BOOL checkItem,
                  int index = -1);
  int AddSeparator(int index = -1);
  // States applied to the named items when the window is made.
  void SetItemCheck(const CString& name, int check);
  void SetItemDisable(const CString& name, BOOL disable);
  void SetItemVisible(const CString& name, BOOL visible);
  void SetItemTitle(const CString& name, const CString& title);
  const std::vector<MenuItemPreset>& GetPresets() const { return m_presets; }
  void SetPresets(const std::vector<MenuItemPreset>& presets) { m_presets = presets; }
  // The menu that opened this one through one of its items; null for the first of a chain.
  CTavMenu* GetParentMenu() const;
  CMenuItem* FindItemAt(CPoint point);
  CMenuItem* FindHoverItem();
  // Closes this menu and every menu that opened it, the first of the chain last.
  void CloseChain();
  // The opener shows the menu and lets it close on deactivation, unless its file said
  // "autoclose" "0".
  void ArmAutoClose() { SetAutoClose(m_fileAutoClose); }
  // Lays the rows out again: after adding rows by code.
  void LayOut();

  BOOL SetPopupArrowImage(UINT resourceId, LPCWSTR type);
  BOOL SetPopupArrowImageFile(const CString& name);
  BOOL SetRowHoverImage(UINT resourceId, LPCWSTR type);
  BOOL SetRowHoverImageFile(const CString& name);

  CString GetTitle() const { return m_title; }
  int GetMenuWidth() const { return m_width; }
  int GetItemHeight() const { return m_itemHeight; }
  int GetLeft() const { return m_left; }
  Gdiplus::ARGB GetRowHoverColor() const { return m_rowHoverColor; }
  void SetRowHoverColor(Gdiplus::ARGB color) { m_rowHoverColor = color; }
  CPoint GetPosition() const { return m_menuPosition; }
  CWnd* GetOwner() const { return m_owner; }
  // The file the menu was loaded from.
  CString GetXmlFile() const { return m_xmlName; }
  // Where a sub-menu of the window rectangle opened at an item (both in screen coordinates)
  // goes: on the item's left when it would pass the right edge of the screen, bottoms aligned
  // when it would pass the bottom.
  static CRect SubMenuRect(CRect menu, CRect item, CSize screen);
  // How many menus of a chain lie above this one (0 for the first).
  int GetDepth() const;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  BOOL Load(CXmlNode element) override;
  BOOL Load(CXmlNode element, BOOL loadChildren) override;
  void InitUI(CRect clientRect) override;
  void DrawWindowOverlay(CDC& dc, CRect clientRect) override;
  LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  BOOL DoClose() override;

 protected:
  BOOL AcceptChildElement(CXmlNode child) override;

 private:
  // The "item" elements among the children of element, in document order.
  void LoadItems(CXmlNode element);
  void LoadItem(CXmlNode item);
  // The controls of a "menu" element of an included file.
  void LoadMenuItems(CXmlNode element, const CString& xmlName);
  BOOL HasRoomForItem();
  CMenuItem* MakeItem(const CString& title, UINT id, BOOL checkItem);
  int Insert(CControlBase* control, int index);
  // The menu grows to hold the title in the font, beside the picture column.
  void WidenFor(const CString& title, const CString& face, int size, int style);
  void ApplyPresets();
  // The opener that is a menu item, when it is one.
  CMenuItem* OpenerItem() const;
  void LeaveOpener();
  HRESULT OnAttributeImage(const CString& value, std::unique_ptr<Gdiplus::Image>& image);
  BOOL TakeImage(Gdiplus::Image* image, std::unique_ptr<Gdiplus::Image>& slot);

  CString m_title;
  CString m_fontFace;
  int m_fontSize;
  int m_fontStyle;
  int m_left = 30;
  int m_itemHeight = 30;
  int m_width = 113;
  int m_frameWidth = 0;
  int m_topHeight = 0;
  int m_bottomHeight = 0;
  int m_separatorHeight = 4;  // kept; separators are always 4 pixels high
  CPoint m_menuPosition;
  CWnd* m_owner = nullptr;  // not owned
  UINT m_closeMessage = 0;  // told to the owner window when the menu closes
  CString m_xmlName;
  int m_widthAttribute = 0;  // "width", 0 when the file gives none
  Gdiplus::ARGB m_rowHoverColor = Gdiplus::Color::MakeARGB(254, 71, 156, 235);
  std::vector<MenuItemPreset> m_presets;
  std::unique_ptr<Gdiplus::Image> m_rowHoverImage;
  std::unique_ptr<Gdiplus::Image> m_popupArrowImage;
  BOOL m_fileAutoClose = TRUE;  // what the file's "autoclose" asked for
  UINT m_nextItemId = kFirstItemId;
  BOOL m_itemsCapped = FALSE;  // the cap was met and logged
  int m_includeDepth = 0;      // includes under way
  BOOL m_loading = FALSE;      // rows are being read: laid out once at the end
};
