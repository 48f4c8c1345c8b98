/*
 * Runs a skinned popup window that draws itself and holds windowless controls built from a <popup>
 * element. Loading fills the control and area lists, Create makes the window, and the creation
 * message hands the window handle to the controls and starts the animation timer. Each window
 * message enters at WindowProc and is handed on by HandleMessage; pointer and key input goes to
 * the controls and, where they leave it, to the OnWindow hooks. Painting renders out-of-date parts
 * into a kept surface and shows that as a layered window. On closing, the owner is told once, the
 * window is destroyed, and the object deletes itself when its outermost message has returned.
 */
#include "windows/CDlgPopup.h"

#include <shlwapi.h>

#include <algorithm>
#include <map>

#include "controls/base/DispatchScope.h"
#include "core/CTavHandler.h"
#include "core/CXmlDocument.h"
#include "core/ImageHelpers.h"
#include "core/MemorySurface.h"
#include "core/TavSystem.h"
#include "platform/mfc/CPaintDC.h"
#include "windows/LayerDispatch.h"
#include "windows/WindowExtent.h"

namespace {

const UINT kCloseButtonId = 902;
const wchar_t kCloseButtonName[] = L"button.close";
const COLORREF kBorderColor = RGB(0, 147, 209);
const COLORREF kBodyColor = RGB(255, 255, 255);

// The popups that exist, with their serials. UI thread only; never destroyed, so that a popup
// of static storage can still leave it at exit.
std::map<const CDlgPopup*, UINT>& LivePopups() {
  static auto* live = new std::map<const CDlgPopup*, UINT>;
  return *live;
}

// Serials count up from 1. When the counter wraps from 0xFFFFFFFF to 0 it steps on to 1 at once.
UINT NextSerial() {
  static UINT next = 0;
  if (++next == 0) ++next;  // 0 names no popup
  return next;
}

void FillColor(HDC dc, const CRect& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  if (!brush) return;
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// The window's own DC for a paint outside WM_PAINT.
class WindowDC {
 public:
  explicit WindowDC(HWND hWnd) : m_hWnd(hWnd), m_dc(GetDC(hWnd)) {}
  // The DC goes back together with the window it was taken from. When GetDC failed there is
  // nothing to release, and Get() returns null, which the caller has to test.
  ~WindowDC() {
    if (m_dc) ReleaseDC(m_hWnd, m_dc);
  }
  // A copy would release the same DC a second time.
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC Get() const { return m_dc; }

 private:
  HWND m_hWnd;
  HDC m_dc;
};

// Text that does not begin with a number gives 0, so "12px" reads as 12 and "abc" as 0.
int ToInt(const CString& value) {
  return StrToIntW(value);
}

}  // namespace

CDlgPopup::CDlgPopup() : m_serial(NextSerial()) {
  LivePopups()[this] = m_serial;
}

// Virtual calls made from here on reach CDlgPopup's own versions, no longer those of a derived
// class. Destroying the window sends no WM_CLOSE, so the owner does not get the closing message
// from this path.
CDlgPopup::~CDlgPopup() {
  // Holders see the popup as gone from here on, whatever the destruction still does.
  LivePopups().erase(this);
  m_ownsItself = FALSE;  // the window's last messages must not delete the object again
  KillAllTimers();
  m_press.hot = m_focusControl = nullptr;
  // The window goes before the controls, so that nothing paints deleted controls.
  if (m_hWnd) DestroyWindow();
  for (CControlBase* control : m_controls) delete control;
  m_controls.clear();
  for (CControlBase* area : m_areas) delete area;
  m_areas.clear();
}

// Only the address is looked up and the object is not touched, so a pointer to a popup deleted
// long ago may be passed.
BOOL CDlgPopup::IsAlive(const CDlgPopup* popup) {
  return popup && LivePopups().count(popup) > 0;
}

// The serial tells a popup from a later one that was allocated at the same address: the address
// alone would match, the serials differ.
BOOL CDlgPopup::IsAlive(const CDlgPopup* popup, UINT serial) {
  if (!popup) return FALSE;
  auto found = LivePopups().find(popup);
  return found != LivePopups().end() && found->second == serial;
}

// The rectangle gives the position. Its size counts only while the popup lacks a width or a height
// of its own: with 300 by 200 set, the rectangle (10,20)-(110,70) opens a window at
// (10,20)-(310,220); with 300 by 0 set, the size is 100 by 50.
BOOL CDlgPopup::Create(CWnd* owner, CRect rect, UINT message) {
  if (m_hWnd) {
    TavSystem::LogEvent(4, L"CDlgPopup::Create: popup \"%s\" has a window already", m_name);
    return FALSE;
  }
  m_message = message;
  m_position = rect.TopLeft();
  if (m_windowSize.cx != 0 && m_windowSize.cy != 0) {
    rect = CRect(m_position, m_windowSize);
  } else {
    m_windowSize = rect.Size();
  }
  if (!CreateWindowAt(owner, rect)) {
    // Read before the clean-up, whose own calls could replace the thread's last error.
    const DWORD error = GetLastError();
    UndoFailedCreate();
    TavSystem::LogEvent(4, L"CDlgPopup::Create: the window of popup \"%s\" was not made (%u)",
                        m_name, error);
    return FALSE;
  }
  // Set only after success. Until then PostNcDestroy leaves the object alone, so after FALSE the
  // caller still owns it.
  m_ownsItself = TRUE;
  return TRUE;
}

// The size is stored first, so a non-empty rectangle replaces any width and height the popup was
// loaded with. The picture has to be there before the window is made, because OnCreate reads its
// size in mode 0; one that does not load is logged and the popup opens all the same.
BOOL CDlgPopup::Create(CWnd* owner, CRect rect, UINT message, UINT bkResourceId, int bkMode,
                       int frameSize) {
  m_windowSize = rect.Size();
  m_bkMode = bkMode;
  m_frameSize = frameSize;
  SetBkImageResource(bkResourceId);
  return Create(owner, rect, message);
}

BOOL CDlgPopup::Create(CWnd* owner, CRect rect, UINT message, const CString& bkImage, int bkMode,
                       int frameSize) {
  m_windowSize = rect.Size();
  m_bkMode = bkMode;
  m_frameSize = frameSize;
  SetBkImageFile(bkImage);
  return Create(owner, rect, message);
}

BOOL CDlgPopup::CreateWindowAt(CWnd* owner, CRect rect) {
  // Without CS_DBLCLKS the system would send no double-click messages, and the double-click
  // branches of HandleMessage would stay silent.
  LPCWSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
  const DWORD exStyle = WS_EX_TOOLWINDOW | (m_topmost ? WS_EX_TOPMOST : 0);
  return CreateEx(exStyle, windowClass, nullptr, WS_POPUP, rect, owner, 0);
}

// Puts the object back to its state without a window. The loaded controls stay in their lists and
// only lose their window handle.
void CDlgPopup::UndoFailedCreate() {
  // Creation may have got as far as WM_CREATE: its timer and window handles must not outlive it.
  KillAllTimers();
  SetTimerWindow(nullptr);
  m_timerId = 0;
  m_created = m_initialised = FALSE;
  m_press.hot = m_focusControl = nullptr;
  for (CControlBase* control : m_controls) control->SetHWND(nullptr);
  for (CControlBase* area : m_areas) area->SetHWND(nullptr);
}

BOOL CDlgPopup::LoadXmlFile(const CString& name) {
  CXmlDocument document;
  if (!TavSystem::Instance()->LoadXmlFile(document, name)) return TRUE;  // logged by the system
  m_xmlFile = name;
  CXmlNode popup = document.GetChild(L"popup");
  if (!popup.IsValid()) {
    TavSystem::LogEvent(4, L"CDlgPopup::LoadXmlFile: %s has no <popup> element", name);
    return TRUE;
  }
  Load(popup, TRUE);
  return TRUE;
}

BOOL CDlgPopup::LoadXmlText(const CString& text) {
  CXmlDocument document;
  // For inline XML the text itself takes the place of the file name.
  m_xmlFile = text;
  pugi::xml_parse_result parsed = document.LoadText(text, pugi::parse_default);
  if (!parsed) {
    // The parser describes its error in narrow characters, hence %S in a wide format string.
    TavSystem::LogEvent(4, L"CDlgPopup::LoadXmlText: the text does not parse: %S",
                        parsed.description());
    return TRUE;
  }
  CXmlNode popup = document.GetChild(L"popup");
  if (!popup.IsValid()) {
    TavSystem::LogEvent(4, L"CDlgPopup::LoadXmlText: the text has no <popup> element");
    return TRUE;
  }
  Load(popup, TRUE);
  return TRUE;
}

UINT CDlgPopup::ClosedMessage() {
  static const UINT message = [] {
    const UINT registered = ::RegisterWindowMessageW(L"Tavrin.PopupClosed");
    if (registered != 0) return registered;
    // Still above every message the dialogs handle and every id a control is given by count.
    TavSystem::LogEvent(4, L"CDlgPopup: the popup-closed message was not registered (%u)",
                        ::GetLastError());
    // WM_APP is 0x8000, so this is 0xBF00: inside the application's private range and below
    // 0xC000, where registered messages begin.
    return static_cast<UINT>(WM_APP + 0x3F00);
  }();
  return message;
}

// Posted, not sent: a control that asks for the close from its own handler can return before the
// window and the controls go. The flag drops at once, so updates arriving meanwhile no longer
// consult the control list.
void CDlgPopup::CloseWindow() {
  m_initialised = FALSE;
  if (m_hWnd) PostMessage(WM_CLOSE, 0, 0);
}

BOOL CDlgPopup::Load(CXmlNode element) {
  return Load(element, TRUE);
}

// FALSE comes only from the base class's load; a child that fails is skipped without changing the
// result. Without loadChildren the handler's OnInit is not called either.
BOOL CDlgPopup::Load(CXmlNode element, BOOL loadChildren) {
  const TavSystem::BuildScope build;
  if (!CTavObject::Load(element)) return FALSE;
  if (!loadChildren) return TRUE;
  // Taken after the base class has loaded the element, so that a size set by then counts.
  m_rect = CRect(0, 0, m_windowSize.cx, m_windowSize.cy);
  if (element.IsValid()) LoadChildControls(m_rect, element);
  // Called after the children are in their lists, so the handler can find them by name or id.
  if (CTavHandler* handler = GetHandler()) handler->OnInit();
  return TRUE;
}

void CDlgPopup::LoadChildControls(CRect, CXmlNode element) {
  for (CXmlNode child = element.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
    if (*child.GetName() == L'\0') continue;  // text, comments
    if (!AcceptChildElement(child)) continue;
    // Logged by the factory when no control type has the name.
    CControlBase* control = TavSystem::CreateControlByName(child.GetName(), m_hWnd, this);
    if (!control) continue;
    if (!control->Load(child)) {
      TavSystem::LogEvent(4, L"CDlgPopup: a <%s> of popup \"%s\" did not load", child.GetName(),
                          m_name);
      // Still in no list at this point, so nothing else would delete it. The controls that did
      // load belong to the popup and are deleted in its destructor.
      delete control;
      continue;
    }
    (control->IsClass(L"area") ? m_areas : m_controls).push_back(control);
    CControlBase::NoteLayoutChange();
  }
  m_initialised = TRUE;
}

// The base class is asked first, and a result of 0 or more from it ends the search. What it
// refuses is compared with the popup's own names, and a name found nowhere gives E_FAIL.
HRESULT CDlgPopup::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CTavObject::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"bkmode") {
    // The position in this table is the mode number that DrawBackground and OnCreate test: image
    // 0, frame 1, mid 2. Reordering the names would change what existing skins show.
    static const LPCWSTR kModes[] = {L"image", L"frame", L"mid"};
    for (int mode = 0; mode < 3; ++mode) {
      if (value == kModes[mode]) {
        m_bkMode = mode;
        return loading ? 1 : 0;
      }
    }
    TavSystem::LogEvent(2, L"CDlgPopup: bkmode \"%s\" is not image, frame or mid", value);
    return E_FAIL;
  }
  if (name == L"bkimg") return OnAttributeBkImage(value, loading);
  if (name == L"translucent") {
    const int alpha = ToInt(value);
    // Kept from 0 to 255 because PaintInto narrows it to a byte: 300 becomes 255, where a bare
    // cast would give 44.
    m_translucent = (std::min)((std::max)(alpha, 0), 255);
    if (alpha != m_translucent) {
      TavSystem::LogEvent(2, L"CDlgPopup: translucent %d is outside 0 to 255, %d is used", alpha,
                          m_translucent);
    }
    return 0;
  }
  struct IntAttribute {
    LPCWSTR name;
    int CDlgPopup::*field;
  };
  static const IntAttribute kInts[] = {{L"framesize", &CDlgPopup::m_frameSize},
                                       {L"width-lt", &CDlgPopup::m_widthLT},
                                       {L"height-lt", &CDlgPopup::m_heightLT},
                                       {L"width-rb", &CDlgPopup::m_widthRB},
                                       {L"height-rb", &CDlgPopup::m_heightRB}};
  for (const IntAttribute& attribute : kInts) {
    if (name == attribute.name) {
      this->*attribute.field = ToInt(value);
      return 1;
    }
  }
  if (name == L"width" || name == L"height") {
    const int asked = ToInt(value);
    // 0 leaves the size to the rectangle the popup is opened with.
    const int largest = MaxWindowExtent(name == L"width");
    // A negative value becomes 0 and one beyond the largest extent becomes that extent, so -20
    // counts as no size given. Create then takes both dimensions from its rectangle.
    const int extent = (std::min)((std::max)(asked, 0), largest);
    if (extent != asked) {
      TavSystem::LogEvent(4, L"CDlgPopup: %s %d is outside 0 to %d, %d is used", name, asked,
                          largest, extent);
    }
    (name == L"width" ? m_windowSize.cx : m_windowSize.cy) = extent;
    return 1;
  }
  struct FlagAttribute {
    LPCWSTR name;
    BOOL CDlgPopup::*flag;
    HRESULT result;
  };
  static const FlagAttribute kFlags[] = {{L"bkalpha", &CDlgPopup::m_bkAlpha, 0},
                                         {L"img-ecm", &CDlgPopup::m_embeddedColorManagement, 0},
                                         {L"autoclose", &CDlgPopup::m_autoClose, 1},
                                         {L"topmost", &CDlgPopup::m_topmost, 1}};
  for (const FlagAttribute& attribute : kFlags) {
    if (name == attribute.name) {
      // Only a number other than 0 switches a flag on. The word "true" reads as 0 and switches it
      // off.
      this->*attribute.flag = ToInt(value) != 0;
      return attribute.result;
    }
  }
  return E_FAIL;
}

