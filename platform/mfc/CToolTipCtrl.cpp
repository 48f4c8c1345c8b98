/*
 * Wraps the common controls tooltip window. Create must succeed first: without a window the other
 * methods send nothing and return a neutral value. A tool is known by its window handle and id
 * together, which ToolOf fills in, so DelTool needs the pair given to AddTool. The owner then has
 * to pass its mouse messages to RelayEvent for tips to appear.
 */
#include "platform/mfc/CToolTipCtrl.h"

#include <commctrl.h>

namespace {

// The smallest record every version of the common controls takes.
TOOLINFOW ToolOf(CWnd* window, UINT_PTR id) {
  // Zeroing the record leaves the flags and the rectangle at 0 unless the caller sets them.
  TOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = window ? window->GetSafeHwnd() : nullptr;
  tool.uId = id;
  return tool;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  // Runs once, at the first Create, and the result is kept: after a failure later calls fail as
  // well.
  static const BOOL registered = [] {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&controls);
  }();
  if (!registered) return FALSE;
  // A second Create replaces the existing window, so tools added to the old one must be added
  // again.
  if (m_hWnd) DestroyWindow();
  HWND owner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
  HWND window = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return FALSE;
  // Taking its messages lets the object forget the window when the owner's end destroys it.
  if (!SubclassWindow(window)) {
    ::DestroyWindow(window);
    return FALSE;
  }
  return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  if (!m_hWnd || !pWnd) return FALSE;
  TOOLINFOW tool = ToolOf(pWnd, nIDTool);
  // No TTF_SUBCLASS: the owner relays its mouse messages (RelayEvent), so none arrive twice.
  tool.lpszText = const_cast<LPWSTR>(lpszText ? lpszText : L"");
  if (lpRectTool) tool.rect = *lpRectTool;
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  if (!m_hWnd || !pWnd) return;
  TOOLINFOW tool = ToolOf(pWnd, nIDTool);
  SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CToolTipCtrl::Activate(BOOL bActivate) {
  if (m_hWnd) SendMessage(TTM_ACTIVATE, bActivate, 0);
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth) {
  // -1 is also the control's own value for no width limit; otherwise the previous maximum is
  // returned.
  if (!m_hWnd) return -1;
  return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth));
}

int CToolTipCtrl::GetToolCount() const {
  if (!m_hWnd) return 0;
  return static_cast<int>(::SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0));
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg) {
  if (m_hWnd && lpMsg) SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg));
}
