/*
 * The common behaviour of controls that form a tree and own their children. Mouse and key input
 * comes down the tree, each control passing it to its hot child or offering it to its other
 * children, while notifications, redraw requests and mouse-following marks climb through the
 * parents. Any notification may remove the control that sends it, so removal detaches the subtree
 * and hands it to DispatchScope instead of deleting it, and code that goes on after a notification
 * looks at m_detached first. Positions are kept as text too, so they can be resolved again when a
 * parent's rectangle changes.
 */
#include "controls/base/CControlBase.h"

#include <algorithm>

#include "controls/base/ActionString.h"
#include "controls/base/CTavPanel.h"
#include "controls/base/DispatchScope.h"
#include "controls/base/IntRange.h"
#include "controls/base/ITavHostWnd.h"
#include "controls/base/PositionString.h"
#include "core/CTavHandler.h"
#include "core/NamedValue.h"
#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"

namespace {

// Sizes and edges from attributes are clamped so that no layout arithmetic can overflow.
int ClampedSum(int a, int b) {
  // Added in 64 bits and only then brought into range: 2147483640 + 100 would overflow a 32-bit
  // sum.
  return ClampToInt(static_cast<long long>(a) + b);
}

// Drawing code is never handed an inverted rectangle: the far edges are raised to the near.
CRect Upright(CRect rect) {
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  return rect;
}

// The dialog or popup whose window shows the tree the object belongs to; null when the walk up
// reaches neither.
CTavObject* WindowHolder(CTavObject* object) {
  while (object && !object->IsClass(L"dlg") && !object->IsClass(L"popup")) {
    auto* control = dynamic_cast<CControlBase*>(object);
    object = control ? control->GetParent() : nullptr;
  }
  return object;
}

// Needs a holder that WindowHolder returned and that is not null: whatever is not a "dlg" is cast
// to a popup without a further test.
HWND WindowOf(CTavObject* holder) {
  if (holder->IsClass(L"dlg")) return static_cast<CDlgBase*>(holder)->GetSafeHwnd();
  return static_cast<CDlgPopup*>(holder)->GetSafeHwnd();
}

const NamedValue<CControlBase::Event> kEventNames[] = {
    {L"mousemove", CControlBase::kMouseMove},
    {L"mouseldown", CControlBase::kLButtonDown},
    {L"mouselup", CControlBase::kLButtonUp},
    {L"mouseldblclk", CControlBase::kLButtonDblClk},
    {L"mouserdown", CControlBase::kRButtonDown},
    {L"mouserup", CControlBase::kRButtonUp},
    {L"mouserdblclk", CControlBase::kRButtonDblClk},
    {L"keydown", CControlBase::kKeyDown},
    {L"keyup", CControlBase::kKeyUp},
    {L"focuschange", CControlBase::kFocusChange},
};

const NamedValue<LPCWSTR> kCursorNames[] = {
    {L"arrow", IDC_ARROW},   {L"wait", IDC_WAIT}, {L"cross", IDC_CROSS}, {L"sizewe", IDC_SIZEWE},
    {L"sizens", IDC_SIZENS}, {L"hand", IDC_HAND}, {L"help", IDC_HELP}};

HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

// Where a walk of a child list goes on after visiting the entry at place, when the visit may have
// added or removed entries: right after the entry, wherever it is now, or at place when it has
// gone (what took its place comes next).
size_t NextPlace(const std::vector<CControlBase*>& list, size_t place, const CControlBase* entry) {
  // Take A, B, C with B visited at place 1. B unmoved gives 2. If A was removed, B is found at 0
  // and the answer is 1, where C now stands. If B itself went, 1 already is C. The entry is only
  // compared by address, so it may be gone.
  if (place < list.size() && list[place] == entry) return place + 1;
  auto found = std::find(list.begin(), list.end(), entry);
  return found != list.end() ? static_cast<size_t>(found - list.begin()) + 1 : place;
}

}  // namespace

CControlBase::CControlBase(HWND hWnd, CTavObject* parent) : m_parent(parent), m_hWnd(hWnd) {
  // Automatic ids go up to 20000 and then start again at 10000, so a long-running program can meet
  // the same id twice.
  m_id = s_nextControlId++;
  if (s_nextControlId > 20000) s_nextControlId = 10000;
}

CControlBase::CControlBase(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL visible,
                           BOOL disabled, BOOL responds)
    : m_parent(parent),
      m_hWnd(hWnd),
      m_visible(visible),
      m_disabled(disabled),
      m_responds(responds) {
  m_id = id;
  // Written directly, not through SetRect, so building a control asks no parent to draw.
  m_rect = Upright(rect);
}

CControlBase::~CControlBase() {
  // The popup must drop its pointer to this object before it is closed, or its closing could reach
  // back into a control that is being destroyed.
  if (m_popup && CDlgPopup::IsAlive(m_popup, m_popupSerial)) m_popup->ForgetParentObject(this);
  CloseDlgPopup();
  m_hotChild = nullptr;
  // Children and areas are owned, and are deleted here directly, without the deferral that
  // RemoveControl goes through.
  for (CControlBase* control : m_controls) delete control;
  for (CControlBase* area : m_areas) delete area;
  ReleaseMemDC();
}