HRESULT CDlgPopup::OnAttributeBkImage(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  const CString image = TavSystem::Instance()->ResolveSkinReference(value);
  if (image.IsEmpty()) {
    TavSystem::LogEvent(2, L"CDlgPopup: bkimg \"%s\" names no image of the image table", value);
    return E_FAIL;
  }
  // A name without '.' is a resource id, anything else an image name.
  if (image.Find(L'.') < 0) {
    // So "120" loads resource 120, while "back.png" is loaded by name.
    SetBkImageResource(static_cast<UINT>(_wtoi(image)));
  } else {
    SetBkImageFile(image);
  }
  return loading ? 1 : 0;
}

// On failure the previous picture is dropped and the popup falls back to its plain border and
// body. The colour management flag is read at this moment, so changing it later does not affect a
// picture already loaded.
BOOL CDlgPopup::SetBkImageResource(UINT id) {
  Gdiplus::Image* image = nullptr;
  // Resource ids have 16 bits; a larger number cannot name one.
  if (id == 0 || id > 0xFFFF ||
      !LoadImageFromResource(id, L"PNG", m_embeddedColorManagement, image)) {
    m_bkImage.reset();
    TavSystem::LogEvent(2, L"CDlgPopup: background resource %u does not load", id);
    return FALSE;
  }
  return TakeBkImage(image);
}

