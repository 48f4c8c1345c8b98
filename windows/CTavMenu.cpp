/*
 * Builds a pop-up menu out of rows and separators, read from XML in the package or added by calls,
 * and closes a whole chain of nested menus after a click. Loading sets the attributes, makes the
 * rows, widens the menu for the longest title, creates the window and then lays everything out.
 * LayOut is the one place that gives rows their rectangles, images and colours, so changes to
 * these show only after it has run; m_loading holds it back while many rows are added. Presets for
 * named rows are stored first and applied in InitUI. Menus find each other through their parent
 * objects, which is why closing has to read that link before it is cut.
 */
#include "windows/CTavMenu.h"

#include <shlwapi.h>

#include <algorithm>
#include <utility>

#include "controls/standard/CRectangle.h"
#include "core/CTavHandler.h"
#include "core/CXmlDocument.h"
#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "windows/CDlgBase.h"
#include "windows/CMenuItem.h"
#include "windows/WindowExtent.h"

namespace {

// Marks the rectangles that AddSeparator makes: LayOut tells them from other controls by this id
// alone.
const UINT kSeparatorId = static_cast<UINT>(-1);
const UINT kReservedHandOverId = 100;
const Gdiplus::ARGB kSeparatorColor = Gdiplus::Color::MakeARGB(254, 227, 229, 230);
const int kSeparatorHeight = 4;
const int kMargin = 2;  // above the first row and below the last when the file says 0
// Includes of includes: a file that includes itself would go on forever.
const int kMaxIncludeDepth = 8;

// Text that does not start with a number gives 0, so a malformed attribute acts like an explicit
// 0.
int ToInt(const CString& value) {
  return StrToIntW(value);
}

CString AttributeOf(CXmlNode element, LPCWSTR name) {
  return CString(element.GetAttribute(name).GetValue());
}

}  // namespace

CTavMenu::CTavMenu(const CString& fontFace, int fontSize, int fontStyle)
    : m_fontFace(fontFace), m_fontSize(fontSize), m_fontStyle(fontStyle) {}

// The caller owns the menu. Auto-close starts off, and the parent object is set here because
// GetParentMenu and the closing of a chain climb through it.
std::unique_ptr<CTavMenu> CTavMenu::ForOpener(CTavObject* opener) {
  auto menu = std::make_unique<CTavMenu>(TavSystem::GetDefaultFont(L""), 12, 0);
  menu->SetAutoClose(FALSE);
  menu->SetParentObject(opener);
  return menu;
}

// The item that opened this menu must drop its pointer before the object goes.
CTavMenu::~CTavMenu() {
  LeaveOpener();
}

// Climbs from the opener through controls, popups and dialogs to the nearest menu; null when the
// menu was opened from outside any menu. The search starts at the parent object, so a menu does
// not find itself.
CTavMenu* CTavMenu::GetParentMenu() const {
  CTavObject* object = GetParentObject();
  // Bounded: openers form a chain of a few objects, never a ring, but a walk must end anyway.
  for (int step = 0; object && step < 256; ++step) {
    // Tested ahead of the popup case: a menu is built on CDlgPopup, and climbing on from it would
    // miss the nearest menu.
    if (object->IsClass(L"menu")) return static_cast<CTavMenu*>(object);
    if (object->IsClass(L"popup")) {
      object = static_cast<CDlgPopup*>(object)->GetParentObject();
    } else if (object->IsClass(L"dlg")) {
      object = static_cast<CDlgBase*>(object)->GetParentObject();
    } else {
      auto* control = dynamic_cast<CControlBase*>(object);
      object = control ? control->GetParent() : nullptr;
    }
  }
  return nullptr;
}

// 0 for a menu with no menu above it. Counting stops at kMaxDepth + 1, so a result above kMaxDepth
// means too deep, not an exact depth.
int CTavMenu::GetDepth() const {
  int depth = 0;
  for (CTavMenu* menu = GetParentMenu(); menu && depth <= kMaxDepth; menu = menu->GetParentMenu()) {
    ++depth;
  }
  return depth;
}

// Null unless a menu item itself is the direct parent; a menu opened by a dialog or another
// control has no item to inform.
CMenuItem* CTavMenu::OpenerItem() const {
  CTavObject* parent = GetParentObject();
  if (!parent || !parent->IsClass(L"menuitem")) return nullptr;
  return static_cast<CMenuItem*>(parent);
}