HRESULT CControlBase::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CTavObject::SetAttribute(name, value, loading);
  // A result of 0 or more means the base class took the attribute; a negative one means it is
  // still open.
  if (result >= 0) return result;

  struct FlagAttribute {
    LPCWSTR name;
    BOOL CControlBase::*flag;
  };
  static const FlagAttribute kFlags[] = {{L"show", &CControlBase::m_visible},
                                         {L"response", &CControlBase::m_responds},
                                         {L"tabstop", &CControlBase::m_tabStop},
                                         {L"drag", &CControlBase::m_draggable},
                                         {L"dropfile", &CControlBase::m_acceptsFiles}};
  for (const FlagAttribute& flag : kFlags) {
    if (name == flag.name) {
      this->*flag.flag = IsFlagValue(value);
      return 0;
    }
  }
  if (name == L"taskmsg") {
    // An empty value reads as 0 here, whereas the attributes after the kNeedValue test refuse one.
    m_actionAsTask = _wtoi(value);
    return 0;
  }
  if (name == L"img-ecm") {
    m_embeddedColorManagement = _wtoi(value);
    return 0;
  }
  if (name == L"tip-width") {
    m_tooltipWidth = _wtoi(value);
    return 0;
  }
  if (name == L"action" || name == L"tip") {
    CString text = value;
    ReplaceStringKeys(text);
    (name == L"action" ? m_action : m_tooltip) = text;
    return 1;
  }
  static const LPCWSTR kNeedValue[] = {L"disable", L"pos",      L"width",  L"height",
                                       L"menupos", L"shortcut", L"cursor", L"tavmsg"};
  bool needsValue = std::any_of(std::begin(kNeedValue), std::end(kNeedValue),
                                [&name](LPCWSTR known) { return name == known; });
  // An unknown name and a known one with an empty value both end in E_FAIL, so the caller cannot
  // tell them apart.
  if (!needsValue) return E_FAIL;
  if (value.IsEmpty()) return E_FAIL;

  if (name == L"disable") {
    SetControlDisable(IsNumericFlagValue(value));
  } else if (name == L"pos") {
    return OnAttributePos(value, loading);
  } else if (name == L"width" || name == L"height") {
    int size = _wtoi(value);
    if (size < 0) {
      TavSystem::LogEvent(4, L"Control %s: %s=\"%s\" is negative, 0 is used", m_name, name, value);
      size = 0;
    }
    CRect rect = m_rect;
    if (name == L"width") {
      // The size is kept beside the rectangle because ResolvePosition hands it on each time the
      // position is worked out, so "width" works before "pos" as well as after it. With left at
      // 10, a width of 80 sets right to 90.
      m_width = size;
      rect.right = ClampedSum(rect.left, size);
    } else {
      m_height = size;
      rect.bottom = ClampedSum(rect.top, size);
    }
    SetRect(rect);
  } else if (name == L"menupos") {
    m_menuPosCount = ParsePositionItems(value, m_menuPos);
  } else if (name == L"shortcut") {
    ParseShortcutKey(value, m_shortcutKey, m_shortcutModifier);
  } else if (name == L"cursor") {
    LPCWSTR cursor = nullptr;
    // An unknown name keeps the cursor set before. System cursors are shared, so nothing has to
    // destroy this one.
    if (FindNamedValue(kCursorNames, value, cursor)) m_cursor = LoadCursorW(nullptr, cursor);
  } else if (name == L"tavmsg") {
    CString rest = value;
    // "mousemove|keydown" switches on two events. Nothing here switches one off: a second "tavmsg"
    // adds to the first, and unknown names are passed over.
    for (int bar = rest.Find(L'|'); bar >= 0; bar = rest.Find(L'|')) {
      EnableEventMsg(rest.Left(bar));
      rest = rest.Mid(bar + 1);
    }
    EnableEventMsg(rest);
  }
  return LoadingResult(loading);
}

HRESULT CControlBase::OnAttributePos(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  // Stored before it is tried, so a position that cannot be resolved now is tried again by
  // OnPositionChange.
  m_posText = value;
  CTavObject* parent = m_parent;
  CRect reference = parent ? parent->GetRect() : CRect(0, 0, 0, 0);
  CRect rect;
  if (ResolvePosition(reference, rect)) {
    SetRect(rect);
  } else {
    TavSystem::LogEvent(4, L"Control %s: position \"%s\" needs 2 or 4 items, it is not applied",
                        m_name, value);
  }
  return LoadingResult(loading);
}

BOOL CControlBase::ResolvePosition(CRect reference, CRect& rect) const {
  PositionItemInfo items[kMaxPositionItems];
  int count = ParsePositionItems(m_posText, items);
  return ResolvePositionRect(items, count, reference, m_width, m_height, rect);
}

// Places the control against the rectangle given instead of the parent's own. FALSE means that
// there is no position text or that it did not resolve, and the rectangle is then unchanged.
BOOL CControlBase::SetPositionWithParent(CRect reference) {
  CRect rect;
  if (m_posText.IsEmpty() || !ResolvePosition(reference, rect)) return FALSE;
  SetRect(rect);
  return TRUE;
}

LRESULT CControlBase::OnControlUpdate(CRect rect, BOOL update, CControlBase* control) {
  if (!control) return 0;
  // Only the control that changed, with its children, loses its cached picture. The request goes
  // on upwards with update as FALSE, so the ancestors keep theirs, and without force, so it stops
  // at a hidden ancestor.
  if (update) control->SetUpdate(FALSE);
  UpdateControlRect(rect, FALSE, FALSE);
  return 0;
}

void CControlBase::SetRect(CRect rect) {
  rect = Upright(rect);
  CRect old = m_rect;
  SetControlRect(rect);
  if (!m_visible) return;
  CRect both;
  // The old and the new place are redrawn together, since what lay under the old one shows again.
  both.UnionRect(&old, &m_rect);
  UpdateControlRect(both, FALSE, TRUE);
}

CRect CControlBase::GetRect() {
  return m_rect;
}

CTavObject* CControlBase::GetParent() const {
  return m_parent;
}

void CControlBase::SetHWND(HWND hWnd) {
  m_hWnd = hWnd;
  for (CControlBase* control : m_controls) control->SetHWND(hWnd);
}

void CControlBase::DrawControl(CDC&, CRect) {}

BOOL CControlBase::DrawSubControls(CDC& dc, CRect rcUpdate) {
  // Drawn only from this control's own drawing, so every ancestor is shown: each child's own
  // flag (which Draw tests) is all that is left, without a walk up the parents per child.
  for (CControlBase* control : m_controls) control->Draw(dc, rcUpdate);
  return TRUE;
}

BOOL CControlBase::CheckButtonHover(CPoint) {
  return FALSE;
}

// Marks the cached pictures of this control and its descendants as current or stale. The surfaces
// themselves stay, and CreateMemDC uses them again when the size is the same.
BOOL CControlBase::SetUpdate(BOOL valid, BOOL extra) {
  m_cacheValid = valid;
  for (CControlBase* control : m_controls) control->SetUpdate(valid, extra);
  return TRUE;
}

void CControlBase::SetControlRect(CRect rect) {
  if (!m_rect.EqualRect(&rect)) NoteLayoutChange();
  m_rect = rect;
}

// Gives the rectangle around this control and its descendants, in the coordinates the parent uses.
// If OnMousePointChange adds 30 to y for scrolled content, a child at 100 to 120 is counted at 70
// to 90. The result is kept until the layout epoch changes. Once unbounded is set the walk stops
// early, so the rectangle must not be relied on then.
CRect CControlBase::GetMoveExtent(BOOL& unbounded) {
  if (m_moveExtentEpoch != s_layoutEpoch) {
    m_moveExtentEpoch = s_layoutEpoch;
    m_moveExtent = m_rect;
    m_moveExtentUnbounded = m_takesEveryMove;
    // Children are hit with the point shifted by this control (a panel's scroll offset), its
    // own scroll bars excepted; the shift is a translation, read off the origin.
    CPoint shift(0, 0);
    if (!m_moveExtentUnbounded && !m_controls.empty()) OnMousePointChange(shift);
    for (size_t i = 0; !m_moveExtentUnbounded && i < m_controls.size(); ++i) {
      CControlBase* child = m_controls[i];
      BOOL childUnbounded = FALSE;
      CRect extent = child->GetMoveExtent(childUnbounded);
      if (childUnbounded) {
        m_moveExtentUnbounded = TRUE;
        break;
      }
      if (!MoveRoute::SeesUnshifted(child)) extent.OffsetRect(-shift.x, -shift.y);
      m_moveExtent.UnionRect(&m_moveExtent, &extent);
    }
  }
  unbounded = m_moveExtentUnbounded;
  return m_moveExtent;
}

