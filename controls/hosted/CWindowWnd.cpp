/*
 * Ties a C++ object to a native window through two static window procedures. Create registers the
 * class and passes the object as creation parameter; at WM_NCCREATE Dispatch attaches the two, and
 * Route then hands messages to HandleMessage, whose unanswered ones go to m_oldWndProc. Subclass
 * reaches the same path by swapping the procedure of a living window. The end of the window,
 * Unsubclass and the destructor all untie the pair through Detach, which needs m_hWnd still set.
 */
#include "controls/hosted/CWindowWnd.h"

#include "core/TavSystem.h"

namespace {

const wchar_t kObjectProperty[] = L"WndX";

// The module that owns the classes and windows: the system's instance when it has one, so
// that classes of the program's own module are found for superclasses.
HINSTANCE ModuleInstance() {
  HINSTANCE instance =
      TavSystem::HasInstance() ? TavSystem::Instance()->GetInstanceHandle() : nullptr;
  return instance ? instance : ::GetModuleHandleW(nullptr);
}

BOOL RegisteredOrExisting(ATOM atom, LPCWSTR className) {
  // A class left by an earlier Create counts as success, so many objects can share one class name.
  if (atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return TRUE;
  TavSystem::LogEvent(4, L"Window class %s cannot be registered (error %u)", className,
                      ::GetLastError());
  return FALSE;
}

}  // namespace

CWindowWnd::~CWindowWnd() {
  // Messages that arrive later find no object and get default processing, or go to the window's
  // own procedure if it was subclassed.
  if (m_hWnd && ::IsWindow(m_hWnd)) Detach();
}

LPCWSTR CWindowWnd::GetWindowClassName() const {
  return nullptr;
}

LPCWSTR CWindowWnd::GetSuperClassName() const {
  return nullptr;
}

UINT CWindowWnd::GetClassStyle() const {
  return 0;
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Starts TRUE, so a slot override that never touches it answers the message; one that wants the
  // default processing as well must set it to FALSE.
  BOOL handled = TRUE;
  LRESULT result = 0;
  switch (message) {
    case WM_MOUSEACTIVATE:
      result = OnMouseActivate(message, wParam, lParam, handled);
      break;
    case WM_SETFOCUS:
      result = OnSetFocus(message, wParam, lParam, handled);
      break;
    case WM_KILLFOCUS:
      result = OnKillFocus(message, wParam, lParam, handled);
      break;
    case WM_ERASEBKGND:
      result = OnEraseBkgnd(message, wParam, lParam, handled);
      break;
    case WM_PAINT:
      result = OnPaint(message, wParam, lParam, handled);
      break;
    default:
      handled = FALSE;
      break;
  }
  if (handled) return result;
  // CallWindowProcW is needed instead of a direct call because the value kept from
  // SetWindowLongPtrW may be a handle that only this function understands.
  return ::CallWindowProcW(m_oldWndProc, m_hWnd, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CWindowWnd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT CWindowWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT CWindowWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT CWindowWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT CWindowWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

HWND CWindowWnd::Create(HWND parent, LPCWSTR windowName, DWORD style, DWORD exStyle, int x, int y,
                        int width, int height, HMENU menu) {
  if (m_hWnd) return nullptr;
  const LPCWSTR className = GetWindowClassName();
  if (!className || !*className) {
    TavSystem::LogEvent(4, L"A native window cannot be made without a class name");
    return nullptr;
  }
  // Runs on every Create, not just the first: RegisterSuperclass also fills m_oldWndProc, which
  // each object needs even when the class already exists.
  const BOOL registered = GetSuperClassName() ? RegisterSuperclass() : RegisterOwnClass();
  if (!registered) return nullptr;
  // m_hWnd is not set from the result; Attach sets it during WM_NCCREATE, so message handlers can
  // use it before this call returns.
  return ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                           ModuleInstance(), this);
}

HWND CWindowWnd::Create(HWND parent, LPCWSTR windowName, DWORD style, DWORD exStyle,
                        const RECT& rect, HMENU menu) {
  return Create(parent, windowName, style, exStyle, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, menu);
}

BOOL CWindowWnd::RegisterOwnClass() {
  WNDCLASSW wc = {};
  wc.style = GetClassStyle();
  wc.lpfnWndProc = &CWindowWnd::UserDataProc;
  wc.hInstance = ModuleInstance();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = GetWindowClassName();
  return RegisteredOrExisting(::RegisterClassW(&wc), wc.lpszClassName);
}

BOOL CWindowWnd::RegisterSuperclass() {
  const LPCWSTR original = GetSuperClassName();
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // System classes first, then the program's own.
  if (!::GetClassInfoExW(nullptr, original, &wc) &&
      !::GetClassInfoExW(ModuleInstance(), original, &wc)) {
    TavSystem::LogEvent(4, L"Window class %s to copy does not exist", original);
    return FALSE;
  }
  // Taken before the field is overwritten: messages nobody answers must still reach the original
  // class's procedure, or the copied control would lose its behaviour.
  m_oldWndProc = wc.lpfnWndProc;
  wc.lpfnWndProc = &CWindowWnd::PropertyProc;
  wc.hInstance = ModuleInstance();
  wc.lpszClassName = GetWindowClassName();
  return RegisteredOrExisting(::RegisterClassExW(&wc), wc.lpszClassName);
}

BOOL CWindowWnd::ResizeClient(int width, int height) {
  RECT rect = {};
  if (!m_hWnd || !::GetClientRect(m_hWnd, &rect)) return FALSE;
  if (width != -1) rect.right = width;
  if (height != -1) rect.bottom = height;
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
  // For a child window GetMenu gives no menu handle to rely on, so the style is tested first.
  const BOOL hasMenu = !(style & WS_CHILD) && ::GetMenu(m_hWnd) != nullptr;
  // The rectangle grows outward by the frame: a 300 x 200 client with 8-pixel borders and 31
  // pixels on top becomes (-8, -31, 308, 208), so the window is made 316 x 239.
  if (!::AdjustWindowRectEx(&rect, style, hasMenu, exStyle)) return FALSE;
  return ::SetWindowPos(m_hWnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                        SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

BOOL CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

void CWindowWnd::CenterWindow() {
  if (!m_hWnd) return;
  RECT window = {};
  ::GetWindowRect(m_hWnd, &window);
  RECT area = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT center = area;
  const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  if (owner) ::GetWindowRect(owner, &center);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // With a centre area from 1800 to 2000 and a width of 400, x is 1700; if the work area ends at
  // 1920, the check below moves it back to 1520.
  int x = (center.left + center.right - width) / 2;
  int y = (center.top + center.bottom - height) / 2;
  if (x + width > area.right) x = area.right - width;
  if (y + height > area.bottom) y = area.bottom - height;
  // Left and top are checked last, so a window larger than the work area keeps its top left corner
  // in view.
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::Close() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CWindowWnd::DestroyWindow() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void CWindowWnd::ShowWindow(BOOL show, BOOL takeFocus) {
  if (!m_hWnd) return;
  ::ShowWindow(m_hWnd, !show ? SW_HIDE : takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
}

UINT CWindowWnd::ShowModal() {
  if (!m_hWnd) return 0;
  // Kept in a local because Route clears m_hWnd at WM_NCDESTROY and OnFinalMessage may delete the
  // object; the rest of this method touches no member.
  const HWND window = m_hWnd;
  const HWND owner = ::GetWindow(window, GW_OWNER);
  ::ShowWindow(window, SW_SHOWNORMAL);
  if (owner) ::EnableWindow(owner, FALSE);
  MSG msg = {};
  BOOL quit = FALSE;
  while (::IsWindow(window)) {
    // Zero means WM_QUIT and -1 an error; either ends the loop, but only WM_QUIT is passed on.
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      quit = got == 0;
      break;
    }
    // The owner must be usable again before the window goes, or the activation would pass
    // to another program's window.
    if (msg.hwnd == window && msg.message == WM_CLOSE && owner) {
      ::EnableWindow(owner, TRUE);
      ::SetFocus(owner);
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (owner) {
    ::EnableWindow(owner, TRUE);
    ::SetFocus(owner);
  }
  // The loop took the message out of the queue, and the thread's outer loop needs it to end as
  // well.
  if (quit) ::PostQuitMessage(static_cast<int>(msg.wParam));
  // This is the wParam of the last message the loop took, so it is an exit code only when WM_QUIT
  // ended the loop.
  return static_cast<UINT>(msg.wParam);
}

HWND CWindowWnd::Subclass(HWND hWnd) {
  if (m_hWnd || !::IsWindow(hWnd)) return nullptr;
  auto previous = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PropertyProc)));
  if (!previous) return nullptr;
  // Stored before Attach, since from then on messages are routed to the object and need the
  // previous procedure for their default processing.
  m_oldWndProc = previous;
  m_subclassed = TRUE;
  Attach(hWnd, TRUE);
  return hWnd;
}

void CWindowWnd::Unsubclass() {
  if (!m_subclassed || !m_hWnd || !::IsWindow(m_hWnd)) return;
  // Detach works on m_hWnd, so the handle is cleared afterwards; the window lives on and the
  // object can take another.
  Detach();
  m_hWnd = nullptr;
}

void CWindowWnd::SetIcon(UINT resourceId) {
  if (!m_hWnd) return;
  const HINSTANCE instance = ModuleInstance();
  const struct {
    WPARAM which;
    int width;
    int height;
  } kSizes[] = {{ICON_BIG, ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)},
                {ICON_SMALL, ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON)}};
  for (const auto& size : kSizes) {
    // Shared: the system frees the icon with the module.
    HANDLE icon = ::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size.width,
                               size.height, LR_DEFAULTCOLOR | LR_SHARED);
    if (icon) ::SendMessageW(m_hWnd, WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon));
  }
}

