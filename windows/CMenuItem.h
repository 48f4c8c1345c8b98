#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "controls/base/CControlBaseFont.h"
#include "controls/base/FrameStrip.h"
#include "platform/mfc/CSize.h"

class CTavMenu;

// One row of a menu: a plain command, a check item (radio-like within a "group"), a separator,
// or a popup item (its element has children) that opens a sub-menu while the mouse rests on
// it. Every state is drawn once into a strip of frames: 1 for a separator, 6 for a check item,
// 4 for the others.
class CMenuItem : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"menuitem")

 public:
  enum State {
    kNormal = 0,
    kHover = 1,
    kPressed = 2,  // a plain item pressed, a check item checked
    kDisabled = 3,
    kCheckedHover = 4,
    kCheckedDisabled = 5
  };

  // The factory's constructor.
  CMenuItem(HWND hWnd, CTavObject* parent);
  // The rows a menu makes from its "item" elements.
  CMenuItem(HWND hWnd, CTavObject* parent, UINT id, CRect rect, const CString& title, int left,
            BOOL checkItem);
  // Closes a sub-menu that is still open and leaves it nothing to point back with.
  ~CMenuItem() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  // An include ("menu" naming a file, inside a menu) puts that file's items in the menu and
  // answers FALSE, so that the row itself is dropped.
  BOOL Load(CXmlNode element) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  void SetControlDisable(BOOL disabled) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

  // Only for check items, and not while disabled; the check afterwards.
  BOOL SetCheck(BOOL check);
  BOOL GetCheck() const { return m_checked; }
  // The value of the checked, visible, enabled item of this item's group; "" when none.
  CString GetGroupValue();
  void UncheckGroup();
  // Opens the sub-menu of a popup item beside it; nothing when it is open already.
  void OpenSubMenu();
  // Closes the open sub-menu, if any, and gives the menu back its closing on deactivation.
  void CloseSubMenu();
  // The open sub-menu, or null; never a menu that is gone.
  CTavMenu* GetSubMenu() const;
  // The sub-menu tells its opener that it goes, on whatever path it closes.
  void ForgetSubMenu(const CTavMenu* menu);
  // The menu this item is a row of, or null.
  CTavMenu* GetParentMenu() const;

  int GetState() const { return m_state; }
  BOOL IsCheckItem() const { return m_checkItem; }
  BOOL IsSeparator() const { return m_separator; }
  BOOL IsPopupItem() const { return m_popupItem; }
  CString GetMenuXml() const { return m_menuXml; }
  void SetMenuXml(const CString& xml) { m_menuXml = xml; }
  CString GetGroup() const { return m_group; }
  CString GetValue() const { return m_value; }
  Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
  // What the menu gives its rows when it lays them out.
  void SetLeft(int left);
  void SetFrameWidth(int frameWidth);
  void SetHoverColor(Gdiplus::ARGB color);
  // Not owned: the menu keeps them.
  void SetRowHoverImage(Gdiplus::Image* image);
  void SetPopupArrowImage(Gdiplus::Image* image);
  // Frame count of the strip for this item's role.
  int FrameCount() const;

 private:
  BOOL ChangeState(int state);
  int RestingState() const { return m_checkItem && m_checked ? kPressed : kNormal; }
  int HoverState() const { return m_checkItem && m_checked ? kCheckedHover : kHover; }
  // Sibling menu items of the same group, this one excluded.
  template <typename Visit>
  void ForEachGroupSibling(Visit visit);
  std::vector<CControlBase*>* SiblingList() const;
  // Places the opened sub-menu beside the item, inside the screen.
  void PlaceSubMenu(CTavMenu& menu) const;
  void DrawFrame(int frame);
  void DrawHover(Gdiplus::Graphics& graphics, int frame) const;
  void DrawPicture(Gdiplus::Graphics& graphics, int frame) const;
  void DrawArrow(Gdiplus::Graphics& graphics, int frame) const;
  void DrawTitle(Gdiplus::Graphics& graphics, int frame) const;
  BOOL IsHoverFrame(int frame) const;

  int m_state = kNormal;
  BOOL m_checked = FALSE;
  BOOL m_pressed = FALSE;
  BOOL m_checkItem = FALSE;
  BOOL m_separator = FALSE;
  BOOL m_popupItem = FALSE;
  CTavMenu* m_subMenu = nullptr;  // not owned: it deletes itself when it closes
  UINT m_subMenuSerial = 0;
  CString m_menuXml;
  int m_left = 30;
  int m_frameWidth = 0;
  CString m_group;
  CString m_value;
  Gdiplus::ARGB m_hoverColor = Gdiplus::Color::MakeARGB(254, 71, 156, 235);
  Gdiplus::Image* m_rowHoverImage = nullptr;    // not owned: the menu's
  Gdiplus::Image* m_popupArrowImage = nullptr;  // not owned: the menu's, two frames
  FrameStrip m_strip;
};