// TRUE when a move can matter to this control even outside its rectangle: a child is hot, a press
// is held, a follower is listed, or a mouse-leave notification is still owed.
BOOL CControlBase::FollowsMouse(CPoint point) const {
  return m_rect.PtInRect(point) || m_hotChild || m_mouseDownInside || m_takesEveryMove ||
         m_moveRoute.HasFollowers() || (m_events[kMouseMove] && !m_leaveSent);
}

int CControlBase::OnPositionChange() {
  // The own rectangle comes first, because the children resolve their positions against it.
  if (!m_posText.IsEmpty()) OnAttributePos(m_posText, FALSE);
  for (CControlBase* control : m_controls) control->OnPositionChange();
  return static_cast<int>(m_controls.size());
}

void CControlBase::InvalidateRect(LPCRECT rect, BOOL erase) {
  // A dialog draws again only what it was told changed; its window is told through it.
  CDlgBase* dialog = GetParentDialog(FALSE);
  const HWND dialogWindow = dialog ? dialog->GetSafeHwnd() : nullptr;
  if (dialogWindow && (!m_hWnd || m_hWnd == dialogWindow)) {
    dialog->InvalidateContent(rect);
    return;
  }
  // Reached inside a popup, where the lookup above finds no dialog, and for a control whose window
  // is not the dialog's.
  if (m_hWnd) ::InvalidateRect(m_hWnd, rect, erase);
}

void CControlBase::SetControlVisible(BOOL visible) {
  m_visible = visible;
}

// Asks the control and its ancestors up to the nearest dialog or popup; whether that window itself
// is shown plays no part. A parent that is not a control counts as visible.
BOOL CControlBase::IsControlVisible() {
  if (!m_visible) return FALSE;
  if (!m_parent || m_parent->IsClass(L"dlg") || m_parent->IsClass(L"popup")) return TRUE;
  auto* parent = dynamic_cast<CControlBase*>(m_parent);
  return parent ? parent->IsControlVisible() : TRUE;
}

void CControlBase::SetControlWndVisible(BOOL) {}

void CControlBase::SetControlDisable(BOOL disabled) {
  m_disabled = disabled;
}

BOOL CControlBase::PtInRect(CPoint point) {
  // A hidden control contains no point. Code that tests m_rect directly leaves visibility out.
  return m_visible && m_rect.PtInRect(point);
}

BOOL CControlBase::SetWindowFocus() {
  CDlgBase* dialog = GetParentDialog(TRUE);
  if (!dialog || !dialog->GetSafeHwnd()) return FALSE;
  ::SetFocus(dialog->GetSafeHwnd());
  return TRUE;
}

// Goes up from the parent to the nearest dialog. At a popup it either gives up or goes on from the
// object the popup belongs to. Callers pass FALSE for questions about the window the control is
// drawn in, such as focus and redrawing, and TRUE for services a popup borrows from the dialog
// behind it, such as tooltips.
CDlgBase* CControlBase::GetParentDialog(BOOL throughPopups) const {
  for (CTavObject* object = m_parent; object;) {
    if (object->IsClass(L"dlg")) return static_cast<CDlgBase*>(object);
    if (object->IsClass(L"popup")) {
      if (!throughPopups) return nullptr;
      object = static_cast<CDlgPopup*>(object)->GetParentObject();
      continue;
    }
    auto* control = dynamic_cast<CControlBase*>(object);
    object = control ? control->GetParent() : nullptr;
  }
  return nullptr;
}

// Goes further than GetParentDialog: it leaves dialogs as well as popups through their parent
// object, and the first panel on the way that has an outer host gives the answer.
ITavHostWnd* CControlBase::GetParentHostWnd() const {
  for (CTavObject* object = m_parent; object;) {
    if (auto* panel = dynamic_cast<CTavPanel*>(object)) {
      if (ITavHostWnd* host = panel->GetOuterHost()) return host;
    }
    if (object->IsClass(L"dlg")) {
      object = static_cast<CDlgBase*>(object)->GetParentObject();
    } else if (object->IsClass(L"popup")) {
      object = static_cast<CDlgPopup*>(object)->GetParentObject();
    } else {
      auto* control = dynamic_cast<CControlBase*>(object);
      object = control ? control->GetParent() : nullptr;
    }
  }
  return nullptr;
}

HWND CControlBase::GetPaintHWnd() const {
  // The holder's own window, not the dialog's behind a popup: the control's rectangle is in
  // the coordinates of the window it is drawn in.
  if (CTavObject* holder = WindowHolder(m_parent)) return WindowOf(holder);
  ITavHostWnd* host = GetParentHostWnd();
  return host ? host->GetPaintHWnd() : nullptr;
}

// The point is left as it is when there is neither a window nor a host to convert it.
void CControlBase::ClientToScreen(CPoint& point) const {
  if (CTavObject* holder = WindowHolder(m_parent)) {
    if (HWND window = WindowOf(holder)) ::ClientToScreen(window, &point);
    return;
  }
  if (ITavHostWnd* host = GetParentHostWnd()) host->ClientToScreen(&point);
}

BOOL CControlBase::TestMainThread() const {
  CDlgBase* dialog = GetParentDialog(TRUE);
  return dialog ? dialog->TestMainThread() : TRUE;
}

void CControlBase::SetTooltip(CControlBase* control, const CString& text, CRect rect,
                              BOOL useControlWidth, int width) {
  if (CDlgBase* dialog = GetParentDialog(TRUE)) {
    dialog->SetTooltip(control, text, rect, useControlWidth, width);
  }
}

void CControlBase::ClearTooltip() {
  if (CDlgBase* dialog = GetParentDialog(TRUE)) dialog->ClearTooltip();
}

UINT CControlBase::GetTooltipCtrlID() const {
  CDlgBase* dialog = GetParentDialog(TRUE);
  return dialog ? dialog->GetTooltipCtrlID() : 0;
}

void CControlBase::SetTooltipCtrlID(UINT id) {
  if (CDlgBase* dialog = GetParentDialog(TRUE)) dialog->SetTooltipCtrlID(id);
}

// FALSE for a control inside a popup, since the lookup stops there.
BOOL CControlBase::IsFocusControl() const {
  CDlgBase* dialog = GetParentDialog(FALSE);
  return dialog && dialog->GetFocusControl() == this;
}