// The item is found through the parent object, so it is told first and the link is cut last. A
// second call finds no parent and does nothing, which lets both DoClose and the destructor call
// it.
void CTavMenu::LeaveOpener() {
  if (CMenuItem* item = OpenerItem()) item->ForgetSubMenu(this);
  SetParentObject(nullptr);
}

BOOL CTavMenu::LoadMenu(const CString& xmlName, CWnd* owner, CPoint point, UINT message,
                        const CString& subMenuName) {
  // Stored before anything is loaded, because Load creates the window from these three.
  m_owner = owner;
  m_menuPosition = point;
  m_closeMessage = message;
  CXmlDocument document;
  if (!TavSystem::Instance()->LoadXmlFile(document, xmlName)) {
    TavSystem::LogEvent(4, L"CTavMenu: the menu \"%s\" is not in the package", xmlName);
    return FALSE;
  }
  CXmlNode menu = document.GetChild(L"menu");
  if (!menu.IsValid()) {
    TavSystem::LogEvent(4, L"CTavMenu: %s has no <menu> element", xmlName);
    return FALSE;
  }
  m_xmlName = xmlName;
  if (subMenuName.IsEmpty()) return Load(menu, TRUE);
  // The root element gives its attributes only, without rows or a window. The named element is
  // then loaded over them, so it inherits what it does not set itself.
  if (!Load(menu, FALSE)) return FALSE;
  if (LoadSubMenu(menu, subMenuName)) return TRUE;
  TavSystem::LogEvent(4, L"CTavMenu: %s has no sub-menu named \"%s\"", xmlName, subMenuName);
  return FALSE;
}

// Searches depth first in document order, and the first element with the name is loaded with its
// rows. FALSE means either that no element matched or that the match failed to load.
BOOL CTavMenu::LoadSubMenu(CXmlNode element, const CString& name) {
  for (CXmlNode child = element.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
    if (*child.GetName() == L'\0') continue;
    if (name == child.GetAttribute(L"name").GetValue()) return Load(child, TRUE);
    if (LoadSubMenu(child, name)) return TRUE;
  }
  return FALSE;
}

BOOL CTavMenu::Load(CXmlNode element) {
  return Load(element, TRUE);
}

BOOL CTavMenu::Load(CXmlNode element, BOOL loadChildren) {
  m_rect = CRect(0, 0, m_width, m_itemHeight);
  if (!element.IsValid()) return FALSE;
  const TavSystem::BuildScope build;
  // The base class reads the attributes but no children: the rows need the width and the id
  // counter reset below before the first of them is made.
  if (!CDlgPopup::Load(element, FALSE)) return FALSE;
  if (!loadChildren) return TRUE;
  // Starts again from the width the file asked for, dropping what titles of an earlier load had
  // added.
  m_width = m_widthAttribute;
  m_nextItemId = kFirstItemId;
  // Rows are read in document order, "item" elements among the controls (AcceptChildElement),
  // and laid out once at the end.
  m_loading = TRUE;
  LoadChildControls(m_rect, element);
  m_loading = FALSE;
  // Rows of "menuitem" elements widen the menu as those of "item" elements do: a file without a
  // "width" would give them no room at all.
  for (CControlBase* control : GetControls()) {
    if (!control->IsClass(L"menuitem")) continue;
    auto* item = static_cast<CMenuItem*>(control);
    WidenFor(item->GetTitle(), item->GetFontFace(), item->GetFontSize(), item->GetFontStyle());
  }
  // The rows exist by now but have not been placed by this load, and on a first load there is no
  // window yet.
  if (CTavHandler* handler = GetHandler()) handler->OnInit();
  if (!GetSafeHwnd()) {
    // One row high only to begin with; LayOut below sets the real height and leaves the position
    // as it is.
    const CRect rect(m_menuPosition, CSize(m_width, m_itemHeight));
    if (!Create(m_owner, rect, m_closeMessage)) return FALSE;
  }
  LayOut();
  return TRUE;
}

BOOL CTavMenu::AcceptChildElement(CXmlNode child) {
  if (std::wcscmp(child.GetName(), L"item") == 0) {
    // The row is made and inserted here, so FALSE is returned for the element even though it was
    // used.
    LoadItem(child);
    return FALSE;
  }
  return HasRoomForItem();
}

