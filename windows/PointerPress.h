#pragma once
#include <windows.h>

class CControlBase;

// The mouse state of a window that hosts windowless controls (the dialog, the popups): the
// top-level control under the mouse, whether a leave notification is asked for, and whether a
// control took a left press and the window holds the capture for it.
class PointerPress {
 public:
  CControlBase* hot = nullptr;  // not owned: a top-level control of the window
  BOOL tracked = FALSE;
  BOOL leftPressed = FALSE;
  BOOL captured = FALSE;

  // Forgets the hot control and tells it the mouse has gone: as a left-button release at
  // (-1, -1), or as a move there.
  void ReleaseHot(BOOL asButtonUp);
  // Another window took the mouse from window while a control was pressed: the press ends.
  void OnCaptureChanged(HWND window, HWND newCapture);
  // The window lost the activation: tracking stops, a capture it still holds goes back (kept, it
  // would take every mouse message of the thread), and a press ends as a release.
  void OnDeactivated(HWND window);
};
