#include "platform/mfc/CWnd.h"

#include <cstring>
#include <cwchar>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/mfc/CDC.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CWinApp.h"

namespace {

// The objects of the windows (not owned). Never destroyed: window objects of static storage
// may end after every other static and thread-local object, and still leave the map.
class HandleMap {
 public:
  static HandleMap& Get() {
    static HandleMap* map = new HandleMap;
    return *map;
  }
  CWnd* Find(HWND hWnd) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_objects.find(hWnd);
    return found == m_objects.end() ? nullptr : found->second;
  }
  bool Add(HWND hWnd, CWnd* wnd) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_objects.emplace(hWnd, wnd).second;
  }
  void Remove(HWND hWnd, CWnd* wnd) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_objects.find(hWnd);
    if (found != m_objects.end() && found->second == wnd) m_objects.erase(found);
  }
  int Count() {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_objects.size());
  }

 private:
  std::mutex m_lock;
  std::unordered_map<HWND, CWnd*> m_objects;
};

// The object whose window the calling thread is creating, until the window exists.
thread_local CWnd* t_creatingWnd = nullptr;  // not owned

// The original procedure of a window we route, kept with the window too: a window whose
// object let it go while another procedure was chained in front of ours still reaches it.
const wchar_t kSuperProcProperty[] = L"TavCWndSuperProc";

// The system's input-method windows are made on the fly by the first window of a thread and
// are nobody's object.
bool IsImeWindow(HWND hWnd) {
  wchar_t className[8] = {};
  return GetClassNameW(hWnd, className, 8) > 0 && lstrcmpiW(className, L"IME") == 0;
}

// Installed for one create call. Creations may nest (a window created while another one
// initialises): each has its own hook, and the newest hook sees the window first.
class CreationHook {
 public:
  CreationHook(CWnd* wnd, HOOKPROC proc) : m_previous(t_creatingWnd) {
    t_creatingWnd = wnd;
    m_hook = SetWindowsHookExW(WH_CBT, proc, nullptr, GetCurrentThreadId());
  }
  ~CreationHook() {
    if (m_hook) UnhookWindowsHookEx(m_hook);
    t_creatingWnd = m_previous;
  }
  CreationHook(const CreationHook&) = delete;
  CreationHook& operator=(const CreationHook&) = delete;

 private:
  CWnd* m_previous;  // not owned
  HHOOK m_hook = nullptr;
};

// The message goes to the objects of its window and of every window above it (parents, then
// owners), nearest first, until one consumes it.
BOOL PreTranslateTree(MSG* msg) {
  for (HWND hWnd = msg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

BOOL ModifyWindowLong(HWND hWnd, int index, DWORD remove, DWORD add, UINT flags) {
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hWnd, index));
  const DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLongW(hWnd, index, static_cast<LONG>(changed));
  if (flags) {
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  }
  return TRUE;
}

// The colour questions a control asks its parent, CTLCOLOR_MSGBOX to CTLCOLOR_STATIC in order.
bool IsColorMessage(UINT message) {
  return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// A command is a menu or accelerator command (no control) or a button click.
bool IsCommand(WPARAM wParam, LPARAM lParam) {
  return lParam == 0 || HIWORD(wParam) == BN_CLICKED;
}

// The names of the classes AfxRegisterWndClass has registered; never destroyed, so that the
// names handed out stay valid until the process ends.
class RegisteredClasses {
 public:
  static RegisteredClasses& Get() {
    static RegisteredClasses* classes = new RegisteredClasses;
    return *classes;
  }
  LPCWSTR Register(UINT style, HCURSOR cursor, HBRUSH background, HICON icon) {
    HINSTANCE instance = AfxGetInstanceHandle();
    wchar_t name[96] = {};
    _snwprintf(name, 95, L"Afx:%p:%x:%p:%p:%p", static_cast<void*>(instance), style,
               static_cast<void*>(cursor), static_cast<void*>(background),
               static_cast<void*>(icon));
    std::lock_guard<std::mutex> hold(m_lock);
    auto known = m_names.find(name);
    if (known != m_names.end()) return known->c_str();
    WNDCLASSW existing = {};
    if (!::GetClassInfoW(instance, name, &existing)) {
      WNDCLASSW windowClass = {};
      windowClass.style = style;
      windowClass.lpfnWndProc = ::DefWindowProcW;
      windowClass.hInstance = instance;
      windowClass.hCursor = cursor;
      windowClass.hbrBackground = background;
      windowClass.hIcon = icon;
      windowClass.lpszClassName = name;
      if (!::RegisterClassW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
      }
    }
    return m_names.insert(name).first->c_str();
  }

 private:
  std::mutex m_lock;
  std::set<std::wstring> m_names;
};

}  // namespace

LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  return RegisteredClasses::Get().Register(nClassStyle, hCursor, hbrBackground, hIcon);
}

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd() {
  if (!m_hWnd) return;
  if (FromHandlePermanent(m_hWnd) == this) DestroyWindow();
  // Still held when the window would not go (another thread's): at least no stale entry.
  if (m_hWnd) Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  return hWnd ? HandleMap::Get().Find(hWnd) : nullptr;
}

int CWnd::GetPermanentHandleCount() {
  return HandleMap::Get().Count();
}

BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd || !HandleMap::Get().Add(hWndNew, this)) return FALSE;
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (!hWnd) return nullptr;
  if (m_pfnSuper) {
    const auto ours = reinterpret_cast<LONG_PTR>(&CWnd::StaticWndProc);
    if (::GetWindowLongPtrW(hWnd, GWLP_WNDPROC) == ours) {
      ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
      ::RemovePropW(hWnd, kSuperProcProperty);
    }
    m_pfnSuper = nullptr;
  }
  HandleMap::Get().Remove(hWnd, this);
  m_hWnd = nullptr;
  return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  RouteMessages();
  return TRUE;
}

void CWnd::RouteMessages() {
  const auto ours = reinterpret_cast<LONG_PTR>(&CWnd::StaticWndProc);
  const LONG_PTR current = ::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC);
  if (current == ours) {  // routed before by an object that has let it go
    m_pfnSuper = reinterpret_cast<WNDPROC>(::GetPropW(m_hWnd, kSuperProcProperty));
    if (!m_pfnSuper) m_pfnSuper = ::DefWindowProcW;
    return;
  }
  m_pfnSuper = reinterpret_cast<WNDPROC>(current);
  ::SetPropW(m_hWnd, kSuperProcProperty, reinterpret_cast<HANDLE>(m_pfnSuper));
  ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, ours);
}

LRESULT CALLBACK CWnd::StaticWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandlePermanent(hWnd);
  if (!wnd) {
    auto super = reinterpret_cast<WNDPROC>(::GetPropW(hWnd, kSuperProcProperty));
    if (message == WM_NCDESTROY) ::RemovePropW(hWnd, kSuperProcProperty);
    return super ? ::CallWindowProcW(super, hWnd, message, wParam, lParam)
                 : ::DefWindowProcW(hWnd, message, wParam, lParam);
  }
  if (wnd->m_preSubclassPending) {
    wnd->m_preSubclassPending = FALSE;
    wnd->PreSubclassWindow();
  }
  // After a handler the object may be gone (a window that deletes its object at the end), so
  // it is touched again only for the very last message.
  const LRESULT result = wnd->WindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) wnd->OnFinalMessage();
  return result;
}

