#include "controls/hosted/CTavWkeView.h"

#include <imm.h>
#include <shlwapi.h>

#include <algorithm>

#include "controls/hosted/AddressTarget.h"
#include "controls/hosted/CWkeEngine.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

namespace {

const wchar_t kViewClass[] = L"class::wkeWebView";
const WORD kChineseLayout = 0x0804;
const UINT kMouseFlagBits = MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON;

// The signed client or screen point of a mouse message.
int PointX(LPARAM lParam) {
  return static_cast<short>(LOWORD(lParam));
}

int PointY(LPARAM lParam) {
  return static_cast<short>(HIWORD(lParam));
}

HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

HINSTANCE FrameworkInstance() {
  TavSystem* system = TavSystem::Instance();
  return system ? system->GetInstanceHandle() : ::GetModuleHandleW(nullptr);
}

// The entries of a changed area that lie on the control, in the dialog's coordinates; empty
// for an area off it. Taken in 64 bits: the engine's numbers are not the dialog's to trust.
CRect AreaOnControl(const CRect& control, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return CRect(0, 0, 0, 0);
  auto clamp = [](long long value, LONG low, LONG high) {
    return static_cast<LONG>(std::min<long long>(std::max<long long>(value, low), high));
  };
  const long long left = static_cast<long long>(control.left) + x;
  const long long top = static_cast<long long>(control.top) + y;
  CRect area(clamp(left, control.left, control.right), clamp(top, control.top, control.bottom),
             clamp(left + width, control.left, control.right),
             clamp(top + height, control.top, control.bottom));
  return area.IsRectEmpty() ? CRect(0, 0, 0, 0) : area;
}

}  // namespace

CTavWkeView::CTavWkeView(HWND hWnd, CTavObject* parent) : CControlBase(hWnd, parent) {
  m_tabStop = TRUE;
  LiveViews().push_back(this);
  CWkeEngine::InitOnce();
}

CTavWkeView::~CTavWkeView() {
  if (IsFocusControl()) {
    // Quietly: the control is half gone, no notification may reach it.
    GetParentDialog(FALSE)->StoreFocusControl(nullptr);
  }
  m_windowGoing = true;
  DestroyViewWindow();
  ReleaseView();
  std::vector<CTavWkeView*>& views = LiveViews();
  auto found = std::find(views.begin(), views.end(), this);
  if (found != views.end()) views.erase(found);
}

std::vector<CTavWkeView*>& CTavWkeView::LiveViews() {
  static std::vector<CTavWkeView*> views;  // not owned; UI thread only
  return views;
}

CTavWkeView* CTavWkeView::FindByClientHandler(const wkeClientHandler* handler) {
  if (!handler) return nullptr;
  for (CTavWkeView* view : LiveViews()) {
    if (&view->m_clientHandler == handler) return view;
  }
  return nullptr;
}

void CTavWkeView::ReleaseView() {
  if (!m_view) return;
  wkeWebView* view = m_view;
  m_view = nullptr;
  // The engine is told first that nobody listens any more, then the view ends.
  view->setClientHandler(nullptr);
  view->setBufHandler(nullptr);
  view->destroy();
}

HRESULT CTavWkeView::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBase::SetAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  if (name == L"html") {
    CString text = value;
    ReplaceStringKeys(text);
    m_html = text;
    return 1;
  }
  if (name == L"transparent") {
    m_transparent = ::StrToIntW(value.GetString()) > 0 || value == L"true";
    return 0;
  }
  if (name != L"url" && name != L"delaycreate") return E_FAIL;
  if (value.IsEmpty()) return E_FAIL;
  if (name == L"url") {
    m_url = value;
    Navigate(m_url);
  } else {
    const bool delay = value == L"true";
    const bool released = m_delayCreate && !delay;
    m_delayCreate = delay;
    if (released) CreateView();
  }
  return LoadingResult(loading);
}

bool CTavWkeView::CreateView() {
  if (m_creating || m_created) return false;
  // The window is a child of the dialog's: without one there is nothing to hold it yet, and
  // the next placing tries again.
  if (!m_hWnd || !::IsWindow(m_hWnd)) return false;
  m_creating = true;
  m_clientHandler.onTitleChanged = &CTavWkeView::OnTitleChanged;
  m_clientHandler.onURLChanged = &CTavWkeView::OnURLChanged;
  m_view = CWkeEngine::CreateWebView();
  if (!m_view) {
    TavSystem::LogEvent(4, L"Control %s: the web engine makes no view; no page is shown", m_name);
    m_created = true;
    m_creating = false;
    return true;
  }
  m_view->setTransparent(m_transparent);
  m_view->setClientHandler(&m_clientHandler);
  m_view->setBufHandler(this);
  // Issued before the window exists: the view lays the page out, nothing is painted yet.
  if (!m_url.IsEmpty()) {
    Navigate(m_url);
  } else if (!m_html.IsEmpty()) {
    LoadHTML(m_html);
  }
  RegisterViewClass();
  HWND window = ::CreateWindowExW(0, kViewClass, nullptr,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                  0, 0, m_hWnd, nullptr, FrameworkInstance(), this);
  if (window && ::IsWindow(window)) {
    DestroyViewWindow();
    m_hOwnWnd = window;
    m_renderer.Init(window);
    if (!IsControlVisible()) ::ShowWindow(window, SW_HIDE);
  } else {
    TavSystem::LogEvent(4, L"Control %s: the web view's window cannot be made (error %u)", m_name,
                        ::GetLastError());
  }
  m_created = true;
  m_creating = false;
  return true;
}

