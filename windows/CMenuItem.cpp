/*
 * Runs one row of a menu: an ordinary row, a check row (alone or in a group), a separator, or a
 * row that opens a sub-menu. Mouse handlers and setters reduce what happened to one number,
 * m_state, which is also the index of the frame that DrawControl copies out of a strip of cached
 * drawings. The sub-menu deletes itself, so the row keeps its pointer together with its serial and
 * asks GetSubMenu before each use. While a sub-menu is open the parent menu's automatic closing is
 * off, and closing the sub-menu through the row arms it again.
 */
#include "windows/CMenuItem.h"

#include <shlwapi.h>

#include <algorithm>
#include <memory>

#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "windows/CDlgBase.h"
#include "windows/CTavMenu.h"

namespace {

const Gdiplus::ARGB kGreyText = Gdiplus::Color::MakeARGB(254, 128, 128, 128);
const Gdiplus::ARGB kHoverText = Gdiplus::Color::MakeARGB(254, 255, 255, 255);
const Gdiplus::ARGB kText = Gdiplus::Color::MakeARGB(254, 56, 56, 56);
const int kArrowInset = 6;  // between the popup arrow and the row's right edge

}  // namespace

CMenuItem::CMenuItem(HWND hWnd, CTavObject* parent) : CControlBaseFont(hWnd, parent) {
  m_vAlign = kAlignMiddle;
}

CMenuItem::CMenuItem(HWND hWnd, CTavObject* parent, UINT id, CRect rect, const CString& title,
                     int left, BOOL checkItem)
    : CControlBaseFont(hWnd, parent, id, rect, title), m_checkItem(checkItem), m_left(left) {
  m_vAlign = kAlignMiddle;
  m_fontSize = 12;
}

// Closing is only posted, so the sub-menu outlives this row for a while. It has to forget the row
// first, or it would keep a pointer to a deleted parent.
CMenuItem::~CMenuItem() {
  CTavMenu* subMenu = GetSubMenu();
  m_subMenu = nullptr;
  if (!subMenu) return;
  subMenu->ForgetParentObject(this);
  if (subMenu->GetSafeHwnd()) subMenu->CloseWindow();
}

HRESULT CMenuItem::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  // An attribute the base class accepts ends here and never reaches the names below.
  if (result >= 0) return result;
  if (name == L"select") {
    m_checkItem = StrToIntW(value) != 0;
    return 1;
  }
  if (name == L"separator") {
    m_separator = StrToIntW(value) != 0;
    return 1;
  }
  if (name == L"menu") {
    m_menuXml = value;
    return 1;
  }
  if (name == L"check") {
    if (value.IsEmpty()) return E_FAIL;
    // "select" may come later in the file: the check waits for the end of the load then.
    if (m_checkItem) {
      // SetCheck also sets the state and clears the group; the plain store in the other branch
      // leaves the state to Load.
      SetCheck(value == L"true");
    } else {
      m_checked = value == L"true";
    }
    return loading ? 1 : 0;
  }
  if (name == L"group") {
    m_group = value;
    return 1;
  }
  if (name == L"value") {
    m_value = value;
    return 1;
  }
  if (name == L"crhover") {
    m_hoverColor = value.Find(L',') < 0 ? HexToColor(value) : ParseColor(value, m_hoverColor);
    SetUpdate(FALSE);
    return 1;
  }
  return E_FAIL;
}

// FALSE has two meanings: the base load failed, or the row was an include whose file has been
// loaded into the parent menu.
BOOL CMenuItem::Load(CXmlNode element) {
  if (!CControlBaseFont::Load(element)) return FALSE;
  m_popupItem = element.GetFirstChild().IsValid();
  // All attributes are known by now, so a check stored for a row that never got "select" is
  // dropped.
  if (!m_checkItem) m_checked = FALSE;
  m_state = m_disabled ? (m_checkItem && m_checked ? kCheckedDisabled : kDisabled) : RestingState();
  CTavMenu* menu = GetParentMenu();
  // A popup item's "menu" names the file of its sub-menu; any other item's is an include.
  if (!menu || m_popupItem || m_menuXml.IsEmpty()) return TRUE;
  menu->LoadMenuXml(m_menuXml, CString());
  return FALSE;
}