// The limit counts every control in the menu, separators included. The flag keeps a long file from
// writing one log line per row left out.
BOOL CTavMenu::HasRoomForItem() {
  if (static_cast<int>(GetControls().size()) < kMaxItems) return TRUE;
  if (!m_itemsCapped) {
    TavSystem::LogEvent(4, L"CTavMenu: menu %s holds more than %d rows; the rest are left out",
                        m_xmlName, kMaxItems);
    m_itemsCapped = TRUE;
  }
  return FALSE;
}

void CTavMenu::LoadItem(CXmlNode item) {
  if (!HasRoomForItem()) return;
  if (AttributeOf(item, L"type") == L"separator") {
    AddSeparator(-1);
    return;
  }
  // The counter moves on even when the item brings its own id. Three items with no id, id 500 and
  // no id get kFirstItemId, 500 and kFirstItemId + 2.
  const UINT counted = m_nextItemId++;
  const CString idText = AttributeOf(item, L"id");
  UINT id = idText.IsEmpty() ? counted : static_cast<UINT>(_wtoi(idText));
  if (id == kReservedHandOverId) {
    // The handlers take id 100 for another instance's hand-over, whose record a click lacks.
    TavSystem::LogEvent(4, L"CTavMenu: item id 100 of menu %s is reserved; %u is used", m_xmlName,
                        counted);
    id = counted;
  }
  CString title = AttributeOf(item, L"title");
  // Must come before MakeItem, which measures the title to widen the menu: the width has to fit
  // the replaced text, not the keys.
  TavSystem::Instance()->ReplaceStringKeys(title);
  CMenuItem* row = MakeItem(title, id, FALSE);
  row->SetName(AttributeOf(item, L"name"));
  // A value without a dot is read as a resource number, one with a dot as a file: "204" is PNG
  // resource 204, "open.png" a file name.
  const CString image = AttributeOf(item, L"image");
  if (!image.IsEmpty()) {
    // One that does not load leaves the row without a picture; the loader says why.
    if (image.Find(L'.') < 0) {
      row->SetImageResource(static_cast<UINT>(_wtoi(image)), L"PNG");
    } else {
      row->SetImageFile(image);
    }
  }
  Insert(row, -1);
}

// Adds the rows of another file to this menu. TRUE says that the file was read, even if it has no
// menu element or no sub-menu of that name; FALSE means it was nested too deep or not found. With
// a limit of 8, calls at depths 0 to 7 go ahead and one at depth 8 is refused.
BOOL CTavMenu::LoadMenuXml(const CString& xmlName, const CString& subMenuName) {
  if (m_includeDepth >= kMaxIncludeDepth) {
    TavSystem::LogEvent(4, L"CTavMenu: menu %s includes %s %d deep; it is left out", m_xmlName,
                        xmlName, m_includeDepth);
    return FALSE;
  }
  CXmlDocument document;
  if (!TavSystem::Instance()->LoadXmlFile(document, xmlName)) {
    TavSystem::LogEvent(4, L"CTavMenu: the included menu \"%s\" is not in the package", xmlName);
    return FALSE;
  }
  CXmlNode menu = document.GetChild(L"menu");
  if (!menu.IsValid()) {
    TavSystem::LogEvent(4, L"CTavMenu: the included %s has no <menu> element", xmlName);
    return TRUE;
  }
  // Includes met while these rows load see the raised count, so each way out below has to pass the
  // matching decrement.
  ++m_includeDepth;
  if (subMenuName.IsEmpty()) {
    LoadMenuItems(menu, xmlName);
  } else if (CDlgPopup::Load(menu, FALSE)) {
    LoadSubMenu(menu, subMenuName);
  }
  --m_includeDepth;
  return TRUE;
}

void CTavMenu::LoadMenuItems(CXmlNode element, const CString& xmlName) {
  // New controls go to the end of the list, so those from this index on came from the included
  // file.
  const size_t before = GetControls().size();
  // Restored afterwards rather than cleared: inside an outer Load the flag must stay set, and that
  // Load does the single layout.
  const BOOL loading = m_loading;
  m_loading = TRUE;
  CDlgPopup::LoadChildControls(m_rect, element);
  m_loading = loading;
  std::vector<CControlBase*>& controls = GetControls();
  // Set after loading: an item that knew the file while loading would include it again.
  for (size_t i = before; i < controls.size(); ++i) {
    if (controls[i]->IsClass(L"menuitem")) {
      auto* item = static_cast<CMenuItem*>(controls[i]);
      // A row from a deeper include was already marked with its own file, and that name is kept.
      if (item->GetMenuXml().IsEmpty()) item->SetMenuXml(xmlName);
    }
  }
  if (!m_loading) LayOut();
}

