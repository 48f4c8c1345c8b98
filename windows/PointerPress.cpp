#include "windows/PointerPress.h"

#include "controls/base/CControlBase.h"

BOOL PointerPress::TrackLeave(HWND window, POINT point) {
  if (tracked) return FALSE;
  RECT client = {};
  if (!::GetClientRect(window, &client) || !::PtInRect(&client, point)) return FALSE;
  // Only the leave is asked for: nothing answers a hover message, and a hover time keeps the
  // system polling the pointer (about a hundred times a second) while it rests on the window.
  TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, HOVER_DEFAULT};
  tracked = ::TrackMouseEvent(&track);
  return tracked;
}

BOOL PointerPress::IsPointerOver(HWND window, POINT screenPoint) {
  return window && ::WindowFromPoint(screenPoint) == window;
}

void PointerPress::ReleaseHot(BOOL asButtonUp) {
  if (!hot) return;
  CControlBase* released = hot;
  hot = nullptr;
  asButtonUp ? released->OnLButtonUp(0, CPoint(-1, -1)) : released->OnMouseMove(0, CPoint(-1, -1));
}

void PointerPress::OnCaptureChanged(HWND window, HWND newCapture) {
  if (!captured || newCapture == window) return;
  captured = FALSE;
  const BOOL pressed = leftPressed;
  leftPressed = FALSE;
  if (pressed) ReleaseHot(TRUE);
}

void PointerPress::OnDeactivated(HWND window) {
  tracked = FALSE;
  captured = FALSE;
  if (::GetCapture() == window) ReleaseCapture();
  const BOOL pressed = leftPressed;
  leftPressed = FALSE;
  ReleaseHot(pressed);
}