CTavMenu* CMenuItem::GetParentMenu() const {
  if (!m_parent || !m_parent->IsClass(L"menu")) return nullptr;
  return static_cast<CTavMenu*>(m_parent);
}

// Null once the sub-menu has been destroyed. m_subMenu itself may still hold the old address then,
// so other methods ask here before they use it.
CTavMenu* CMenuItem::GetSubMenu() const {
  if (!m_subMenu || !CDlgPopup::IsAlive(m_subMenu, m_subMenuSerial)) return nullptr;
  return m_subMenu;
}

void CMenuItem::ForgetSubMenu(const CTavMenu* menu) {
  // A sub-menu that goes late must not clear the pointer to a newer one opened since.
  if (menu != m_subMenu) return;
  m_subMenu = nullptr;
  m_subMenuSerial = 0;
}

int CMenuItem::FrameCount() const {
  if (m_separator) return 1;
  return m_checkItem ? 6 : 4;
}

// Reports whether the state really changed. The mouse handlers pass this on as their result, and
// OnControlLButtonUp also relies on it to decide whether a click is sent.
BOOL CMenuItem::ChangeState(int state) {
  if (state == m_state) return FALSE;
  m_state = state;
  UpdateControl(FALSE);
  return TRUE;
}

// Returns the check in force afterwards, not whether it changed; a disabled row keeps the one it
// had.
BOOL CMenuItem::SetCheck(BOOL check) {
  if (!m_checkItem) return FALSE;
  if (m_disabled) return m_checked;
  // Brought to exactly TRUE or FALSE, since a caller's 2 would otherwise differ from a stored TRUE
  // and count as a change.
  check = check ? TRUE : FALSE;
  const BOOL changed = check != m_checked;
  m_checked = check;
  // For a check row kPressed is the resting look of a checked row, not a held button.
  m_state = check ? kPressed : kNormal;
  if (changed && check && !m_group.IsEmpty()) UncheckGroup();
  UpdateControl(FALSE);
  return m_checked;
}

// The list that holds this row depends on the kind of parent: popup, dialog or another control.
// Null when there is no parent or it is none of these.
std::vector<CControlBase*>* CMenuItem::SiblingList() const {
  if (!m_parent) return nullptr;
  if (m_parent->IsClass(L"popup")) return &static_cast<CDlgPopup*>(m_parent)->GetControls();
  if (m_parent->IsClass(L"dlg")) return &static_cast<CDlgBase*>(m_parent)->GetControls();
  auto* control = dynamic_cast<CControlBase*>(m_parent);
  return control ? &control->GetControls() : nullptr;
}

// Visits the other rows of the same group that are visible and enabled. A hidden or disabled row
// is passed over, so it keeps its check when another row of the group is checked, and its value is
// not found by GetGroupValue.
template <typename Visit>
void CMenuItem::ForEachGroupSibling(Visit visit) {
  std::vector<CControlBase*>* siblings = SiblingList();
  if (!siblings || m_group.IsEmpty()) return;
  for (CControlBase* control : *siblings) {
    if (control == this || !control->IsClass(L"menuitem")) continue;
    auto* item = static_cast<CMenuItem*>(control);
    if (item->GetVisible() && !item->GetDisable() && item->m_group == m_group) visit(*item);
  }
}

// This row's own value wins if it is checked and usable; otherwise the first checked sibling in
// list order supplies it, and the result is empty when there is none. The visit cannot break off
// the loop, so found makes the later calls do nothing.
CString CMenuItem::GetGroupValue() {
  if (m_checked && GetVisible() && !m_disabled && !m_group.IsEmpty()) return m_value;
  CString value;
  bool found = false;
  ForEachGroupSibling([&](CMenuItem& item) {
    if (found || !item.m_checked) return;
    value = item.m_value;
    found = true;
  });
  return value;
}