// Makes a row with an empty rectangle and does not list it: the caller has to pass it to Insert,
// and LayOut places it. The title is measured in the same font the row is given.
CMenuItem* CTavMenu::MakeItem(const CString& title, UINT id, BOOL checkItem) {
  WidenFor(title, m_fontFace, m_fontSize, m_fontStyle);
  auto* item = new CMenuItem(GetSafeHwnd(), this, id, CRect(), title, m_left, checkItem);
  item->SetFont(m_fontFace, m_fontSize, m_fontStyle);
  return item;
}

// Widens the menu when a title does not fit and never narrows it. With a width of 100 and a left
// of 30 there is room for 66 pixels; a title of 80 makes the width 80 + 30 + 4 = 114.
void CTavMenu::WidenFor(const CString& title, const CString& face, int fontSize, int style) {
  if (title.IsEmpty()) return;
  const TitleFontCache::Font font =
      TavSystem::Instance()->GetTitleFonts().Get(face, fontSize, style);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  const CSize size =
      GetTextSizeWithFormat(font.font, &format, title.Left(CControlBaseFont::kMaxTitleLength));
  if (m_width - m_left - 4 >= size.cx) return;
  // Added up in 64 bits so that a huge text width cannot overflow before it is cut to the largest
  // window extent.
  const long long wanted = static_cast<long long>(size.cx) + m_left + 4;
  m_width = static_cast<int>((std::min)(wanted, static_cast<long long>(MaxWindowExtent(true))));
}

// An index below 0 or from the count on appends: with three controls, 1 inserts before the second
// and 3 goes to the end. Returns the new count, not the position.
int CTavMenu::Insert(CControlBase* control, int index) {
  std::vector<CControlBase*>& controls = GetControls();
  if (index < 0 || index >= static_cast<int>(controls.size())) {
    controls.push_back(control);
  } else {
    controls.insert(controls.begin() + index, control);
  }
  CControlBase::NoteLayoutChange();
  if (!m_loading) LayOut();
  return static_cast<int>(controls.size());
}

// An imageResource of -1 means no picture.
int CTavMenu::AddMenuItem(const CString& title, UINT id, int imageResource, BOOL checkItem,
                          int index) {
  CMenuItem* item = MakeItem(title, id, checkItem);
  if (imageResource != -1) item->SetImageResource(static_cast<UINT>(imageResource), L"PNG");
  return Insert(item, index);
}

int CTavMenu::AddMenuItem(const CString& title, UINT id, const CString& image, BOOL checkItem,
                          int index) {
  CMenuItem* item = MakeItem(title, id, checkItem);
  if (!image.IsEmpty()) item->SetImageFile(image);
  return Insert(item, index);
}

// A plain rectangle rather than a menu item; Insert's layout gives it its place through
// kSeparatorId.
int CTavMenu::AddSeparator(int index) {
  return Insert(new CRectangle(GetSafeHwnd(), this, kSeparatorId, CRect(), kSeparatorColor), index);
}

// Only noted here, as are the three settings below, because the named row need not exist yet;
// InitUI applies them.
void CTavMenu::SetItemCheck(const CString& name, int check) {
  MenuItemPreset preset;
  preset.name = name;
  preset.check = check;
  m_presets.push_back(preset);
}

void CTavMenu::SetItemDisable(const CString& name, BOOL disable) {
  MenuItemPreset preset;
  preset.name = name;
  preset.disabled = disable ? 1 : 0;
  m_presets.push_back(preset);
}

void CTavMenu::SetItemVisible(const CString& name, BOOL visible) {
  MenuItemPreset preset;
  preset.name = name;
  preset.visible = visible ? 1 : 0;
  m_presets.push_back(preset);
}

void CTavMenu::SetItemTitle(const CString& name, const CString& title) {
  MenuItemPreset preset;
  preset.name = name;
  preset.title = title;
  m_presets.push_back(preset);
}

