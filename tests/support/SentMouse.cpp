/*
 * Packs the point into lParam and uses SendMessageW, so each message has been handled when the
 * call returns.
 */
#include "tests/support/SentMouse.h"

LRESULT SentMouse::Send(HWND window, UINT message, int x, int y, WPARAM flags) {
  return ::SendMessageW(window, message, flags, MAKELPARAM(x, y));
}

void SentMouse::Click(HWND window, int x, int y, WPARAM upFlags) {
  Send(window, WM_MOUSEMOVE, x, y);
  Send(window, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  Send(window, WM_LBUTTONUP, x, y, upFlags);
}
