#pragma once
#include <windows.h>

// Windows of another process, as tests that start programs look for them.
class ProgramWindows {
 public:
  // A visible top-level window of the process, with that title when one is given, other than
  // except; tips shown over hovered controls are not counted. Null while there is none.
  static HWND Visible(DWORD processId, LPCWSTR title = nullptr, HWND except = nullptr);
};