BOOL CTavWkeView::RegisterViewClass() {
  WNDCLASSW windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &CTavWkeView::WkeViewWndProc;
  windowClass.hInstance = FrameworkInstance();
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kViewClass;
  return ::RegisterClassW(&windowClass) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void CTavWkeView::DestroyViewWindow() {
  if (!m_windowGoing && IsFocusControl()) SetDialogFocus(FALSE);
  HWND window = m_hOwnWnd;
  m_hOwnWnd = nullptr;
  m_renderer.Release();
  if (window && ::IsWindow(window)) {
    // Its last messages find no control.
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::DestroyWindow(window);
  }
}

void CTavWkeView::SetDialogFocus(BOOL focus) {
  CDlgBase* dialog = GetParentDialog(FALSE);
  if (!dialog) return;
  dialog->SetFocusControl(focus ? this : nullptr);
}

void CTavWkeView::OnWindowGone() {
  m_windowGoing = true;
  if (IsFocusControl()) SetDialogFocus(FALSE);
  m_hOwnWnd = nullptr;
  m_renderer.Release();
  m_windowGoing = false;
}

CTavWkeView::Target CTavWkeView::NavigationTarget(const CString& address,
                                                  const CString& programFolder) {
  return ResolveAddressTarget(address, programFolder);
}

void CTavWkeView::Navigate(CString address) {
  if (!m_view) return;
  const Target target = NavigationTarget(address, TavSystem::GetExePath());
  if (target.isFile) {
    m_view->loadFile(target.text.GetString());
  } else {
    m_view->loadURL(target.text.GetString());
  }
  Render();
}

void CTavWkeView::LoadHTML(CString html) {
  if (!m_view) return;
  m_view->loadHTML(html.GetString());
  Render();
}

void CTavWkeView::LoadFile(CString path) {
  if (!m_view) return;
  m_view->loadFile(path.GetString());
  Render();
}

void CTavWkeView::ViewAction() {
  if (!m_view) return;
  m_view->scrollToTop();
  Render();
}

bool CTavWkeView::CanGoBack() {
  return m_view && m_view->canGoBack();
}

bool CTavWkeView::GoBack() {
  if (!m_view || !m_view->goBack()) return false;
  // The page gone back to loads again, and only the ticks that Render wakes take it over.
  Render();
  return true;
}

bool CTavWkeView::CanGoForward() {
  return m_view && m_view->canGoForward();
}

bool CTavWkeView::GoForward() {
  if (!m_view || !m_view->goForward()) return false;
  Render();
  return true;
}

void CTavWkeView::DrawControl(CDC&, CRect rcUpdate) {
  CRect overlap;
  if (!m_view || !m_hOwnWnd || !overlap.IntersectRect(&rcUpdate, &m_rect)) return;
  m_view->setDirty(true);
  Render();
}

void CTavWkeView::SetControlRect(CRect rect) {
  CControlBase::SetControlRect(rect);
  if (!m_created) CreateView();
  if (m_hOwnWnd && ::IsWindow(m_hOwnWnd)) {
    ::MoveWindow(m_hOwnWnd, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
  }
}

void CTavWkeView::SetControlWndVisible(BOOL visible) {
  if (!m_hOwnWnd) return;
  ::ShowWindow(m_hOwnWnd, visible ? SW_SHOW : SW_HIDE);
}

void CTavWkeView::SetControlVisible(BOOL visible) {
  CControlBase::SetControlVisible(visible);
  SetControlWndVisible(IsControlVisible());
}

BOOL CTavWkeView::SetControlFocus(BOOL focus) {
  BOOL result = CControlBase::SetControlFocus(focus);
  if (m_windowGoing || !m_hOwnWnd || IsDetached()) return result;
  const HWND focused = ::GetFocus();
  if (focus && focused != m_hOwnWnd) {
    ::SetFocus(m_hOwnWnd);
  } else if (!focus && focused == m_hOwnWnd && m_hWnd && ::IsWindow(m_hWnd)) {
    // Keys typed after the dialog moved its focus elsewhere are not the page's. The platform
    // dialog may hand its focus straight back to the child it remembers; that return is not
    // the user's, and does not take the dialog's focus control.
    m_releasingFocus = true;
    ::SetFocus(m_hWnd);
    m_releasingFocus = false;
  }
  return result;
}

BOOL CTavWkeView::OnControlKeyDown(UINT key, UINT, UINT modifier) {
  if (!m_view || modifier != 0 || (key != VK_RETURN && key != VK_ESCAPE)) return FALSE;
  if (!IsFocusControl()) return FALSE;
  m_view->keyPress(key, 0, false);
  Render();
  return TRUE;
}

BOOL CTavWkeView::OnControlTimer() {
  if (!m_visible || !m_created || !m_hOwnWnd) return FALSE;
  ::SendMessageW(m_hOwnWnd, WM_TIMER, 0, 0);
  // A page announces its own changes; only a load, which ends on another thread, needs the
  // ticks that take its page over.
  return m_view && m_view->isLoading() ? TRUE : FALSE;
}

void CTavWkeView::onBufUpdated(wkeWebView* view, int x, int y, int width, int height) {
  // Announced while the view paints, the area is in the pixels on their way already.
  if (view != m_view || m_painting || !m_hOwnWnd) return;
  CRect area = AreaOnControl(m_rect, x, y, width, height);
  if (area.IsRectEmpty()) return;
  // The window over the control shows the pixels: the dialog clips it out of its own paint,
  // which would never reach them.
  area.OffsetRect(-m_rect.left, -m_rect.top);
  ::InvalidateRect(m_hOwnWnd, &area, FALSE);
}

void CTavWkeView::OnTitleChanged(const wkeClientHandler* handler, wkeString title) {
  CTavWkeView* control = FindByClientHandler(handler);
  if (!control) return;
  control->SendMessage(NOTIFY_WEBVIEW, kTitleChanged,
                       reinterpret_cast<LPARAM>(CWkeEngine::ToString(title)));
}

void CTavWkeView::OnURLChanged(const wkeClientHandler* handler, wkeString url) {
  CTavWkeView* control = FindByClientHandler(handler);
  if (!control) return;
  const wchar_t* text = CWkeEngine::ToString(url);
  control->SetURL(text);
  control->SendMessage(NOTIFY_WEBVIEW, kAddressChanged, reinterpret_cast<LPARAM>(text));
}

LRESULT CALLBACK CTavWkeView::WkeViewWndProc(HWND hWnd, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(create ? create->lpCreateParams : nullptr));
  }
  auto* control = reinterpret_cast<CTavWkeView*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!control) return ::DefWindowProcW(hWnd, message, wParam, lParam);
  if (message == WM_DESTROY) {
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    control->OnWindowGone();
    return 0;
  }
  return control->HandleWindowMessage(hWnd, message, wParam, lParam);
}

