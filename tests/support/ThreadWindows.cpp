/*
 * Lists the calling thread's top-level windows through an enumeration callback, which appends each
 * handle to the vector passed in its LPARAM, and filters that finished list by owner and
 * visibility.
 */
#include "tests/support/ThreadWindows.h"

namespace {

BOOL CALLBACK Collect(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  // TRUE keeps the enumeration going.
  return TRUE;
}

}  // namespace

std::vector<HWND> ThreadWindows::All() {
  std::vector<HWND> windows;
  ::EnumThreadWindows(::GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> ThreadWindows::OwnedBy(HWND owner, bool visibleOnly) {
  std::vector<HWND> owned;
  for (HWND window : All()) {
    if (::GetWindow(window, GW_OWNER) != owner) continue;
    if (visibleOnly && !::IsWindowVisible(window)) continue;
    owned.push_back(window);
  }
  return owned;
}
