/*
 * Posts a press and then a release, running the message loop after each, so the press is handled
 * before the release is queued.
 */
#include "tests/support/TypedKey.h"

#include "tests/support/MessagePump.h"

void TypedKey::Type(HWND window, UINT key) {
  ::PostMessageW(window, WM_KEYDOWN, key, Param(key, false));
  MessagePump::Drain();
  ::PostMessageW(window, WM_KEYUP, key, Param(key, true));
  MessagePump::Drain();
}

LPARAM TypedKey::Param(UINT key, bool up) {
  const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  // Repeat count 1 in the low word, the scan code from bit 16.
  LPARAM lParam = 1 | (scan << 16);
  if (up) lParam |= (1u << 30) | (1u << 31);
  return lParam;
}
