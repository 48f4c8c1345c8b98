#pragma once
#include <windows.h>

// Mouse messages sent straight to a window in its client coordinates, so that the real pointer,
// which the tests running beside may move, plays no part.
class SentMouse {
 public:
  static LRESULT Send(HWND window, UINT message, int x, int y, WPARAM flags = 0);
  // A move to the point, a left press there and its release (with the given key flags).
  static void Click(HWND window, int x, int y, WPARAM upFlags = 0);
};
