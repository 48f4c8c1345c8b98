#pragma once
#include <windows.h>

#include <initializer_list>
#include <vector>

#include "controls/base/CControlBase.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"

// The rules by which a window that hosts windowless controls (the dialog, the popups) hands
// input to its top-level control lists and works out what a repaint request covers. Each
// operation takes the window's lists in the order that matters to it; a window with one list
// passes just that one. No state: the window keeps its hot control and passes it in.
class LayerDispatch {
 public:
  using Layer = std::vector<CControlBase*>;
  using Layers = std::initializer_list<const Layer*>;

  // The control is shown, responds, holds the point and accepts the mouse there.
  static BOOL TakesMouse(CControlBase* control, UINT flags, CPoint point);
  // The OR of the virtual-key codes of the held modifiers (Ctrl 0x11, Shift 0x10, Alt 0x12),
  // as the controls expect it with every key.
  static UINT ModifierValue();
  // The key goes to the hot control, then to every other control of the layers in order, until
  // one takes it; TRUE when one did.
  static BOOL RouteKey(CControlBase* hot, Layers layers, BOOL down, UINT key, UINT repeat,
                       UINT modifier);
  // One vertical scroll per whole notch of 120 (rounded towards zero; down for zero and below):
  // the hot control first, and when it does not take the notch, the first control of each layer
  // that does. TRUE when any notch was taken.
  static BOOL RouteWheel(CControlBase* hot, Layers layers, int delta, CPoint point);
  // The area a repaint request of the control over rect must cover: rect, and every visible
  // top-level entry drawn after the control's own top-level entry that overlaps rect, whose
  // cached drawing is made stale. Layers in drawing order.
  static CRect CollectRepaint(Layers drawingOrder, CControlBase* control, CRect rect);
  // Makes the cached drawing of every entry stale.
  static void InvalidateCaches(Layers layers);
  // The signed client point of a mouse message.
  static CPoint PointOf(LPARAM lParam);
};