void CMenuItem::UncheckGroup() {
  ForEachGroupSibling([](CMenuItem& item) {
    // Rows that are already unchecked and at rest are left alone, which spares them a repaint.
    if (!item.m_checked && item.m_state == kNormal) return;
    item.m_checked = FALSE;
    item.m_state = kNormal;
    item.UpdateControl(FALSE);
  });
}

void CMenuItem::SetLeft(int left) {
  if (left == m_left) return;
  m_left = left;
  SetUpdate(FALSE);
}

void CMenuItem::SetFrameWidth(int frameWidth) {
  if (frameWidth == m_frameWidth) return;
  m_frameWidth = frameWidth;
  SetUpdate(FALSE);
}

void CMenuItem::SetHoverColor(Gdiplus::ARGB color) {
  if (color == m_hoverColor) return;
  m_hoverColor = color;
  SetUpdate(FALSE);
}

// The image is kept as a bare pointer and not deleted here, so it must stay alive for as long as
// the row may draw. The same holds for the popup arrow image.
void CMenuItem::SetRowHoverImage(Gdiplus::Image* image) {
  if (image == m_rowHoverImage) return;
  m_rowHoverImage = image;
  SetUpdate(FALSE);
}

void CMenuItem::SetPopupArrowImage(Gdiplus::Image* image) {
  if (image == m_popupArrowImage) return;
  m_popupArrowImage = image;
  SetUpdate(FALSE);
}

void CMenuItem::OpenSubMenu() {
  // The mouse handler calls this on every move over the row, so an open sub-menu must end it here
  // or each move would open another.
  if (!m_popupItem || GetSubMenu()) return;
  CTavMenu* parentMenu = GetParentMenu();
  // Depth is counted before the new menu exists: with a limit of n, a row in a menu of depth n - 1
  // opens nothing.
  if (parentMenu && parentMenu->GetDepth() + 1 >= CTavMenu::kMaxDepth) {
    TavSystem::LogEvent(4, L"Menu item %s: %d menus are open in a row; no sub-menu opens", m_name,
                        CTavMenu::kMaxDepth);
    return;
  }
  CString xml = m_menuXml;
  if (xml.IsEmpty() && parentMenu) xml = parentMenu->GetXmlFile();
  if (xml.IsEmpty()) {
    TavSystem::LogEvent(4, L"Menu item %s: no file holds its sub-menu", m_name);
    return;
  }
  std::unique_ptr<CTavMenu> made = CTavMenu::ForOpener(this);
  made->SetRowHoverColor(m_hoverColor);
  CPoint anchor(m_rect.right, m_rect.top);
  CWnd* owner = GetParentDialog(TRUE);
  if (parentMenu) {
    // The parent stays open while the sub-menu takes the activation.
    parentMenu->SetAutoClose(FALSE);
    if (parentMenu->GetSafeHwnd()) ::ClientToScreen(parentMenu->GetSafeHwnd(), &anchor);
    made->SetPresets(parentMenu->GetPresets());
    if (!owner) owner = parentMenu->GetOwner();
  } else {
    ClientToScreen(anchor);
  }
  // Stored before LoadMenu runs, so that GetSubMenu already finds the new menu while it loads.
  m_subMenu = made.get();
  m_subMenuSerial = made->GetSerial();
  if (!made->LoadMenu(xml, owner, anchor, CDlgPopup::ClosedMessage(), m_name)) {
    // Never made: still ours, and it tells this item that it goes.
    made.reset();
    m_subMenu = nullptr;
    m_subMenuSerial = 0;
    // The parent was kept from closing by itself for the sub-menu's sake; with none to wait for,
    // it is armed again.
    if (parentMenu) parentMenu->ArmAutoClose();
    return;
  }
  CTavMenu* menu = made.release();  // its window is made: it deletes itself
  PlaceSubMenu(*menu);
  menu->ShowWindow(SW_SHOW);
  menu->ArmAutoClose();
}

