#pragma once
// The DPI functions of user32 that only newer systems have, looked up when called so that the
// program still starts where they are missing.
#include <windows.h>

class CDpiApi {
 public:
  // Marks the process DPI-aware; does nothing where the system lacks the function.
  static void SetProcessDPIAware();
  // Converts the point in place from logical to physical coordinates of the window's monitor;
  // FALSE where the system lacks the function or the conversion fails.
  static BOOL LogicalToPhysicalPoint(HWND hWnd, LPPOINT lpPoint);
};