// On failure the previous picture stays, unlike in SetBkImageResource.
BOOL CDlgPopup::SetBkImageFile(const CString& name) {
  Gdiplus::Image* image = nullptr;
  if (name.IsEmpty() || !TavSystem::Instance()->LoadImageFile(name, FALSE, image)) {
    TavSystem::LogEvent(2, L"CDlgPopup: background image \"%s\" does not load", name);
    return FALSE;
  }
  return TakeBkImage(image);
}

// Takes ownership of the image, which must not be null, and frees the one before it. The size is
// kept beside it for OnCreate and DrawBackground.
BOOL CDlgPopup::TakeBkImage(Gdiplus::Image* image) {
  m_bkImage.reset(image);
  m_bkSize = CSize(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
  // Before OnCreate has finished there is nothing to repaint: it invalidates the window itself.
  if (m_created && m_hWnd) Invalidate(TRUE);
  return TRUE;
}

LRESULT CDlgPopup::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  CControlBase* control = FindControlByID(id);
  if (!control) return 0;
  // The reserved close button closes the popup whatever it reports.
  if (control->IsThisObject(kCloseButtonId, kCloseButtonName)) {
    CloseWindow();
    return 0;
  }
  OnControlMessage(id, code, wParam, lParam);
  return 0;
}

