/*
 * Creates a popup that is never shown; DestroyWindow requires the thread that made it.
 */
#include "bench/support/ThreadWindow.h"

ThreadWindow::ThreadWindow()
    : m_hWnd(CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr)) {}

ThreadWindow::~ThreadWindow() {
  if (m_hWnd) DestroyWindow(m_hWnd);
}