BOOL CControlBase::SetControlFocus(BOOL focus) {
  // Gaining the focus concerns this control alone. Losing it is passed down the whole subtree,
  // because the caller need not know which descendant had it.
  if (m_events[kFocusChange]) SendMessage(NOTIFY_FOCUSCHANGE, focus, 0);
  if (focus) return FALSE;
  // Each loss is a notification that may remove this control or its children.
  for (size_t i = 0; !m_detached && i < m_controls.size();) {
    CControlBase* child = m_controls[i];
    child->SetControlFocus(FALSE);
    i = NextPlace(m_controls, i, child);
  }
  return FALSE;
}

void CControlBase::OnMousePointChange(CPoint&) {}

BOOL CControlBase::OnCheckMouseResponse(UINT, CPoint) {
  return TRUE;
}

BOOL CControlBase::OnControlMouseMove(UINT, CPoint) {
  return FALSE;
}

BOOL CControlBase::OnControlSetCursor(UINT, CPoint point) {
  if (!m_cursor || !m_rect.PtInRect(point)) return FALSE;
  SetCursor(m_cursor);
  return TRUE;
}

BOOL CControlBase::OnControlLButtonDown(UINT, CPoint) {
  return FALSE;
}

BOOL CControlBase::OnControlLButtonUp(UINT, CPoint) {
  return FALSE;
}

BOOL CControlBase::OnControlLButtonDblClk(UINT, CPoint) {
  return FALSE;
}

BOOL CControlBase::OnControlScroll(BOOL, BOOL, CPoint) {
  return FALSE;
}

BOOL CControlBase::OnControlKeyDown(UINT key, UINT, UINT modifier) {
  // A disabled control must not be clicked by its shortcut either.
  if (m_disabled) return FALSE;
  // Key 0 stands for no shortcut, and the modifier must match exactly, so extra modifier keys do
  // not trigger it.
  if (m_shortcutKey == 0 || key != m_shortcutKey || modifier != m_shortcutModifier) return FALSE;
  // Sent as a whole click, because OnControlMessage runs actions on the button-up code. If the
  // first message removes the control, SendMessage drops the second.
  SendMessage(NOTIFY_BUTTON_DOWN, 0, 0);
  SendMessage(NOTIFY_BUTTON_UP, 0, 0);
  return TRUE;
}

BOOL CControlBase::OnControlKeyUp(UINT, UINT, UINT) {
  return FALSE;
}

BOOL CControlBase::EnableEventMsg(const CString& name) {
  Event event = kMouseMove;
  if (!FindNamedValue(kEventNames, name, event)) return FALSE;
  m_events[event] = TRUE;
  return TRUE;
}

BOOL CControlBase::OnControlRButtonDown(UINT, CPoint) {
  return FALSE;
}

BOOL CControlBase::OnControlRButtonUp(UINT, CPoint) {
  return FALSE;
}

BOOL CControlBase::OnControlRButtonDblClk(UINT, CPoint) {
  return FALSE;
}

BOOL CControlBase::OnControlTimer() {
  return FALSE;
}

// Tries in turn the task queue, the action prefix, the standard buttons and the handlers, and the
// first that applies ends it. A known prefix takes every code and not just the click, so a control
// with such an action passes none of its notifications to a handler.
LRESULT CControlBase::OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (m_actionAsTask) {
    CDlgBase* dialog = GetParentDialog(TRUE);
    TavSystem::AddActionTask(id, code, wParam, lParam, m_name, m_action, dialog);
    return 0;
  }
  CString rest;
  const bool click = code == NOTIFY_BUTTON_UP;
  switch (ActionString::Parse(m_action, rest)) {
    case ActionString::Kind::kDialog:
      if (click) ActionString::OpenDialog(rest, GetParentDialog(TRUE));
      return 0;
    // Known, so it is not logged as an unknown action, but nothing opens at this level.
    case ActionString::Kind::kPopup:
      return 0;
    case ActionString::Kind::kMenu:
      // On the click only: a press that opened it would see the release open another.
      if (click) ActionString::OpenMenu(rest, *this);
      return 0;
    case ActionString::Kind::kLink:
      if (click) ActionString::OpenLink(rest);
      return 0;
    case ActionString::Kind::kRun:
      if (click) ActionString::RunProgram(rest);
      return 0;
    case ActionString::Kind::kCloseWindow:
      // Ends the named dialog, as the queued form does: a quit message would end every message
      // loop on the thread, other dialogs' included.
      if (click) ActionString::CloseWindow(rest);
      return 0;
    case ActionString::Kind::kNone:
      if (click && !m_action.IsEmpty()) {
        TavSystem::LogEvent(
            2, L"Control %s: the action \"%s\" is not known; its handlers get the click", m_name,
            m_action);
      }
      break;
  }
  static const struct {
    UINT id;
    LPCWSTR name;
    int result;
  } kStandardButtons[] = {{910, L"button.ok", IDOK},
                          {911, L"button.cancel", IDCANCEL},
                          {912, L"button.yes", IDYES},
                          {913, L"button.no", IDNO}};
  for (const auto& button : kStandardButtons) {
    if (!IsThisObject(button.id, button.name)) continue;
    CDlgBase* dialog = GetParentDialog(TRUE);
    if (click && dialog && dialog->GetSafeHwnd()) {
      // Posted, not sent, so the dialog ends after the click has been dispatched and not in the
      // middle of it.
      dialog->PostMessage(CDlgBase::kEndDialogMessage, button.result, 0);
    }
    return 0;
  }
  return CallHandler(code, wParam, lParam);
}

int CControlBase::GetMenuPos(PositionItemInfo items[4]) const {
  std::copy(std::begin(m_menuPos), std::end(m_menuPos), items);
  return m_menuPosCount;
}

void CControlBase::SetVisible(BOOL visible) {
  SetControlVisible(visible);
  // Forced, because a control that has just been hidden would otherwise be skipped by the
  // visibility test and stay on the screen.
  UpdateControl(TRUE, TRUE);
}

void CControlBase::SetDisable(BOOL disabled) {
  // Compares truth values: a BOOL of 2 and one of 1 both mean disabled.
  if (!disabled == !m_disabled) return;
  SetControlDisable(disabled);
  UpdateControl(TRUE, FALSE);
}

void CControlBase::UpdateControl(BOOL update, BOOL force) {
  UpdateControlRect(m_rect, force, update);
}

void CControlBase::UpdateControlRect(CRect rect, BOOL force, BOOL update) {
  if (m_detached) return;  // nothing shows it any more
  FollowAfterChange();
  if ((m_visible || force) && m_parent) m_parent->OnControlUpdate(rect, update, this);
}

// Climbs in turns with FollowMouse: each parent puts the child on its move route and then asks its
// own parent to do the same. The climb ends at the root or at a control that is already marked and
// listed.
void CControlBase::FollowAfterChange() {
  // A control that follows has parents that follow too: nothing to pass up.
  if (m_followsMouse && m_listedAsFollower) return;
  if (m_parent) m_parent->FollowMouse(this);
}

void CControlBase::FollowMouse(CControlBase* child) {
  m_moveRoute.Follow(child);
  FollowAfterChange();
}

