#pragma once
#include <windows.h>

// Keys posted to a window as the keyboard brings them (the scan code in the lParam) and handled
// by the thread's loop, which makes the characters of the press.
class TypedKey {
 public:
  // One press and release.
  static void Type(HWND window, UINT key);

 private:
  static LPARAM Param(UINT key, bool up);
};