// A child window dies with its parent without anyone calling DestroyWindow on its object, so
// the object lets go of the handle here rather than keep a stale one.
void CWnd::OnFinalMessage() {
  Detach();
  PostNcDestroy();
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  if (m_hWnd || !lpszClassName) return FALSE;
  HWND parent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
  // A popup's menu handle would be taken for a menu: only a child has a control id there.
  HMENU menuOrId =
      (dwStyle & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr;
  HWND hWnd = CreateHooked([&]() {
    return ::CreateWindowExW(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent, menuOrId,
                             AfxGetInstanceHandle(), lpParam);
  });
  return hWnd != nullptr;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && IsCommand(wParam, lParam) && OnCmdMsg(LOWORD(wParam))) return 0;
  if (IsColorMessage(message)) {
    CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    LRESULT result = 0;
    if (child && child != this && child->OnChildNotify(message, wParam, lParam, &result)) {
      return result;
    }
  }
  return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* pResult) {
  if (!IsColorMessage(message) || !pResult) return FALSE;
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0);
  if (!entry || entry->nSig != AfxSig_hDu) return FALSE;
  CDC dc;  // borrowed: the DC belongs to the control that asks
  if (!dc.Attach(reinterpret_cast<HDC>(wParam))) return FALSE;
  AFX_PMSG_CTLCOLOR handler = nullptr;
  std::memcpy(&handler, &entry->pfn, sizeof(handler));
  const HBRUSH brush = (this->*handler)(&dc, message - WM_CTLCOLORMSGBOX);
  dc.Detach();
  if (!brush) return FALSE;
  *pResult = reinterpret_cast<LRESULT>(brush);
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
  return FALSE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