// Presets are applied in the order they were set, so the last title or check given for a name
// wins. Names that match no control are passed over, and a check of -1 means none was asked for.
void CTavMenu::ApplyPresets() {
  for (const MenuItemPreset& preset : m_presets) {
    CControlBase* control = FindControl(preset.name);
    if (!control) continue;
    if (!preset.title.IsEmpty()) {
      if (auto* titled = dynamic_cast<CControlBaseFont*>(control))
        titled->SetControlTitle(preset.title);
    }
    if (preset.visible == 0) control->SetVisible(FALSE);
    if (preset.disabled) control->SetDisable(TRUE);
    if (preset.check != -1 && control->IsClass(L"menuitem")) {
      static_cast<CMenuItem*>(control)->SetCheck(preset.check != 0);
    }
  }
}

// Presets come before the layout so that a row they hide takes up no height.
void CTavMenu::InitUI(CRect clientRect) {
  CDlgPopup::InitUI(clientRect);
  ApplyPresets();
  LayOut();
}

// Stacks the rows from the top and sizes the window to them. With rows 24 high and no top or
// bottom height, an item, an AddSeparator line and another item take 2 to 26, 26 to 30 and 30 to
// 54, and the menu is 56 high.
void CTavMenu::LayOut() {
  int y = m_topHeight ? m_topHeight : kMargin;
  std::vector<CControlBase*>& controls = GetControls();
  for (CControlBase* control : controls) {
    if (control->IsClass(L"menuitem")) {
      auto* item = static_cast<CMenuItem*>(control);
      item->SetFrameWidth(m_frameWidth);
      if (!item->GetVisible()) {
        // An empty rectangle contains no point, so FindItemAt cannot hit a hidden row; y stays
        // where it is and the next row closes the gap.
        control->SetRect(CRect(0, 0, 0, 0));
      } else if (item->IsSeparator()) {
        control->SetRect(CRect(m_left + 1, y + 1, m_width - 1, y + 2));
        y += kSeparatorHeight;
      } else {
        control->SetRect(CRect(2, y, m_width - 2, y + m_itemHeight));
        y += m_itemHeight;
        item->SetLeft(m_left);
        // The rows only borrow the images, which the menu owns, so each layout hands out the
        // current pointers.
        item->SetRowHoverImage(m_rowHoverImage.get());
        // The colour is passed on only when there is no hover image to take its place.
        if (!m_rowHoverImage) item->SetHoverColor(m_rowHoverColor);
        item->SetPopupArrowImage(m_popupArrowImage.get());
      }
    } else if (control->GetID() == kSeparatorId) {
      control->SetRect(CRect(m_left + 4, y + 1, m_width - 9, y + 2));
      y += kSeparatorHeight;
    }
  }
  y += m_bottomHeight ? m_bottomHeight : kMargin;
  // Only the window is cut to the largest extent; rows below that keep the places given above.
  const int height = (std::min)(y, MaxWindowExtent(false));
  m_rect = CRect(0, 0, m_width, height);
  // A second pass, because controls with a position string are placed relative to m_rect, whose
  // height is known only now.
  for (CControlBase* control : controls) {
    if (control->IsClass(L"menuitem") || control->GetID() == kSeparatorId) continue;
    if (!control->GetPosStr().IsEmpty()) control->SetPositionWithParent(m_rect);
  }
  // Without a window the rectangles are still worked out; Load runs the layout again once the
  // window exists.
  if (!GetSafeHwnd()) return;
  SetWindowPos(nullptr, 0, 0, m_width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate(TRUE);
  // Once for the whole layout rather than per row: the rows under the pointer are hot again.
  RefreshHover();
}

// The point is in the window's client coordinates, the same ones LayOut uses for the rows.
CMenuItem* CTavMenu::FindItemAt(CPoint point) {
  for (CControlBase* control : GetControls()) {
    if (control->IsClass(L"menuitem") && control->GetRect().PtInRect(point)) {
      return static_cast<CMenuItem*>(control);
    }
  }
  return nullptr;
}

// DoClose takes a row in the hover state as the sign that the pointer is on this menu.
CMenuItem* CTavMenu::FindHoverItem() {
  for (CControlBase* control : GetControls()) {
    if (control->IsClass(L"menuitem") &&
        static_cast<CMenuItem*>(control)->GetState() == CMenuItem::kHover) {
      return static_cast<CMenuItem*>(control);
    }
  }
  return nullptr;
}

// Flips a sub-menu that would leave the screen. On a 1920 wide screen, one at 1800 to 2000 beside
// an item 180 wide moves left by 380 to 1420 to 1620, ending where the item begins. One at 900 to
// 1200 on a height of 1080, with an item 24 high, moves up by 276 to 624 to 924, level with the
// item's bottom.
CRect CTavMenu::SubMenuRect(CRect menu, CRect item, CSize screen) {
  if (menu.right > screen.cx) menu.OffsetRect(-(menu.Width() + item.Width()), 0);
  if (menu.bottom > screen.cy) menu.OffsetRect(0, -(menu.Height() - item.Height()));
  return menu;
}

LRESULT CTavMenu::OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (code != NOTIFY_BUTTON_UP && code != NOTIFY_CHECK) return 0;
  CControlBase* control = FindControlByID(id);
  if (!control) return 0;
  // Read before the click is passed on; the control is not touched again after that.
  const BOOL opensSubMenu =
      control->IsClass(L"menuitem") && static_cast<CMenuItem*>(control)->IsPopupItem();
  const CString action = control->GetAction();
  if (!action.IsEmpty()) {
    TavSystem::AddActionTask(id, code, wParam, lParam, control->GetName(), action,
                             control->GetParentDialog(TRUE));
  } else {
    CDlgPopup::OnControlMessage(id, code, wParam, lParam);
  }
  // Ticking a check item or opening a sub-menu leaves the menus open; any other click ends the
  // whole chain.
  if (code == NOTIFY_CHECK || opensSubMenu) return 0;
  CloseChain();
  return 0;
}