void CControlBase::WakeAnimation() {
  if (m_parent) m_parent->OnControlAnimate();
}

void CControlBase::OnControlAnimate() {
  WakeAnimation();
}

void CControlBase::Draw(CDC& dc, CRect rcUpdate) {
  CRect overlap;
  if (!m_visible || !overlap.IntersectRect(&m_rect, &rcUpdate)) return;
  // Own picture first, then the areas, then the children, so later children lie on top. HitChild
  // searches from the back to match this.
  DrawControl(dc, rcUpdate);
  for (CControlBase* area : m_areas) area->Draw(dc, rcUpdate);
  DrawSubControls(dc, rcUpdate);
}

// Runs build only when the cached picture is stale and otherwise copies the cache to the screen.
// When no surface can be had, nothing is drawn.
void CControlBase::DrawThroughCache(
    CDC& dc, const std::function<void(CDC& cache, int width, int height)>& build) {
  const int width = m_rect.Width();
  const int height = m_rect.Height();
  if (width <= 0 || height <= 0) return;
  if (!IsUpdateValid()) {
    CreateMemDC(dc, width, height);
    // CreateMemDC reports failure only by leaving the flag unset, hence the second test.
    if (!IsUpdateValid()) return;
    // The cache starts with what is already drawn behind the control, so build may leave parts
    // uncovered. It also means that the cache must be marked stale when the background changes.
    BitBlt(m_memDC, 0, 0, width, height, dc, m_rect.left, m_rect.top, SRCCOPY);
    build(m_memDC, width, height);
  }
  BitBlt(dc, m_rect.left, m_rect.top, width, height, m_memDC, 0, 0, SRCCOPY);
}

void CControlBase::CreateMemDC(CDC& source, int width, int height) {
  width = (std::max)(width, 1);
  height = (std::max)(height, 1);
  // The same size keeps the surface with its old pixels; the caller draws over them.
  if (m_memDC.GetSafeHdc() && width == m_cacheWidth && height == m_cacheHeight) {
    m_cacheValid = TRUE;
    return;
  }
  ReleaseMemDC();
  // Multiplied in 64 bits: 50000 x 50000 is 2500000000, more than an int holds.
  if (static_cast<long long>(width) * height > kMaxCachePixels) {
    // The refused size is remembered, so a control that is painted again and again logs it once
    // and not on every paint.
    if (m_refusedCache != CSize(width, height)) {
      m_refusedCache = CSize(width, height);
      TavSystem::LogEvent(4, L"Control %s: a drawing surface of %d x %d is too large", m_name,
                          width, height);
    }
    return;
  }
  // A surface that cannot be made (a huge size) leaves the cache invalid, so the next paint
  // tries again instead of drawing into nothing.
  HBITMAP bitmap = CreateDib32(CRect(0, 0, width, height));
  if (!bitmap || !m_memDC.CreateCompatibleDC(&source)) {
    // The bitmap has not been handed to m_memBitmap yet, so nothing else would free it.
    if (bitmap) DeleteObject(bitmap);
    TavSystem::LogEvent(4, L"Control %s: no drawing surface of %d x %d", m_name, width, height);
    return;
  }
  m_memBitmap.Attach(bitmap);
  m_memOldBitmap = m_memDC.SelectObject(&m_memBitmap);
  m_cacheWidth = width;
  m_cacheHeight = height;
  m_cacheValid = TRUE;
}

void CControlBase::ReleaseMemDC() {
  // The first bitmap goes back before anything is deleted, since GDI does not delete a bitmap that
  // is still selected into a device context. With no surface made, the whole method does nothing
  // harmful and may be called again.
  if (m_memDC.GetSafeHdc() && m_memOldBitmap) m_memDC.SelectObject(m_memOldBitmap);
  m_memOldBitmap = nullptr;
  m_memDC.DeleteDC();
  m_memBitmap.DeleteObject();
  m_cacheWidth = m_cacheHeight = 0;
}

LRESULT CControlBase::SendMessage(UINT code, WPARAM wParam, LPARAM lParam) {
  // A removed control reports nothing more, whatever it was in the middle of: the second half
  // of a shortcut's click, the rest of a walk through its children.
  if (m_detached || !m_parent) return 0;
  return m_parent->OnMessage(m_id, code, wParam, lParam);
}

// FALSE tells the caller that the notification removed this control. It must then return at once,
// as handled, and run no further hook or child walk.
BOOL CControlBase::Notify(UINT code, WPARAM wParam, LPARAM lParam) {
  SendMessage(code, wParam, lParam);
  return !m_detached;
}

// The nearest handler wins, starting with the control itself and going out through popups and
// dialogs to the objects they belong to. It alone gets the message, whatever it returns. The
// handlers registered with TavSystem are asked only when the walk finds none.
LRESULT CControlBase::CallHandler(UINT code, WPARAM wParam, LPARAM lParam) {
  for (CTavObject* object = this; object;) {
    if (CTavHandler* handler = object->GetHandler()) {
      return handler->OnTavMessage(m_id, m_name, code, wParam, lParam);
    }
    if (object->IsClass(L"dlg")) {
      object = static_cast<CDlgBase*>(object)->GetParentObject();
      continue;
    }
    if (object->IsClass(L"popup")) {
      object = static_cast<CDlgPopup*>(object)->GetParentObject();
      continue;
    }
    auto* control = dynamic_cast<CControlBase*>(object);
    object = control ? control->GetParent() : nullptr;
  }
  return TavSystem::Instance()->CallHandlers(m_id, m_name, code, wParam, lParam);
}

// Takes ownership: the destructor deletes whatever is in the list. The control's parent pointer is
// not set here, so it must already have been given to the constructor.
void CControlBase::AddControl(CControlBase* control) {
  if (!control) return;
  m_controls.push_back(control);
  // Whatever it followed in another list does not carry over.
  control->m_sawMove = control->m_followsMouse = control->m_listedAsFollower = FALSE;
  NoteLayoutChange();
}

// Takes ownership too. Areas are drawn, found by name or id and detached with the control, but
// presses, keys, timer ticks and position changes go through m_controls only.
void CControlBase::AddArea(CControlBase* area) {
  if (area) m_areas.push_back(area);
}

// Clears what this control and the dialog remember about a child. It has to run while the child is
// still intact, because Contains walks the child's own lists.
void CControlBase::ForgetSubtree(CControlBase* child) {
  if (m_hotChild && child->Contains(m_hotChild)) m_hotChild = nullptr;
  m_moveRoute.Forget(child);
  NoteLayoutChange();
  if (CDlgBase* dialog = GetParentDialog(TRUE)) dialog->ForgetControl(child);
}

