#include "windows/PointerPress.h"

#include "controls/base/CControlBase.h"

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