void CWindowWnd::Attach(HWND hWnd, BOOL asProperty) {
  m_hWnd = hWnd;
  m_asProperty = asProperty;
  if (asProperty) {
    ::SetPropW(hWnd, kObjectProperty, this);
  } else {
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

void CWindowWnd::Detach() {
  if (m_asProperty) {
    ::RemovePropW(m_hWnd, kObjectProperty);
  } else {
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
  }
  if (m_subclassed) {
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldWndProc));
    m_oldWndProc = ::DefWindowProcW;
    m_subclassed = FALSE;
  }
}

LRESULT CALLBACK CWindowWnd::UserDataProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* object = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  return Dispatch(object, FALSE, hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::PropertyProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* object = static_cast<CWindowWnd*>(::GetPropW(hWnd, kObjectProperty));
  return Dispatch(object, TRUE, hWnd, message, wParam, lParam);
}

LRESULT CWindowWnd::Dispatch(CWindowWnd* object, BOOL asProperty, HWND hWnd, UINT message,
                             WPARAM wParam, LPARAM lParam) {
  // The first messages of a window, such as WM_GETMINMAXINFO, can come before WM_NCCREATE and find
  // no object. The creation parameter is read as a CWindowWnd, so windows of these classes must be
  // made through Create.
  if (!object && message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    object = create ? static_cast<CWindowWnd*>(create->lpCreateParams) : nullptr;
    if (object) object->Attach(hWnd, asProperty);
  }
  if (!object) return ::DefWindowProcW(hWnd, message, wParam, lParam);
  return Route(object, hWnd, message, wParam, lParam);
}

LRESULT CWindowWnd::Route(CWindowWnd* object, HWND hWnd, UINT message, WPARAM wParam,
                          LPARAM lParam) {
  // WM_NCDESTROY bypasses HandleMessage, so an override of that method does not see it from here;
  // cleanup belongs in OnFinalMessage.
  if (message != WM_NCDESTROY) return object->HandleMessage(message, wParam, lParam);
  // Called before Detach, which sets m_oldWndProc of a subclassed window back to the system's
  // procedure.
  const LRESULT result = ::CallWindowProcW(object->m_oldWndProc, hWnd, message, wParam, lParam);
  object->Detach();
  object->m_hWnd = nullptr;
  // Last: the object may delete itself here.
  object->OnFinalMessage(hWnd);
  return result;
}