void CTavWkeView::Render() {
  m_painting = true;
  m_renderer.Render(m_view);
  m_painting = false;
  // Loads start from input as well as from the program (a link followed, a page reloaded).
  if (m_view && m_view->isLoading()) WakeAnimation();
}

UINT CTavWkeView::KeyFlags(LPARAM lParam) {
  const UINT keyState = HIWORD(lParam);
  UINT flags = 0;
  if (keyState & KF_REPEAT) flags |= 0x4000;
  if (keyState & KF_EXTENDED) flags |= 0x100;
  return flags;
}

UINT CTavWkeView::CurrentMouseFlags() {
  struct Bit {
    int key;
    UINT flag;
  };
  static const Bit kBits[] = {{VK_LBUTTON, MK_LBUTTON},
                              {VK_RBUTTON, MK_RBUTTON},
                              {VK_SHIFT, MK_SHIFT},
                              {VK_CONTROL, MK_CONTROL},
                              {VK_MBUTTON, MK_MBUTTON}};
  UINT flags = 0;
  for (const Bit& bit : kBits) {
    if (::GetKeyState(bit.key) < 0) flags |= bit.flag;
  }
  return flags;
}

BOOL CTavWkeView::InputMethodTakes(UINT key) {
  const bool functionKey = key >= VK_F1 && key <= VK_F16;
  if (!functionKey && !(key & 0x80)) return FALSE;
  HKL layout = ::GetKeyboardLayout(0);
  if (LOWORD(reinterpret_cast<ULONG_PTR>(layout)) != kChineseLayout) return FALSE;
  if (!::ImmIsIME(layout)) return FALSE;
  wchar_t description[256] = {};
  return ::ImmGetDescriptionW(layout, description, 255) > 0 && description[0] != 0;
}

