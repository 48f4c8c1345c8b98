/*
 * Empties the thread's message queue, putting WM_QUIT back with its exit code for an outer loop to
 * find.
 */
#include "bench/support/MessagePump.h"

void MessagePump::Drain() {
  MSG msg;
  for (int handled = 0; handled < 100000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
       ++handled) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