LRESULT CDlgPopup::OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  for (CControlBase* control : m_controls) {
    if (control->GetID() == id) control->OnControlMessage(id, code, wParam, lParam);
  }
  return 0;
}

// Only invalidates; the drawing follows with the next WM_PAINT, where MarkUpdateStale picks up the
// rectangle. Before loading has finished, and once a close was asked for, the rectangle is used
// just as the control gave it.
LRESULT CDlgPopup::OnControlUpdate(CRect rect, BOOL update, CControlBase* control) {
  if (!control) return 0;
  if (update) control->SetUpdate(FALSE);
  CRect repaint = rect;
  if (m_initialised) repaint = LayerDispatch::CollectRepaint({&m_controls}, control, rect);
  // A null window would stand for every window of the desktop.
  if (m_hWnd) ::InvalidateRect(m_hWnd, &repaint, TRUE);
  return 0;
}

CControlBase* CDlgPopup::FindControl(LPCWSTR name) {
  if (!name) return nullptr;
  return CControlBase::FindIn(
      {&m_controls, &m_areas},
      [name](const CControlBase& control) { return control.GetName() == name; }, TRUE);
}

CControlBase* CDlgPopup::FindControlByID(UINT id) {
  return CControlBase::FindIn(
      {&m_controls, &m_areas}, [id](const CControlBase& control) { return control.GetID() == id; },
      TRUE);
}

BOOL CDlgPopup::PostMessageToParent(UINT message, WPARAM wParam, LPARAM lParam) {
  // For a WS_POPUP window GetParent returns the owner, which is the window passed to Create.
  HWND owner = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (!owner) return FALSE;
  ::PostMessageW(owner, message, wParam, lParam);
  // TRUE says that there was an owner, not that the message was queued.
  return TRUE;
}

// Returns only after the owner has handled the message, and the owner may destroy this popup
// meanwhile. Code that goes on afterwards has to look at m_hWnd again, as OnClose does.
BOOL CDlgPopup::SendMessageToParent(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND owner = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (!owner) return FALSE;
  ::SendMessageW(owner, message, wParam, lParam);
  return TRUE;
}

// FALSE would make LoadChildControls pass over the element without creating a control.
BOOL CDlgPopup::AcceptChildElement(CXmlNode) {
  return TRUE;
}

// Controls loaded before the window existed were created with a null handle and get the real one
// here.
void CDlgPopup::InitUI(CRect) {
  for (CControlBase* control : m_controls) control->SetHWND(m_hWnd);
  for (CControlBase* area : m_areas) area->SetHWND(m_hWnd);
}

void CDlgPopup::DrawWindowContent(CDC&, CRect) {}

// Drawn after the window content but before the areas and controls, so these still cover it.
void CDlgPopup::DrawWindowOverlay(CDC&, CRect) {}

