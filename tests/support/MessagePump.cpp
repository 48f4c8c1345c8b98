/*
 * Runs the thread's message queue for tests. RunUntil alternates between draining the queue,
 * testing the condition and a short wait.
 */
#include "tests/support/MessagePump.h"

#include <algorithm>

#include "platform/mfc/CWnd.h"

void MessagePump::Drain() {
  MSG msg;
  for (int handled = 0; handled < 10000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
       ++handled) {
    // Posted again so that an outer loop sees the quit too.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (PreTranslate(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

bool MessagePump::RunUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    Drain();
    if (done()) return true;
    // Unsigned subtraction stays right when the tick count wraps to zero.
    const DWORD elapsed = ::GetTickCount() - start;
    // Waits are at most 20 ms, so a condition that changes without a message is still noticed.
    if (elapsed >= timeoutMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, (std::min)(timeoutMs - elapsed, 20ul),
                                QS_ALLINPUT);
  }
}

void MessagePump::RunFor(DWORD ms) {
  RunUntil([] { return false; }, ms);
}

bool MessagePump::PreTranslate(MSG* msg) {
  for (HWND hWnd = msg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (wnd && wnd->PreTranslateMessage(msg)) return true;
  }
  return false;
}