BOOL CControlBase::RemoveControl(CControlBase* control) {
  // Looked up by address, so a pointer that is no longer in the list gives FALSE without being
  // read.
  auto it = std::find(m_controls.begin(), m_controls.end(), control);
  if (it == m_controls.end()) return FALSE;
  ForgetSubtree(control);
  m_controls.erase(it);
  // The message under way may still be using it: its own click may be what removes it.
  control->Detach();
  DispatchScope::Release(control);
  return TRUE;
}

// The flag reaches the whole subtree, areas included. The parent pointers stay as they were, so it
// is the flag that stops SendMessage and UpdateControlRect from using them.
void CControlBase::Detach() {
  m_detached = TRUE;
  for (const auto* list : {&m_controls, &m_areas}) {
    for (CControlBase* child : *list) child->Detach();
  }
}

BOOL CControlBase::RemoveNamedControl(UINT id, LPCWSTR name) {
  for (CControlBase* control : m_controls) {
    // Returns straight after the removal, because erasing invalidates the loop's iterators. With
    // duplicate names only the first match goes.
    if (control->IsThisObject(id, name)) return RemoveControl(control);
  }
  return FALSE;
}

void CControlBase::RemoveAllControls() {
  while (!m_controls.empty()) RemoveControl(m_controls.back());
}

void CControlBase::RemoveControlsOfClass(LPCWSTR elementName) {
  // Runs backwards, so a removal shifts only entries that have been visited already.
  for (size_t i = m_controls.size(); i-- > 0;) {
    if (m_controls[i]->IsClass(elementName)) RemoveControl(m_controls[i]);
  }
}

// Depth first: a child is tested, then everything below it, then the next sibling. Controls come
// before areas in the order the callers give, and the first match wins, so a duplicate name or id
// further on is not reached. The control that starts the search is not tested itself.
CControlBase* CControlBase::FindIn(std::initializer_list<const std::vector<CControlBase*>*> lists,
                                   const std::function<bool(const CControlBase&)>& match,
                                   BOOL deep) {
  for (const auto* list : lists) {
    for (CControlBase* child : *list) {
      if (match(*child)) return child;
      if (!deep) continue;
      if (CControlBase* found = FindIn({&child->m_controls, &child->m_areas}, match, TRUE)) {
        return found;
      }
    }
  }
  return nullptr;
}

CControlBase* CControlBase::FindControl(LPCWSTR name) {
  if (!name) return nullptr;
  return FindIn(
      {&m_controls, &m_areas},
      [name](const CControlBase& control) { return control.m_name == name; }, TRUE);
}

CControlBase* CControlBase::FindControlByID(UINT id) {
  return FindIn(
      {&m_controls, &m_areas}, [id](const CControlBase& control) { return control.m_id == id; },
      TRUE);
}

// The argument is only compared by address and never read, so null gives FALSE.
BOOL CControlBase::Contains(const CControlBase* control) const {
  if (control == this) return TRUE;
  for (const auto* list : {&m_controls, &m_areas}) {
    for (const CControlBase* child : *list) {
      if (child->Contains(control)) return TRUE;
    }
  }
  return FALSE;
}

// Returns the control itself when it can take the focus by Tab, otherwise null. Below the direct
// children only the branch of the hot child is searched.
CControlBase* CControlBase::IsTabStopControl(CControlBase* control) {
  for (size_t i = m_controls.size(); i-- > 0;) {
    CControlBase* child = m_controls[i];
    if (child == control && child->m_visible && !child->m_disabled && child->m_tabStop) {
      return child;
    }
  }
  return m_hotChild ? m_hotChild->IsTabStopControl(control) : nullptr;
}

// Owns the popup from the call on, also when creation fails. The popup held before is closed
// first, even when the new one is null.
BOOL CControlBase::OpenDlgPopup(CDlgPopup* popup, CRect rect, UINT messageId, BOOL show) {
  CloseDlgPopup();
  if (!popup) return FALSE;
  CWnd* host = CWnd::FromHandlePermanent(m_hWnd);
  CPoint corner = rect.TopLeft();
  if (m_hWnd) ::ClientToScreen(m_hWnd, &corner);
  // Moves the corner to screen coordinates and keeps the size: with the client area at (500, 300),
  // a rectangle 100 x 50 at (10, 20) opens at (510, 320).
  rect.MoveToXY(corner.x, corner.y);
  if (!popup->Create(host, rect, messageId)) {
    TavSystem::LogEvent(4, L"Control %s: its popup window could not be made", m_name);
    delete popup;  // handed over, and never created, so it is still ours
    return FALSE;
  }
  KeepPopup(popup);
  if (show) popup->ShowWindow(SW_SHOW);
  return TRUE;
}

void CControlBase::KeepPopup(CDlgPopup* popup) {
  // Keeping the popup that is already held must not close it. The address alone proves nothing,
  // since a later popup may be given the memory of a closed one, so the serial is compared too.
  if (popup == m_popup && popup && CDlgPopup::IsAlive(popup, m_popupSerial)) return;
  CloseDlgPopup();
  m_popup = popup;
  m_popupSerial = popup ? popup->GetSerial() : 0;
}

void CControlBase::CloseDlgPopup() {
  // A popup that closed by itself is gone: it is asked for by its address and serial only.
  if (m_popup && CDlgPopup::IsAlive(m_popup, m_popupSerial) && m_popup->GetSafeHwnd()) {
    m_popup->CloseWindow();
  }
  m_popup = nullptr;
  m_popupSerial = 0;
}

// With content scrolled down by 40, a point at y 50 reaches most children as 90, while ids 1 and 2
// still get 50 where the caller asks for it.
CPoint CControlBase::PointFor(const CControlBase* child, CPoint adjusted, CPoint original,
                              BOOL resetForId1, BOOL resetForId2) {
  const UINT id = child->GetID();
  if ((id == 1 && resetForId1) || (id == 2 && resetForId2)) return original;
  return adjusted;
}

CControlBase* CControlBase::HitChild(CPoint adjusted, CPoint original) const {
  for (size_t i = m_controls.size(); i-- > 0;) {
    CControlBase* child = m_controls[i];
    // A panel's own scroll bars do not scroll with its content: they are hit where they are.
    const CPoint point = PointFor(child, adjusted, original, TRUE, TRUE);
    // A child that is disabled or does not respond is passed over, so the point falls through to a
    // sibling beneath it.
    if (child->PtInRect(point) && child->IsControlVisible() && !child->m_disabled &&
        child->m_responds) {
      return child;
    }
  }
  return nullptr;
}

