/*
 * Registers one window class for the process, creates a popup from it and hands that window's
 * mouse moves to its owner. The window starts on DefWindowProcW and gets WindowProc only after its
 * user data holds the object, so creation messages never reach the callback.
 */
#include "bench/support/FloorWindow.h"

#include <utility>

namespace {
const wchar_t kClassName[] = L"TavBenchFloorWindow";

// The local static makes registration run once; later calls return the same atom, or 0 again if it
// failed.
ATOM RegisterOnce() {
  static const ATOM atom = [] {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    return RegisterClassW(&windowClass);
  }();
  return atom;
}
}  // namespace

FloorWindow::FloorWindow(const RECT& rect, MouseMove onMouseMove)
    : m_onMouseMove(std::move(onMouseMove)) {
  if (!RegisterOnce()) return;
  m_hWnd = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"floor", WS_POPUP, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  if (!m_hWnd) return;
  SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FloorWindow::WindowProc));
  ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

FloorWindow::~FloorWindow() {
  if (m_hWnd) DestroyWindow(m_hWnd);
}

LRESULT CALLBACK FloorWindow::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<FloorWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (message == WM_MOUSEMOVE && self && self->m_onMouseMove) {
    // The casts keep the sign: a low word of 0xFFFB becomes x = -5 instead of 65531, which matters
    // left of or above the client area.
    const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    self->m_onMouseMove(hWnd, point);
    return 0;
  }
  if (message == WM_PAINT) {
    // Validated unpainted: the floor's cost is the hit test and the invalidation only.
    ValidateRect(hWnd, nullptr);
    return 0;
  }
  return DefWindowProcW(hWnd, message, wParam, lParam);
}