void CTavMenu::CloseChain() {
  // Collected before anything closes; each is asked after again by address and serial.
  std::vector<std::pair<CTavMenu*, UINT>> chain;
  // Collects at most kMaxDepth + 1 menus: this one and up to kMaxDepth above it.
  for (CTavMenu* menu = this; menu && static_cast<int>(chain.size()) <= kMaxDepth;
       menu = menu->GetParentMenu()) {
    chain.emplace_back(menu, menu->GetSerial());
  }
  // The last opened first: each sub-menu goes while the item that opened it is still there.
  for (const auto& [menu, serial] : chain) {
    // Closing one menu may destroy another in the list, so IsAlive has to come before the pointer
    // is used. The serial tells the old menu from a new one at the same address.
    if (IsAlive(menu, serial) && menu->GetSafeHwnd()) menu->CloseWindow();
  }
}

BOOL CTavMenu::DoClose() {
  // Fetched first, since LeaveOpener cuts the link it is found by. After CloseWindow only this
  // local pointer is used, no member of this menu.
  CTavMenu* parent = GetParentMenu();
  LeaveOpener();
  CloseWindow();
  // A parent waiting for this sub-menu gets no deactivation of its own: it stays only when
  // the pointer is on it (it is being clicked), else it goes too, and so on up the chain.
  if (!parent || parent->GetAutoClose()) return TRUE;
  if (parent->FindHoverItem()) {
    // Turned on again before the parent takes the foreground, so that its own next deactivation
    // can close it.
    parent->ArmAutoClose();
    if (parent->GetSafeHwnd()) parent->SetForegroundWindow();
    return TRUE;
  }
  return parent->DoClose();
}

// Replaces the popup's overlay drawing with nothing.
void CTavMenu::DrawWindowOverlay(CDC&, CRect) {}