// Passes the press to the hot child if there is one; otherwise the control notifies and then runs
// its own hook. Only a left press looks for the child under the point. A right press relies on the
// one that earlier moves or presses made hot.
BOOL CControlBase::ButtonDown(Button button, UINT flags, CPoint point) {
  if (Shields()) return FALSE;
  const CPoint original = point;
  OnMousePointChange(point);
  const bool left = button == Button::kLeft;
  if (left) {
    // The own rectangle is tested with the point as the parent gave it: the adjustment is the
    // scroll offset of this control's content, not of the control itself.
    m_mouseDownInside = m_rect.PtInRect(original);
    if (m_mouseDownInside) m_lastPoint = point;
    // When nothing is hit the hot child is kept, so a press can still reach the child that was hot
    // before.
    if (CControlBase* hit = HitChild(point, original)) m_hotChild = hit;
  } else {
    m_mouseDownInside = FALSE;
  }
  if (m_hotChild) {
    CControlBase* hot = m_hotChild;
    CPoint forChild = PointFor(hot, point, original, left, left);
    return left ? hot->OnLButtonDown(flags, forChild) : hot->OnRButtonDown(flags, forChild);
  }
  const LPARAM pointer = reinterpret_cast<LPARAM>(&point);
  if (left) {
    // Reached only by a control without a hot child, so the focus goes to the innermost control of
    // the press. It is stored before any handler runs.
    if (CDlgBase* dialog = GetParentDialog(FALSE)) dialog->StoreFocusControl(this);
    if (m_events[kLButtonDown] && m_rect.PtInRect(original) &&
        !Notify(NOTIFY_LBUTTONDOWN, flags, pointer)) {
      return TRUE;
    }
    return OnControlLButtonDown(flags, point);
  }
  if (m_events[kRButtonDown] && m_rect.PtInRect(original) &&
      !Notify(NOTIFY_RBUTTONDOWN, flags, pointer)) {
    return TRUE;
  }
  return OnControlRButtonDown(flags, point);
}

// The release goes to the hot child without a test of where the point is, so a control that took
// the press also learns of a release outside its rectangle.
BOOL CControlBase::ButtonUp(Button button, UINT flags, CPoint point) {
  if (Shields()) return FALSE;
  const CPoint original = point;
  OnMousePointChange(point);
  // Cleared before any handler runs, so a move started from inside one no longer drags.
  m_mouseDownInside = FALSE;
  const bool left = button == Button::kLeft;
  if (m_hotChild) {
    CPoint forChild = PointFor(m_hotChild, point, original, TRUE, left);
    return left ? m_hotChild->OnLButtonUp(flags, forChild)
                : m_hotChild->OnRButtonUp(flags, forChild);
  }
  if (m_events[left ? kLButtonUp : kRButtonUp] &&
      !Notify(left ? NOTIFY_LBUTTONUP : NOTIFY_RBUTTONUP, flags,
              reinterpret_cast<LPARAM>(&point))) {
    return TRUE;
  }
  return left ? OnControlLButtonUp(flags, point) : OnControlRButtonUp(flags, point);
}

BOOL CControlBase::DoubleClick(Button button, UINT flags, CPoint point) {
  if (Shields()) return FALSE;
  const CPoint original = point;
  OnMousePointChange(point);
  m_mouseDownInside = FALSE;
  const bool left = button == Button::kLeft;
  if (!m_hotChild) {
    if (!m_takesDblClk) {
      // Treated as a second press, so fast clicking on such a control loses none. The hook is
      // called directly, without the button-down notification.
      return left ? OnControlLButtonDown(flags, point) : OnControlRButtonDown(flags, point);
    }
    if (m_events[left ? kLButtonDblClk : kRButtonDblClk] && m_rect.PtInRect(original) &&
        !Notify(left ? NOTIFY_DBLCLICK : NOTIFY_RBUTTONDBLCLK, flags,
                reinterpret_cast<LPARAM>(&point))) {
      return TRUE;
    }
    return left ? OnControlLButtonDblClk(flags, point) : OnControlRButtonDblClk(flags, point);
  }
  CControlBase* hot = m_hotChild;
  CPoint forChild = PointFor(hot, point, original, TRUE, TRUE);
  // A child that does not take double clicks has already treated this one as a second press
  // (its own double-click dispatch does that); pressing it again would count three presses.
  return left ? hot->OnLButtonDblClk(flags, forChild) : hot->OnRButtonDblClk(flags, forChild);
}

BOOL CControlBase::OnLButtonDown(UINT flags, CPoint point) {
  return ButtonDown(Button::kLeft, flags, point);
}

BOOL CControlBase::OnRButtonDown(UINT flags, CPoint point) {
  return ButtonDown(Button::kRight, flags, point);
}

BOOL CControlBase::OnLButtonUp(UINT flags, CPoint point) {
  return ButtonUp(Button::kLeft, flags, point);
}

BOOL CControlBase::OnRButtonUp(UINT flags, CPoint point) {
  return ButtonUp(Button::kRight, flags, point);
}

BOOL CControlBase::OnLButtonDblClk(UINT flags, CPoint point) {
  return DoubleClick(Button::kLeft, flags, point);
}

BOOL CControlBase::OnRButtonDblClk(UINT flags, CPoint point) {
  return DoubleClick(Button::kRight, flags, point);
}

// While the hot child holds the move, nothing else happens here. Otherwise the control gives up
// its hot child, serves its own tooltip, cursor, drag and notifications, and then lets the move
// route offer the move to the children, one of which may become hot.
BOOL CControlBase::OnMouseMove(UINT flags, CPoint point) {
  if (Shields()) return FALSE;
  const CPoint original = point;
  OnMousePointChange(point);
  if (m_hotChild) {
    CPoint forChild = PointFor(m_hotChild, point, original, TRUE, TRUE);
    // While the left button is held the hot child gets the move wherever the point is, so a drag
    // that leaves its rectangle is not broken off.
    if ((m_hotChild->PtInRect(forChild) && m_hotChild->OnCheckMouseResponse(flags, forChild)) ||
        m_mouseDownInside) {
      return m_hotChild->OnMouseMove(flags, forChild);
    }
  }
  CControlBase* const previousHot = m_hotChild;
  const bool hadHotChild = previousHot != nullptr;
  m_hotChild = nullptr;

  // The id of the control whose tooltip is shown is kept in the dialog, so the tooltip is set once
  // on entry and not on every move.
  if (!m_tooltip.IsEmpty() && PtInRect(original) && OnCheckMouseResponse(flags, original) &&
      GetTooltipCtrlID() != GetID()) {
    SetTooltip(this, m_tooltip, m_rect, FALSE, m_tooltipWidth);
    SetTooltipCtrlID(GetID());
  }

  OnControlSetCursor(flags, original);  // its own rectangle, in the parent's coordinates
  BOOL result = OnControlMouseMove(flags, point);
  if (m_detached) return TRUE;

  // The drag pauses while the pointer is outside the parent's rectangle.
  if (m_draggable && m_mouseDownInside && m_parent && m_parent->GetRect().PtInRect(original)) {
    CRect moved = m_rect;
    // Moved by the step since the last move: from (50, 50) to (57, 48) shifts the rectangle by 7
    // and -2.
    moved.OffsetRect(point.x - m_lastPoint.x, point.y - m_lastPoint.y);
    SetRect(moved);
    m_lastPoint = point;
    UpdateControl(TRUE, FALSE);
  }
  if (m_events[kMouseMove]) {
    // The flag first: a move that the handler starts from inside must not report a second leave.
    const LPARAM pointer = reinterpret_cast<LPARAM>(&point);
    if (PtInRect(original)) {
      m_leaveSent = FALSE;
      if (!Notify(NOTIFY_MOUSEMOVE, flags, pointer)) return TRUE;
    } else if (!m_leaveSent) {
      m_leaveSent = TRUE;
      if (!Notify(NOTIFY_MOUSELEAVE, flags, pointer)) return TRUE;
    }
  }
  if (!m_mouseDownInside) {
    // Only the children the move concerns get it: the others would do nothing with it. A child
    // whose move removed this control ends the walk.
    m_moveRoute.ForEach(
        m_controls, point, original, previousHot,
        [this, flags](CControlBase* child, CPoint seen) {
          return !m_detached && child->OnMouseMove(flags, seen);
        },
        [this, &result](CControlBase* child, CPoint seen, BOOL moved) {
          if (!moved || m_detached) return;
          result = TRUE;
          // A child that reacted to the move without lying under the point, as one does when the
          // mouse leaves it, does not become hot.
          if (child->PtInRect(seen)) m_hotChild = child;
        });
  }
  // Giving up a hot child counts as a change too, even when nothing took its place.
  return result || hadHotChild || m_hotChild;
}