// TRUE from this or another mouse hook makes the caller redraw the whole window at once instead of
// waiting for the next paint.
BOOL CDlgPopup::OnWindowMouseMove(CPoint) {
  return FALSE;
}
BOOL CDlgPopup::OnWindowLButtonDown(CPoint) {
  return FALSE;
}
BOOL CDlgPopup::OnWindowLButtonUp(CPoint) {
  return FALSE;
}
BOOL CDlgPopup::OnWindowLButtonDblClk(CPoint) {
  return FALSE;
}
BOOL CDlgPopup::OnWindowRButtonDown(CPoint) {
  return FALSE;
}
BOOL CDlgPopup::OnWindowRButtonUp(CPoint) {
  return FALSE;
}
BOOL CDlgPopup::OnWindowRButtonDblClk(CPoint) {
  return FALSE;
}
// Asked only when no control used the key. TRUE uses it up, so the default window procedure does
// not see it.
BOOL CDlgPopup::OnWindowKeyDown(UINT, UINT, UINT) {
  return FALSE;
}
BOOL CDlgPopup::OnWindowKeyUp(UINT, UINT, UINT) {
  return FALSE;
}

BOOL CDlgPopup::DoClose() {
  CloseWindow();
  return TRUE;
}

void CDlgPopup::SetControlRect(CControlBase* control, CRect rect) {
  if (!control) return;
  control->SetRect(rect);
  // The control may have moved under a resting pointer or away from it, with no mouse message to
  // say so.
  RefreshHover();
}

void CDlgPopup::SetControlRect(UINT id, CRect rect) {
  SetControlRect(FindControlByID(id), rect);
}

void CDlgPopup::SetControlVisible(CControlBase* control, BOOL visible) {
  if (!control) return;
  control->SetVisible(visible);
  RefreshHover();
}

void CDlgPopup::SetControlVisible(UINT id, BOOL visible) {
  SetControlVisible(FindControlByID(id), visible);
}

void CDlgPopup::SetControlDisable(CControlBase* control, BOOL disable) {
  if (!control) return;
  control->SetDisable(disable);
  RefreshHover();
}

void CDlgPopup::SetControlDisable(UINT id, BOOL disable) {
  SetControlDisable(FindControlByID(id), disable);
}

void CDlgPopup::ResetControl() {
  LayerDispatch::InvalidateCaches({&m_areas, &m_controls});
  if (m_hWnd) Invalidate(TRUE);
}

void CDlgPopup::SetFocusControl(CControlBase* control) {
  if (control == m_focusControl) return;
  CControlBase* previous = m_focusControl;
  // Stored before either control is told, so a handler that asks for the focus control or sets
  // another one meets the new state.
  m_focusControl = control;
  if (previous) previous->SetControlFocus(FALSE);
  if (control) control->SetControlFocus(TRUE);
}

void CDlgPopup::SetFrameSize(int frameSize) {
  m_frameSize = frameSize;
  if (m_hWnd) Invalidate(TRUE);
}

// Paints right away through a DC of its own, without waiting for WM_PAINT. Before OnCreate has
// finished it does nothing.
void CDlgPopup::Redraw() {
  if (!m_created || !m_hWnd) return;
  // Called when the window's own drawing changed, which may be anywhere.
  m_paint.MarkAllStale();
  WindowDC dc(m_hWnd);
  if (dc.Get()) PaintInto(dc.Get(), TRUE);
}

void CDlgPopup::MarkUpdateStale() {
  // Whoever asked for the repaint, the invalidated part is what changed: a layered window is
  // never invalidated by being uncovered.
  for (const CRect& rect : PaintSurface::UpdateRects(m_hWnd)) m_paint.MarkStale(rect);
}

// Replays a mouse move at the present cursor position with no buttons in the flags, so that the
// hot control is chosen again after the layout changed.
void CDlgPopup::RefreshHover() {
  if (!m_hWnd) return;
  POINT cursor = {};
  if (!GetCursorPos(&cursor)) return;
  POINT point = cursor;
  ScreenToClient(&point);
  // As for the dialog: tracking begun with the pointer elsewhere would never end.
  OnMouseMove(0, CPoint(point), PointerPress::IsPointerOver(m_hWnd, cursor));
}

// The system uses the blend function only with ULW_ALPHA. The popup's translucency and the
// picture's alpha channel therefore count only when bkalpha is set and there is a picture; bkalpha
// without one gives ULW_COLORKEY.
DWORD CDlgPopup::LayerFlags(BOOL bkAlpha, BOOL hasImage) {
  if (!bkAlpha) return 0;
  return hasImage ? ULW_ALPHA : ULW_COLORKEY;
}

void CDlgPopup::OnTimer(UINT timerId) {
  // Once the close has begun the controls are about to go: their animation is over.
  if (timerId == 0 || timerId != m_timerId || m_closeNotified) return;
  // A tick in which nothing moved is the last until a control wakes the timer.
  TickOnDemand(m_timerId, [this] {
    BOOL moving = FALSE;
    // OnTimer has to stand on the left: with the operands swapped, the first moving control would
    // cut the expression short and the controls after it would get no tick.
    for (CControlBase* control : m_controls) moving = control->OnTimer() || moving;
    return moving;
  });
}

void CDlgPopup::OnControlAnimate() {
  WakeTimer(m_timerId);
}

void CDlgPopup::PostNcDestroy() {
  // A popup whose Create failed, or whose destructor runs, is not deleted here.
  if (!m_ownsItself) return;
  m_ownsItself = FALSE;
  // Within one of its own messages (WM_CLOSE destroys the window) the object is still in use
  // further up the stack: it goes when that message is done.
  if (m_messageDepth > 0) {
    m_deletePending = TRUE;
    return;
  }
  delete this;
}

