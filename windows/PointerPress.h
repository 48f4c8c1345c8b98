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

  // Asks for a leave notification of the window, unless one is asked for already, when the
  // point (client coordinates) lies in the window's client area: the system installs such a
  // request only while the pointer is over the window, yet reports success either way, and a
  // request that was never installed brings no leave. TRUE when the request was made now.
  BOOL TrackLeave(HWND window, POINT point);
  // The pointer at that screen point is over the window itself, not over one in front of it
  // or a child of it.
  static BOOL IsPointerOver(HWND window, POINT screenPoint);
  // Forgets the hot control and tells it the mouse has gone: as a left-button release at
  // (-1, -1), or as a move there.
  void ReleaseHot(BOOL asButtonUp);
  // Another window took the mouse from window while a control was pressed: the press ends.
  void OnCaptureChanged(HWND window, HWND newCapture);
  // The window lost the activation: tracking stops, a capture it still holds goes back (kept, it
  // would take every mouse message of the thread), and a press ends as a release.
  void OnDeactivated(HWND window);
};
