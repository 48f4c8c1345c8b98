#pragma once
#include <windows.h>

#include <vector>

// The top-level windows of the calling thread. Tests look for their popups here rather than in
// the desktop's z-order, which the other test processes on the display change while it is
// walked (a window destroyed mid-walk ends the walk early).
class ThreadWindows {
 public:
  static std::vector<HWND> All();
  // Those the window owns; only the visible ones when asked.
  static std::vector<HWND> OwnedBy(HWND owner, bool visibleOnly = false);
};