// Offers the notch to the hot child under the point, and its answer is final. Otherwise the
// control tries its own hook and then its children in list order until one takes it.
BOOL CControlBase::OnScroll(BOOL vertical, BOOL down, CPoint point) {
  if (Shields()) return FALSE;
  if (m_hotChild && m_hotChild->PtInRect(point) && m_hotChild->OnCheckMouseResponse(0, point)) {
    return m_hotChild->OnScroll(vertical, down, point);
  }
  if (!PtInRect(point)) return FALSE;
  // A notch whose notification removed this control has been taken.
  if (OnControlScroll(vertical, down, point) || m_detached) return TRUE;
  for (size_t i = 0; i < m_controls.size();) {
    CControlBase* child = m_controls[i];
    if (child->PtInRect(point) && child->OnScroll(vertical, down, point)) return TRUE;
    if (m_detached) return TRUE;
    i = NextPlace(m_controls, i, child);
  }
  return FALSE;
}

// The hot child has the first chance, then this control, then the other children in list order
// until one handles the key.
BOOL CControlBase::KeyEvent(BOOL down, UINT key, UINT repeat, UINT modifier) {
  if (Shields()) return FALSE;
  auto offer = [&](CControlBase* child) {
    return down ? child->OnKeyDown(key, repeat, modifier) : child->OnKeyUp(key, repeat, modifier);
  };
  // Once it has had the key it is only compared with: the key may have removed it.
  CControlBase* const hot = m_hotChild;
  // A key whose notification removed this control has been handled.
  if ((hot && offer(hot)) || m_detached) return TRUE;
  BOOL handled =
      down ? OnControlKeyDown(key, repeat, modifier) : OnControlKeyUp(key, repeat, modifier);
  if (m_detached) return TRUE;
  // The hot child has had the key already; offering it again would run its action twice.
  for (size_t i = 0; !handled && i < m_controls.size();) {
    CControlBase* child = m_controls[i];
    if (child != hot) handled = offer(child);
    if (m_detached) return TRUE;
    i = NextPlace(m_controls, i, child);
  }
  // Sent even when the key was handled by this control or by a child in the loop, but not when the
  // hot child took it, since that returned earlier.
  if (m_events[down ? kKeyDown : kKeyUp]) {
    SendMessage(down ? NOTIFY_KEYDOWN : NOTIFY_KEYUP, key, modifier);
  }
  return handled;
}

BOOL CControlBase::OnKeyDown(UINT key, UINT repeat, UINT modifier) {
  return KeyEvent(TRUE, key, repeat, modifier);
}

BOOL CControlBase::OnKeyUp(UINT key, UINT repeat, UINT modifier) {
  return KeyEvent(FALSE, key, repeat, modifier);
}

BOOL CControlBase::OnControlDropFile(CPoint point, const CString& file) {
  if (Shields()) return FALSE;
  if (m_hotChild && m_hotChild->PtInRect(point)) return m_hotChild->OnControlDropFile(point, file);
  if (!PtInRect(point) || !m_acceptsFiles) return FALSE;
  // The point and the file name are passed by address and hold only for the duration of this call.
  SendMessage(NOTIFY_DROPFILE, reinterpret_cast<WPARAM>(&point),
              reinterpret_cast<LPARAM>(file.GetString()));
  return TRUE;
}

BOOL CControlBase::OnTimer() {
  BOOL changed = OnControlTimer();
  // A tick may end in a notification that removes this control or its children; a removed
  // control has no more ticks.
  for (size_t i = 0; !m_detached && i < m_controls.size();) {
    CControlBase* child = m_controls[i];
    // The call stands on the left of the ||, so each child still gets its tick after changed has
    // become TRUE.
    changed = child->OnTimer() || changed;
    i = NextPlace(m_controls, i, child);
  }
  return changed && !m_detached;
}

CControlBase* CControlBase::FindNextTabStop(CControlBase* current) {
  return FindTabStop(current, TRUE);
}

CControlBase* CControlBase::FindPrevTabStop(CControlBase* current) {
  return FindTabStop(current, FALSE);
}

// The first pass looks for a candidate after the current control among the direct children. The
// second wraps round to the start or goes down into the hot child. With A, B and C all candidates,
// B leads forward to C, C leads to A, and backwards A leads to C.
CControlBase* CControlBase::FindTabStop(CControlBase* current, BOOL forward) {
  auto isCandidate = [](CControlBase* child) {
    return child->IsControlVisible() && !child->m_disabled && child->m_tabStop;
  };
  // A copy, so that reversing it does not disturb the drawing order.
  std::vector<CControlBase*> order = m_controls;
  if (!forward) std::reverse(order.begin(), order.end());
  bool passedCurrent = false;
  for (CControlBase* child : order) {
    if (passedCurrent && isCandidate(child)) return child;
    if (child == current) passedCurrent = true;
  }
  const bool hadHotChild = m_hotChild != nullptr;
  for (CControlBase* child : order) {
    // Gives the search a branch to go down when no child is hot, so looking for a tab stop can
    // change the hot child.
    if (!m_hotChild) m_hotChild = child;
    // Taking the first candidate is right only when the current control was found here or no child
    // was hot. Otherwise the current control is looked for inside the hot child first.
    if ((passedCurrent || !hadHotChild) && isCandidate(child)) return child;
    if (child == m_hotChild) {
      if (CControlBase* found = child->FindTabStop(current, forward)) return found;
    }
  }
  return nullptr;
}