void CMenuItem::PlaceSubMenu(CTavMenu& menu) const {
  CRect window;
  menu.GetWindowRect(&window);
  CPoint corner = m_rect.TopLeft();
  ClientToScreen(corner);
  const CRect item(corner, m_rect.Size());
  const CSize screen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const CRect placed = CTavMenu::SubMenuRect(window, item, screen);
  if (placed == window) return;
  // Only the corner of the computed rectangle is applied. SWP_NOSIZE makes the two zeros
  // meaningless, and SWP_NOACTIVATE leaves activation to the later ShowWindow.
  menu.SetWindowPos(nullptr, placed.left, placed.top, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMenuItem::CloseSubMenu() {
  CTavMenu* subMenu = GetSubMenu();
  m_subMenu = nullptr;
  m_subMenuSerial = 0;
  if (subMenu) {
    // Forgotten first: the sub-menu that goes has no opener to walk up to.
    subMenu->ForgetParentObject(this);
    if (subMenu->GetSafeHwnd()) subMenu->CloseWindow();
  }
  CTavMenu* menu = GetParentMenu();
  if (!menu) return;
  menu->ArmAutoClose();
  // The parent gets the activation back, because losing it is what closes a popup later.
  if (menu->GetSafeHwnd()) menu->SetForegroundWindow();
}

BOOL CMenuItem::OnControlMouseMove(UINT, CPoint point) {
  // While the button is held the row keeps its pressed look, wherever the pointer goes, until the
  // release decides.
  if (m_disabled || m_pressed) return FALSE;
  if (m_rect.PtInRect(point)) {
    const BOOL changed = ChangeState(HoverState());
    if (m_popupItem) OpenSubMenu();
    return changed;
  }
  if (m_popupItem && GetSubMenu()) {
    CTavMenu* menu = GetParentMenu();
    CMenuItem* other = menu ? menu->FindItemAt(point) : nullptr;
    // Leaving the row is not enough to close the sub-menu: the pointer may be on its way into it.
    // It closes once another row of the same menu lies under the pointer.
    if (other && other != this) CloseSubMenu();
  }
  return ChangeState(RestingState());
}

BOOL CMenuItem::OnControlLButtonDown(UINT, CPoint point) {
  if (m_disabled || !m_rect.PtInRect(point)) return FALSE;
  m_pressed = TRUE;
  if (m_checkItem) {
    const BOOL before = m_checked;
    const BOOL changed = ChangeState(HoverState());
    // The press does not alter the check yet; the release does. The notification therefore carries
    // the check as it was before the click.
    SendMessage(NOTIFY_CHECK, before, 1);
    return changed;
  }
  const BOOL changed = ChangeState(kPressed);
  SendMessage(NOTIFY_BUTTON_DOWN, 0, 0);
  return changed;
}

BOOL CMenuItem::OnControlLButtonUp(UINT, CPoint point) {
  const BOOL pressed = m_pressed;
  // Cleared before the disabled test, so that a row disabled during a press does not stay pressed.
  m_pressed = FALSE;
  if (m_disabled) return FALSE;
  int state = kNormal;
  BOOL click = FALSE;
  if (!m_rect.PtInRect(point)) {
    CTavMenu* menu = GetParentMenu();
    if (m_popupItem && menu && !GetSubMenu()) {
      menu->ArmAutoClose();
      if (menu->GetSafeHwnd()) menu->SetForegroundWindow();
    }
    state = RestingState();
  } else if (m_checkItem) {
    // Without a group a click toggles the check. In a group the rows act like radio buttons:
    // clicking an unchecked row checks it and clears the others, clicking the checked one changes
    // nothing.
    if (pressed && m_group.IsEmpty()) {
      m_checked = !m_checked;
    } else if (pressed && !m_checked) {
      m_checked = TRUE;
      UncheckGroup();
    }
    // Shown with the check the click left, not the one before it.
    state = HoverState();
  } else {
    state = kHover;
    click = TRUE;
  }
  // A click counts only if the state changes. After a press the row goes from kPressed to kHover
  // and NOTIFY_BUTTON_UP is sent; a release whose press began elsewhere finds the row already at
  // kHover and sends nothing.
  if (!ChangeState(state)) return FALSE;
  if (click) SendMessage(NOTIFY_BUTTON_UP, 0, 0);
  return TRUE;
}

void CMenuItem::SetControlDisable(BOOL disabled) {
  // Compared as truth values, so any two nonzero numbers count as the same.
  if (!disabled == !m_disabled) return;
  CControlBaseFont::SetControlDisable(disabled);
  // A press left standing would make OnControlMouseMove ignore every move once the row is enabled
  // again.
  m_pressed = FALSE;
  if (disabled) {
    m_state = m_checkItem && m_checked ? kCheckedDisabled : kDisabled;
  } else {
    m_state = RestingState();
  }
  InvalidateRect(&m_rect);
}

void CMenuItem::DrawControl(CDC& dc, CRect) {
  const int width = m_rect.Width();
  const int height = m_rect.Height();
  if (width <= 0 || height <= 0) return;
  const int frames = FrameCount();
  // The strip depends on the row's size and on its number of frames, so turning a row into a check
  // row (4 to 6 frames) lays it out anew as well.
  const bool sameStrip =
      m_strip.GetFrameSize() == CSize(width, height) && m_strip.GetCount() == frames;
  if ((!IsUpdateValid() || !sameStrip) && !LayStripCache(dc, m_strip, frames, width, height)) {
    return;
  }
  // A state with no frame of its own falls back to frame 0; a separator has just that one.
  const int frame = m_state >= 0 && m_state < frames ? m_state : 0;
  DrawFrame(frame);
  // Frames lie side by side: in a row 120 pixels wide, frame 2 is copied from x = 240.
  BitBlt(dc, m_rect.left, m_rect.top, width, height, GetMemDC(), frame * width, 0, SRCCOPY);
}

BOOL CMenuItem::IsHoverFrame(int frame) const {
  if (m_separator) return FALSE;
  return frame == kHover || frame == kCheckedHover || (!m_checkItem && frame == kPressed);
}

void CMenuItem::DrawFrame(int frame) {
  if (!IsUpdateValid() || !m_strip.BeginFrame(GetMemDC(), frame)) return;
  Gdiplus::Graphics graphics(GetMemDC().GetSafeHdc());
  const CRect box = m_strip.FrameRect(frame);
  // Nothing one frame draws may reach the next one.
  graphics.SetClip(Gdiplus::Rect(box.left, box.top, box.Width(), box.Height()));
  // The order is the stacking: the hover fill goes first, since it would cover the picture and the
  // title.
  DrawHover(graphics, frame);
  DrawPicture(graphics, frame);
  DrawArrow(graphics, frame);
  DrawTitle(graphics, frame);
}

void CMenuItem::DrawHover(Gdiplus::Graphics& graphics, int frame) const {
  if (!IsHoverFrame(frame)) return;
  const CRect box = m_strip.FrameRect(frame);
  // The fill stays clear of the menu's frame on both sides: 120 pixels with a frame width of 4
  // leave 112. An image, when set, is stretched over this area and replaces the colour.
  const Gdiplus::Rect area(box.left + m_frameWidth, 0, box.Width() - 2 * m_frameWidth,
                           box.Height());
  if (area.Width <= 0 || area.Height <= 0) return;
  if (m_rowHoverImage) {
    graphics.DrawImage(m_rowHoverImage, area, 0, 0, static_cast<INT>(m_rowHoverImage->GetWidth()),
                       static_cast<INT>(m_rowHoverImage->GetHeight()), Gdiplus::UnitPixel);
    return;
  }
  Gdiplus::SolidBrush brush{Gdiplus::Color(m_hoverColor)};
  graphics.FillRectangle(&brush, area);
}

void CMenuItem::DrawPicture(Gdiplus::Graphics& graphics, int frame) const {
  if (!m_image) return;
  const int imageWidth = static_cast<int>(m_image->GetWidth());
  const int pictureHeight = static_cast<int>(m_image->GetHeight());
  // The divisor is the number of pictures side by side in the image. A separator uses the whole
  // image, a popup row without a separate arrow image holds two arrow pictures, and a check row
  // holds six.
  int divisor = m_frameCount ? static_cast<int>(m_frameCount) : 1;
  if (m_separator) {
    divisor = 1;
  } else if (m_popupItem && !m_popupArrowImage) {
    divisor = 2;
  } else if (m_checkItem) {
    divisor = 6;
  }
  const int pictureWidth = imageWidth / divisor;
  if (pictureWidth <= 0 || pictureHeight <= 0) return;
  const CRect box = m_strip.FrameRect(frame);
  const int top = (box.Height() - pictureHeight) / 2;
  if (m_separator) {
    const int width = box.Width() - 2 * m_frameWidth;
    if (width <= 0) return;
    Gdiplus::TextureBrush tiles(m_image.get());
    // A texture brush tiles from the origin of the surface, so it is moved to the line's corner;
    // otherwise the pattern would start somewhere inside a tile.
    tiles.TranslateTransform(static_cast<Gdiplus::REAL>(box.left), static_cast<Gdiplus::REAL>(top));
    graphics.FillRectangle(&tiles, box.left, top, width, pictureHeight);
    return;
  }
  int source = frame;
  // Centred in the column left of the title: with m_left 30 and a picture 16 wide, it starts 7
  // pixels in.
  int left = box.left + (m_left - pictureWidth) / 2;
  if (m_popupItem && !m_popupArrowImage) {
    // Even frames take the left arrow picture, odd frames the right one.
    source = frame % 2;
    left = box.right - pictureWidth - kArrowInset;
  } else if (!m_checkItem && source >= divisor) {
    // An ordinary row whose image has fewer pictures than states shows the first for the rest; a
    // single picture serves all four.
    source = 0;
  }
  // A strip with fewer frames than the item has states shows no picture for the missing ones.
  if (static_cast<long long>(source + 1) * pictureWidth > imageWidth) return;
  graphics.DrawImage(m_image.get(), Gdiplus::Rect(left, top, pictureWidth, pictureHeight),
                     source * pictureWidth, 0, pictureWidth, pictureHeight, Gdiplus::UnitPixel);
}

void CMenuItem::DrawArrow(Gdiplus::Graphics& graphics, int frame) const {
  if (!m_popupItem || !m_popupArrowImage) return;
  const int arrowWidth = static_cast<int>(m_popupArrowImage->GetWidth()) / 2;
  const int arrowHeight = static_cast<int>(m_popupArrowImage->GetHeight());
  if (arrowWidth <= 0 || arrowHeight <= 0) return;
  const CRect box = m_strip.FrameRect(frame);
  // Set in from the right edge: an image 16 wide gives arrows of 8, and in a box ending at 120
  // they start at 106.
  graphics.DrawImage(m_popupArrowImage,
                     Gdiplus::Rect(box.right - arrowWidth - kArrowInset,
                                   (box.Height() - arrowHeight) / 2, arrowWidth, arrowHeight),
                     (frame % 2) * arrowWidth, 0, arrowWidth, arrowHeight, Gdiplus::UnitPixel);
}

void CMenuItem::DrawTitle(Gdiplus::Graphics& graphics, int frame) const {
  if (m_title.IsEmpty()) return;
  const CRect box = m_strip.FrameRect(frame);
  // The title begins where the picture column ends and may run to the row's right edge, also under
  // a popup arrow.
  const CRect text(box.left + m_left, 0, box.right, box.Height());
  if (text.IsRectEmpty()) return;
  // Both disabled frames are grey: a checked item that is disabled is no less disabled.
  Gdiplus::ARGB color = kText;
  if (frame == kDisabled || (m_checkItem && frame == kCheckedDisabled)) {
    color = kGreyText;
  } else if (IsHoverFrame(frame)) {
    color = kHoverText;
  }
  DrawTitleText(graphics, m_title, text, Gdiplus::Color(color));
}