HRESULT CTavMenu::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  // These two attributes are noted here and still go on to the base class, which sees every
  // attribute first; the names below are tried only when it refuses one.
  if (name == L"autoclose") m_fileAutoClose = ToInt(value) != 0;
  if (name == L"width") {
    // Kept apart from m_width, which grows with the titles, so that Load can return to it.
    m_widthAttribute = (std::min)((std::max)(ToInt(value), 0), MaxWindowExtent(true));
  }
  HRESULT result = CDlgPopup::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"title") {
    m_title = value;
    return 1;
  }
  if (name == L"font") {
    m_fontFace = value;
    return 1;
  }
  struct IntAttribute {
    LPCWSTR name;
    int CTavMenu::*field;
    int largest;
  };
  const int wide = MaxWindowExtent(true);
  const int tall = MaxWindowExtent(false);
  const IntAttribute kInts[] = {{L"fontwidth", &CTavMenu::m_fontSize, tall},
                                {L"item-height", &CTavMenu::m_itemHeight, tall},
                                {L"frame-width", &CTavMenu::m_frameWidth, wide},
                                {L"top-height", &CTavMenu::m_topHeight, tall},
                                {L"bottom-height", &CTavMenu::m_bottomHeight, tall},
                                {L"left", &CTavMenu::m_left, wide},
                                {L"sep-height", &CTavMenu::m_separatorHeight, tall}};
  for (const IntAttribute& attribute : kInts) {
    if (name != attribute.name) continue;
    const int asked = ToInt(value);
    // Out-of-range numbers are pulled to the nearest end and logged: an "item-height" of -5
    // becomes 0.
    const int kept = (std::min)((std::max)(asked, 0), attribute.largest);
    if (kept != asked) {
      TavSystem::LogEvent(2, L"CTavMenu: %s %d is outside 0 to %d, %d is used", name, asked,
                          attribute.largest, kept);
    }
    this->*attribute.field = kept;
    return 1;
  }
  if (name == L"crrowhover") {
    // A value with a comma is parsed as a colour list, anything else as hex.
    m_rowHoverColor = value.Find(L',') < 0 ? HexToColor(value) : ParseColor(value, m_rowHoverColor);
    return 1;
  }
  if (name == L"img-rowhover" || name == L"img-popuparrow") {
    auto& slot = name == L"img-rowhover" ? m_rowHoverImage : m_popupArrowImage;
    // Outside loading, TakeImage has already laid the menu out again, and 0 is returned instead of
    // 1.
    return FAILED(OnAttributeImage(value, slot)) ? E_FAIL : (loading ? 1 : 0);
  }
  return E_FAIL;
}

// The reference is resolved before loading so that the log can tell an unknown name from an image
// that fails to load. Either failure leaves the earlier image in the slot.
HRESULT CTavMenu::OnAttributeImage(const CString& value, std::unique_ptr<Gdiplus::Image>& slot) {
  if (value.IsEmpty()) return E_FAIL;
  if (TavSystem::Instance()->ResolveSkinReference(value).IsEmpty()) {
    TavSystem::LogEvent(2, L"CTavMenu: \"%s\" names no image of the image table", value);
    return E_FAIL;
  }
  Gdiplus::Image* loaded = nullptr;  // stays null when the load fails
  TavSystem::Instance()->LoadImageReference(value, FALSE, loaded);
  if (!TakeImage(loaded, slot)) {
    TavSystem::LogEvent(2, L"CTavMenu: the image \"%s\" does not load", value);
    return E_FAIL;
  }
  return S_OK;
}

// Takes ownership of the image and frees the one before it; null changes nothing. During loading
// or without a window the layout is left to the one that follows.
BOOL CTavMenu::TakeImage(Gdiplus::Image* image, std::unique_ptr<Gdiplus::Image>& slot) {
  if (!image) return FALSE;
  slot.reset(image);
  // The rows point at the images: they take the new one at the next layout.
  if (GetSafeHwnd() && !m_loading) LayOut();
  return TRUE;
}

// A failed load returns before the slot is touched, so the present arrow stays; the other three
// setters work the same way.
BOOL CTavMenu::SetPopupArrowImage(UINT resourceId, LPCWSTR type) {
  Gdiplus::Image* image = nullptr;
  if (!LoadImageFromResource(resourceId, type, FALSE, image)) return FALSE;
  return TakeImage(image, m_popupArrowImage);
}

BOOL CTavMenu::SetPopupArrowImageFile(const CString& name) {
  Gdiplus::Image* image = nullptr;
  if (!TavSystem::Instance()->LoadImageFile(name, FALSE, image)) return FALSE;
  return TakeImage(image, m_popupArrowImage);
}

// While an image is set, LayOut no longer passes the hover colour to the rows.
BOOL CTavMenu::SetRowHoverImage(UINT resourceId, LPCWSTR type) {
  Gdiplus::Image* image = nullptr;
  if (!LoadImageFromResource(resourceId, type, FALSE, image)) return FALSE;
  return TakeImage(image, m_rowHoverImage);
}

// Shares its slot with the resource setter and the "img-rowhover" attribute, so the latest
// successful one wins.
BOOL CTavMenu::SetRowHoverImageFile(const CString& name) {
  Gdiplus::Image* image = nullptr;
  if (!TavSystem::Instance()->LoadImageFile(name, FALSE, image)) return FALSE;
  return TakeImage(image, m_rowHoverImage);
}