LRESULT CALLBACK CWnd::CreationHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_creatingWnd) {
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    if (!IsImeWindow(hWnd)) {
      CWnd* wnd = t_creatingWnd;
      t_creatingWnd = nullptr;  // windows made during this one's creation are not its
      // The system sets the styles again from the creation parameters after this hook, so
      // PreSubclassWindow runs at the window's first message, where its changes stick.
      if (wnd->Attach(hWnd)) {
        wnd->RouteMessages();
        wnd->m_preSubclassPending = TRUE;
      }
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

HWND CWnd::CreateHooked(const std::function<HWND()>& create) {
  HWND hWnd = nullptr;
  {
    CreationHook hook(this, &CWnd::CreationHookProc);
    hWnd = create();
  }
  // A dialog that destroys itself while it initialises comes back as a handle of no window
  // (its last message has detached the object, so a window that lives costs no extra trip).
  if (hWnd && m_hWnd != hWnd && !::IsWindow(hWnd)) hWnd = nullptr;
  // A window that failed during creation may have gone without its last message.
  if (!hWnd && m_hWnd && !::IsWindow(m_hWnd)) Detach();
  return hWnd;
}

void CWnd::PrepareModalLoop() {
  m_nModalResult = -1;
  m_continueModal = TRUE;
}

int CWnd::RunModalLoop(DWORD dwFlags) {
  HWND hWnd = m_hWnd;
  if (!::IsWindow(hWnd)) return -1;
  m_nModalResult = -1;
  m_continueModal = TRUE;
  m_inModalLoop = TRUE;
  bool showOnIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  MSG msg;
  while (ContinueModal()) {
    if (showOnIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      ShowWindow(SW_SHOWNORMAL);
      UpdateWindow();
      showOnIdle = false;
    }
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      m_nModalResult = -1;
      break;
    }
    if (got == -1) break;
    if (!PreTranslateTree(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (m_hWnd != hWnd) break;  // destroyed: the object let go of the handle
  }
  m_inModalLoop = FALSE;
  m_continueModal = FALSE;
  return m_nModalResult;
}

void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (!m_continueModal) return;
  m_continueModal = FALSE;
  // Wakes a loop that waits for messages when the end comes from outside its own dispatch.
  if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

BOOL CWnd::ContinueModal() {
  return m_continueModal;
}

BOOL CWnd::DestroyWindow() {
  HWND hWnd = m_hWnd;
  if (!hWnd) return FALSE;
  // A window whose messages we route detaches the object itself on its last message, and may
  // delete it then; one that was only attached never tells us.
  const bool routed = m_pfnSuper != nullptr;
  const BOOL destroyed = ::DestroyWindow(hWnd);
  if (destroyed && !routed) Detach();
  return destroyed;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
  return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::IsWindowVisible() const {
  return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const {
  return ::IsIconic(m_hWnd);
}

BOOL CWnd::IsZoomed() const {
  return ::IsZoomed(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  return ::EnableWindow(m_hWnd, bEnable);
}

void CWnd::ShowOwnedPopups(BOOL bShow) {
  ::ShowOwnedPopups(m_hWnd, bShow);
}

void CWnd::UpdateWindow() {
  ::UpdateWindow(m_hWnd);
}

void CWnd::Invalidate(BOOL bErase) {
  ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
  ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  if (!lpRect) return;
  MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
             bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  HWND insertAfter = pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr;
  return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  if (!m_hWnd) return;
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  const CPoint position = GetCenteredPosition(
      CSize(window.right - window.left, window.bottom - window.top), pAlternateOwner);
  ::SetWindowPos(m_hWnd, nullptr, position.x, position.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CPoint CWnd::GetCenteredPosition(CSize size, CWnd* pAlternateOwner) const {
  if (!m_hWnd) return CPoint(0, 0);
  const bool child = (GetStyle() & WS_CHILD) != 0;
  HWND centerOn = pAlternateOwner ? pAlternateOwner->m_hWnd
                                  : (child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT area = monitor.rcWork;  // screen coordinates throughout, converted for a child at the end
  if (child && ::GetParent(m_hWnd)) {
    HWND parent = ::GetParent(m_hWnd);
    ::GetClientRect(parent, &area);
    ::MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&area), 2);
  }
  RECT target = area;
  if (centerOn && ::IsWindowVisible(centerOn) && !::IsIconic(centerOn)) {
    ::GetWindowRect(centerOn, &target);
  }
  const int width = size.cx;
  const int height = size.cy;
  int x = (target.left + target.right) / 2 - width / 2;
  int y = (target.top + target.bottom) / 2 - height / 2;
  if (!child) {  // a popup stays on the work area when it fits there
    if (x + width > area.right) x = area.right - width;
    if (x < area.left) x = area.left;
    if (y + height > area.bottom) y = area.bottom - height;
    if (y < area.top) y = area.top;
  }
  POINT position = {x, y};
  if (child && ::GetParent(m_hWnd)) ::ScreenToClient(::GetParent(m_hWnd), &position);
  return CPoint(position.x, position.y);
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
  ::GetWindowRect(m_hWnd, lpRect);
}

void CWnd::GetClientRect(LPRECT lpRect) const {
  ::GetClientRect(m_hWnd, lpRect);
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
  ::ClientToScreen(m_hWnd, lpPoint);
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(lpRect), 2);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
  ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(lpRect), 2);
}

int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) {
  return ::SetWindowRgn(m_hWnd, hRgn, bRedraw);
}

BOOL CWnd::SetForegroundWindow() {
  return ::SetForegroundWindow(m_hWnd);
}

void CWnd::BringWindowToTop() {
  ::BringWindowToTop(m_hWnd);
}

CWnd* CWnd::SetFocus() {
  return FromHandlePermanent(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetParent() const {
  return FromHandlePermanent(::GetParent(m_hWnd));
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(LPCWSTR lpszString) {
  ::SetWindowTextW(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const {
  return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  LPWSTR buffer = rString.GetBuffer(length + 1);
  const int copied = ::GetWindowTextW(m_hWnd, buffer, length + 1);
  rString.ReleaseBuffer(copied > 0 ? copied : 0);
}

int CWnd::GetWindowTextLength() const {
  return ::GetWindowTextLengthW(m_hWnd);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  const HFONT font = pFont ? static_cast<HFONT>(pFont->GetSafeHandle()) : nullptr;
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(bRedraw, 0));
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
  ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow);
}

DWORD CWnd::GetStyle() const {
  return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const {
  return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyWindowLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyWindowLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
  ::DragAcceptFiles(m_hWnd, bAccept);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  return ::KillTimer(m_hWnd, nIDEvent);
}