LRESULT CTavWkeView::HandleWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_responds || !m_view) return ::DefWindowProcW(hWnd, message, wParam, lParam);
  BOOL handled = TRUE;
  switch (message) {
    case WM_GETDLGCODE:
      // Every key and character is the page's: the platform dialog would otherwise take the
      // arrows to move between its windows and letters as mnemonics.
      return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
      OnPaint(hWnd);
      break;
    case WM_SIZE:
      m_view->resize(LOWORD(lParam), HIWORD(lParam));
      m_renderer.Resize(LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_SETFOCUS:
      m_view->focus();
      Render();
      if (!m_releasingFocus) SetDialogFocus(TRUE);
      break;
    case WM_KILLFOCUS:
      m_view->unfocus();
      Render();
      break;
    case WM_CONTEXTMENU: {
      POINT point = {PointX(lParam), PointY(lParam)};
      if (point.x != -1 && point.y != -1) ::ScreenToClient(hWnd, &point);
      handled = m_view->contextMenuEvent(point.x, point.y, CurrentMouseFlags());
      Render();
      break;
    }
    case WM_KEYDOWN:
      return OnViewKeyDown(static_cast<UINT>(wParam), lParam);
    case WM_KEYUP:
      handled = m_view->keyUp(static_cast<UINT>(wParam), KeyFlags(lParam), false);
      Render();
      break;
    case WM_CHAR:
    case WM_IME_CHAR:
      handled = m_view->keyPress(static_cast<UINT>(wParam), KeyFlags(lParam), false);
      Render();
      break;
    case WM_IME_STARTCOMPOSITION:
      OnStartComposition(hWnd);
      break;
    case WM_COMMAND:
      if (m_hWnd) ::SendMessageW(m_hWnd, WM_COMMAND, wParam, lParam);
      return 0;
    case WM_TIMER:
      Render();
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      ::SetFocus(hWnd);
      ::SetCapture(hWnd);
      return OnMouse(message, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (::GetCapture() == hWnd) ::ReleaseCapture();
      return OnMouse(message, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      return OnMouse(message, wParam, lParam);
    case WM_MOUSEWHEEL: {
      POINT point = {PointX(lParam), PointY(lParam)};
      ::ScreenToClient(hWnd, &point);
      handled = m_view->mouseWheel(point.x, point.y, GET_WHEEL_DELTA_WPARAM(wParam),
                                   GET_KEYSTATE_WPARAM(wParam) & kMouseFlagBits);
      Render();
      break;
    }
    default:
      handled = FALSE;
  }
  return handled ? 0 : ::DefWindowProcW(hWnd, message, wParam, lParam);
}

LRESULT CTavWkeView::OnMouse(UINT message, WPARAM wParam, LPARAM lParam) {
  // The mouse may have gone with a focus change the press brought about.
  if (!m_view || !m_hOwnWnd) return 0;
  const BOOL handled = m_view->mouseEvent(message, PointX(lParam), PointY(lParam),
                                          static_cast<UINT>(wParam) & kMouseFlagBits);
  Render();
  return handled ? 0 : ::DefWindowProcW(m_hOwnWnd, message, wParam, lParam);
}

LRESULT CTavWkeView::OnViewKeyDown(UINT key, LPARAM lParam) {
  if (InputMethodTakes(key) && !IsFocusControl()) return 0;
  // One key-down per key; its characters, if it has any, arrive as the system's WM_CHAR.
  m_view->keyDown(key, KeyFlags(lParam), false);
  Render();
  return 0;
}

void CTavWkeView::OnStartComposition(HWND hWnd) {
  wkeRect caret = {};
  m_view->getCaret(&caret);
  HIMC context = ::ImmGetContext(hWnd);
  if (!context) return;
  CANDIDATEFORM form = {};
  form.dwIndex = 0;
  form.dwStyle = CFS_EXCLUDE;
  form.ptCurrentPos.x = caret.x;
  form.ptCurrentPos.y = caret.y + caret.h;
  form.rcArea = {caret.x, caret.y, caret.x + caret.w, caret.y + caret.h};
  ::ImmSetCandidateWindow(context, &form);
  ::ImmReleaseContext(hWnd, context);
}

void CTavWkeView::OnPaint(HWND hWnd) {
  // The dialog clips its children out of its own paint, so what the view announced and what
  // was uncovered is painted here. A page whose load has finished is taken over first: taken
  // over inside the paint, its announcement would be lost, and only the part of the window
  // that waited for this paint would show it.
  if (m_view) m_view->tick();
  PAINTSTRUCT paint = {};
  HDC dc = ::BeginPaint(hWnd, &paint);
  if (dc) {
    m_painting = true;
    m_renderer.Repaint(m_view, dc);
    m_painting = false;
  }
  ::EndPaint(hWnd, &paint);
}