LRESULT CDlgPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  {
    // Controls removed during the message go when it is done, before the popup would.
    DispatchScope scope;
    ++m_messageDepth;
    result = HandleMessage(message, wParam, lParam);
    --m_messageDepth;
  }
  // Sent messages nest. WM_CLOSE at depth 1 destroys the window, whose last message arrives at
  // depth 2 and only marks the deletion; it happens here, once the depth is back at 0. Nothing
  // after this line may touch a member, which is why the result is a local.
  if (m_deletePending && m_messageDepth == 0) delete this;
  return result;
}

LRESULT CDlgPopup::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(wParam, lParam);
    case WM_NCCALCSIZE:
      return OnNcCalcSize(wParam, lParam);
    case WM_NCHITTEST:
      // The whole window counts as client area, so the WS_THICKFRAME style offers no sizing
      // borders and the mouse arrives as ordinary client messages.
      return HTCLIENT;
    case WM_ERASEBKGND:
      // Reported as erased without drawing anything: the finished picture replaces the whole
      // client area, and erasing first would flicker.
      return TRUE;
    case WM_NCACTIVATE:
      OnNcActivate(static_cast<BOOL>(wParam));
      // The default procedure is left out because it would draw a caption's active or inactive
      // state.
      return TRUE;
    case WM_PAINT: {
      // Must come before CPaintDC: beginning the paint validates the window, and the update region
      // would then be empty.
      MarkUpdateStale();
      CPaintDC dc(this);
      if (m_created && dc.GetSafeHdc()) PaintInto(dc.GetSafeHdc(), TRUE);
      return 0;
    }
    case WM_PRINTCLIENT:
      // The same picture into the given DC, without the layered update (which only the screen
      // shows): what PrintWindow reads back, as the pending paint will leave it.
      MarkUpdateStale();
      if (m_created && wParam) PaintInto(reinterpret_cast<HDC>(wParam), FALSE);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_MOUSEHOVER:
      return 0;
    case WM_CAPTURECHANGED:
      m_press.OnCaptureChanged(m_hWnd, reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      return 0;
    case WM_RBUTTONDOWN:
      OnRButtonDown(static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      OnButtonRelease(message, static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      break;
    case WM_MOUSEWHEEL: {
      CPoint point = LayerDispatch::PointOf(lParam);
      // Wheel messages carry screen coordinates, unlike the other mouse messages here.
      ScreenToClient(&point);
      // The wheel distance is signed: a high word of 0xFF88 has to be read as -120, not 65416.
      return LayerDispatch::RouteWheel(m_press.hot, {&m_controls},
                                       static_cast<short>(HIWORD(wParam)), point);
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (OnKey(message == WM_KEYDOWN, wParam, lParam)) return TRUE;
      break;
    case WM_CLOSE:
      return OnClose(wParam, lParam);
    case WM_DESTROY: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      KillAllTimers();
      m_timerId = 0;
      return result;
    }
    case CTimer::kTickMessage:
      DispatchTick(wParam, lParam);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// The popup is shown from here only in mode 0 with a picture, where the window also takes the
// picture's size in place of the requested one.
LRESULT CDlgPopup::OnCreate(WPARAM wParam, LPARAM lParam) {
  DWORD style = GetStyle() | WS_THICKFRAME | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
  style &= ~WS_CAPTION;
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE,
                   static_cast<LONG>(WS_EX_TOOLWINDOW | (GetExStyle() & WS_EX_TOPMOST)));
  if (m_bkMode == 0 && m_bkImage) {
    ::SetWindowPos(m_hWnd, nullptr, m_position.x, m_position.y, m_bkSize.cx, m_bkSize.cy,
                   SWP_SHOWWINDOW | SWP_NOZORDER);
    m_windowSize = m_bkSize;
  }
  Invalidate(TRUE);
  // Paints that come earlier, for instance during the SetWindowPos above, are skipped because the
  // controls have no window handle yet.
  m_created = TRUE;
  CRect client;
  GetClientRect(&client);
  InitUI(client);
  SetTimerWindow(m_hWnd);
  // The controls' animations tick every 30 ms; OnTimer lets the timer rest while nothing moves and
  // OnControlAnimate wakes it.
  m_timerId = CTimer::SetTimer(30, CString(), FALSE);
  m_initialised = TRUE;
  return CWnd::WindowProc(WM_CREATE, wParam, lParam);
}

LRESULT CDlgPopup::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
  // No non-client area: the client rectangle is the whole window, as proposed or as it is.
  if (wParam) {
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    const WINDOWPOS* position = params->lppos;
    const RECT proposed = params->rgrc[0];
    const LRESULT result = CWnd::WindowProc(WM_NCCALCSIZE, wParam, lParam);
    // On entry the first rectangle is the proposed window, on return it is read as the client
    // area. A window at (100,50) of 300 by 200 thus gets the client rectangle (100,50)-(400,250),
    // overwriting the frame the default procedure took off.
    params->rgrc[0] = position ? RECT{position->x, position->y, position->x + position->cx,
                                      position->y + position->cy}
                               : proposed;
    return result;
  }
  auto* rect = reinterpret_cast<RECT*>(lParam);
  const RECT proposed = *rect;
  const LRESULT result = CWnd::WindowProc(WM_NCCALCSIZE, wParam, lParam);
  *rect = proposed;
  return result;
}

LRESULT CDlgPopup::OnClose(WPARAM wParam, LPARAM lParam) {
  // Several closes may be under way (a posted one, a deactivation): the owner hears of one.
  if (!m_closeNotified) {
    // Set before the owner is told, so a second close arriving during that call does not notify
    // again. OnTimer also stops animating from here on.
    m_closeNotified = TRUE;
    m_initialised = FALSE;
    SendMessageToParent(m_message, 1, 0);
  }
  // The owner may have destroyed the popup while it was told.
  if (!m_hWnd) return 0;
  return CWnd::WindowProc(WM_CLOSE, wParam, lParam);  // destroys the window
}

void CDlgPopup::OnNcActivate(BOOL active) {
  // With autoclose, losing the activation closes the popup. The close is only posted, so the
  // message in progress can finish first.
  if (!active && m_autoClose) {
    DoClose();
    return;
  }
  if (!active) m_press.OnDeactivated(m_hWnd);
  if (m_hWnd) Invalidate(TRUE);
}

void CDlgPopup::OnMouseMove(UINT flags, CPoint point, BOOL mayTrack) {
  if (mayTrack) m_press.TrackLeave(m_hWnd, point);
  // The hot control keeps the mouse through a left-button drag, even outside its rectangle, and
  // otherwise as long as it still accepts the point. No other control is looked at meanwhile.
  if (m_press.hot &&
      (m_press.leftPressed || LayerDispatch::TakesMouse(m_press.hot, flags, point))) {
    if (m_press.tracked) m_press.hot->OnMouseMove(flags, point);
    ResetControl();
    return;
  }
  // A press that began on no control must not make the controls it passes over hot.
  if (m_press.leftPressed) return;
  CControlBase* hot = nullptr;
  if (m_press.tracked) {
    m_route.ForEach(
        m_controls, point, point, m_press.hot,
        [flags](CControlBase* control, CPoint seen) { return control->OnMouseMove(flags, seen); },
        [&hot](CControlBase* control, CPoint seen, BOOL) {
          // The last control visited that holds the point and responds wins, since each match
          // replaces the one before. While the pointer is not tracked none is visited and the
          // popup ends up without a hot control.
          if (control->PtInRect(seen) && control->GetResponse()) hot = control;
        });
  }
  m_press.hot = hot;
  if (OnWindowMouseMove(point)) Redraw();
  ResetControl();
}

void CDlgPopup::OnMouseLeave() {
  m_press.tracked = FALSE;
  // During a drag the hot control stays, so that it still gets the button release.
  if (m_press.leftPressed || !m_press.hot) return;
  m_press.ReleaseHot(FALSE);
  ResetControl();
}

void CDlgPopup::OnLButtonDown(UINT flags, CPoint point) {
  // A press anywhere but on the focused control takes the focus away and tells that control so.
  if (m_focusControl && m_focusControl != m_press.hot) SetFocusControl(nullptr);
  BOOL pressed = FALSE;
  if (m_press.hot && !m_press.hot->GetVisible()) {
    m_press.hot = nullptr;
  } else if (LayerDispatch::TakesMouse(m_press.hot, flags, point)) {
    m_press.leftPressed = TRUE;
    // Stored directly, without the SetControlFocus call that SetFocusControl would make.
    m_focusControl = m_press.hot;
    m_press.hot->OnLButtonDown(flags, point);
    pressed = TRUE;
  }
  // Looked at again: the press may have changed what the control accepts.
  if (pressed && !m_press.captured && m_press.hot &&
      m_press.hot->OnCheckMouseResponse(flags, point)) {
    // With the capture the release reaches the popup even when the pointer has left it. This path
    // returns before OnWindowLButtonDown, so that hook does not hear of a press that took the
    // capture.
    SetCapture(m_hWnd);
    m_press.captured = TRUE;
    ResetControl();
    return;
  }
  if (OnWindowLButtonDown(point)) {
    Redraw();
  } else {
    ResetControl();
  }
}

// Unlike the left button, this neither marks a press nor takes the capture, so the window hook is
// asked each time.
void CDlgPopup::OnRButtonDown(UINT flags, CPoint point) {
  if (m_focusControl && m_focusControl != m_press.hot) SetFocusControl(nullptr);
  if (m_press.hot && !m_press.hot->GetVisible()) {
    m_press.hot = nullptr;
  } else if (LayerDispatch::TakesMouse(m_press.hot, flags, point)) {
    m_focusControl = m_press.hot;
    m_press.hot->OnRButtonDown(flags, point);
  }
  if (OnWindowRButtonDown(point)) {
    Redraw();
  } else {
    ResetControl();
  }
}

void CDlgPopup::OnButtonRelease(UINT message, UINT flags, CPoint point) {
  const bool doubleClick = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
  if (message == WM_LBUTTONUP) {
    // Cleared first: releasing the capture reports a capture change straight away.
    const BOOL captured = m_press.captured;
    m_press.captured = FALSE;
    m_press.leftPressed = FALSE;
    if (captured) ReleaseCapture();
  }
  CControlBase* hot = m_press.hot;
  if (hot && (!hot->GetVisible() || (doubleClick && !hot->GetResponse()))) {
    m_press.hot = nullptr;
  } else if (hot) {
    // Noted before the handler runs, which may move or resize the control; the test below is about
    // where it was when the button event came.
    const CRect before = hot->GetRect();
    switch (message) {
      case WM_LBUTTONUP:
        hot->OnLButtonUp(flags, point);
        break;
      case WM_LBUTTONDBLCLK:
        hot->OnLButtonDblClk(flags, point);
        break;
      case WM_RBUTTONUP:
        hot->OnRButtonUp(flags, point);
        break;
      default:
        hot->OnRButtonDblClk(flags, point);
        break;
    }
    // Only cleared while it is still the same control, since the handler may have led to another
    // one becoming hot.
    if (m_press.hot == hot && !before.PtInRect(point)) m_press.hot = nullptr;
  }
  BOOL redraw = FALSE;
  // The window hook is asked even when a control has handled the event.
  switch (message) {
    case WM_LBUTTONUP:
      redraw = OnWindowLButtonUp(point);
      break;
    case WM_LBUTTONDBLCLK:
      redraw = OnWindowLButtonDblClk(point);
      break;
    case WM_RBUTTONUP:
      redraw = OnWindowRButtonUp(point);
      break;
    default:
      redraw = OnWindowRButtonDblClk(point);
      break;
  }
  if (redraw) Redraw();
  ResetControl();
}

BOOL CDlgPopup::OnKey(BOOL down, WPARAM wParam, LPARAM lParam) {
  const UINT key = static_cast<UINT>(wParam);
  const UINT repeat = LOWORD(lParam);
  const UINT flags = HIWORD(lParam);
  // The controls read the third value as the held modifiers, as they get it from the dialog.
  if (LayerDispatch::RouteKey(m_press.hot, {&m_controls}, down, key, repeat,
                              LayerDispatch::ModifierValue())) {
    return TRUE;
  }
  // The hooks get the raw high word of lParam here, not the modifier value the controls receive.
  return down ? OnWindowKeyDown(key, repeat, flags) : OnWindowKeyUp(key, repeat, flags);
}

void CDlgPopup::PaintInto(HDC target, BOOL layered) {
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  // Render calls back into DrawPart for what is out of date and returns the surface's DC. On null
  // there is nothing to show and the window keeps its last picture.
  const HDC memory =
      m_paint.Render(target, CSize(client.Width(), client.Height()),
                     [this, &client](CDC& dc, const CRect& rect) { DrawPart(dc, client, rect); });
  if (!memory) return;
  if (!layered) {
    BitBlt(target, 0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
    return;
  }
  POINT screen = {client.left, client.top};
  ClientToScreen(&screen);
  // UpdateLayeredWindow works only on a window with this style, and OnCreate sets the extended
  // style without it.
  ModifyStyleEx(0, WS_EX_LAYERED);
  SIZE size = {client.Width(), client.Height()};
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(m_translucent), AC_SRC_ALPHA};
  ::UpdateLayeredWindow(m_hWnd, target, &screen, &size, memory, &source, 0, &blend,
                        LayerFlags(m_bkAlpha, m_bkImage != nullptr));
}

void CDlgPopup::DrawPart(CDC& dc, const CRect& client, const CRect& part) {
  SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
  // The window's own drawing covers the whole client; the surface is clipped to the part.
  DrawBackground(dc.GetSafeHdc(), client);
  DrawWindowContent(dc, client);
  DrawWindowOverlay(dc, client);
  // What is drawn later lies on top: areas cover the window's own drawing, controls cover the
  // areas, and within a list a later entry covers an earlier one.
  for (CControlBase* area : m_areas) area->Draw(dc, part);
  for (CControlBase* control : m_controls) control->Draw(dc, part);
}

void CDlgPopup::DrawBackground(HDC dc, const CRect& client) {
  if (!m_bkImage) {
    FillColor(dc, client, kBorderColor);
    CRect body = client;
    // The border is what the smaller body rectangle leaves uncovered: in a client area of 200 by
    // 100 the body is 198 by 98, with one pixel of border on each side.
    body.DeflateRect(1, 1);
    FillColor(dc, body, kBodyColor);
    return;
  }
  Gdiplus::Graphics graphics(dc);
  const int width = m_bkSize.cx;
  const int height = m_bkSize.cy;
  switch (m_bkMode) {
    case 1:
      DrawImageFrame(&graphics, m_bkImage.get(), client, 0, 0, width, height, m_frameSize);
      break;
    case 2:
      DrawImageFrameMid(&graphics, m_bkImage.get(), client, 0, 0, width, height, m_widthLT,
                        m_heightLT, m_widthRB, m_heightRB);
      break;
    default:
      // Drawn unscaled from the top left corner, which fills the window when OnCreate has given it
      // the picture's size.
      graphics.DrawImage(m_bkImage.get(), Gdiplus::Rect(0, 0, width, height), 0, 0, width, height,
                         Gdiplus::UnitPixel);
      break;
  }
}
