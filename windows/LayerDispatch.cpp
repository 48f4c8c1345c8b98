/*
 * Decides which windowless control gets a mouse, key or wheel message, and which cached drawings a
 * repaint makes stale. Keys and wheel notches go to the hot control first and then through the
 * layers in the order given. CollectRepaint and InvalidateCaches both mark a cache stale with
 * SetUpdate(FALSE), and neither draws.
 */
#include "windows/LayerDispatch.h"

#include <cstdlib>

BOOL LayerDispatch::TakesMouse(CControlBase* control, UINT flags, CPoint point) {
  return control && control->GetVisible() && control->GetResponse() && control->PtInRect(point) &&
         control->OnCheckMouseResponse(flags, point);
}

UINT LayerDispatch::ModifierValue() {
  UINT value = 0;
  // GetKeyState is negative while the key is down, as of the message being handled.
  if (GetKeyState(VK_CONTROL) < 0) value |= VK_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) value |= VK_SHIFT;
  if (GetKeyState(VK_MENU) < 0) value |= VK_MENU;
  return value;
}

BOOL LayerDispatch::RouteKey(CControlBase* hot, Layers layers, BOOL down, UINT key, UINT repeat,
                             UINT modifier) {
  auto offer = [&](CControlBase* control) {
    return down ? control->OnKeyDown(key, repeat, modifier)
                : control->OnKeyUp(key, repeat, modifier);
  };
  if (hot && offer(hot)) return TRUE;
  // The hot control has had the key already; offering it again would run its action twice.
  for (const Layer* layer : layers) {
    for (CControlBase* control : *layer) {
      if (control != hot && offer(control)) return TRUE;
    }
  }
  return FALSE;
}

BOOL LayerDispatch::RouteWheel(CControlBase* hot, Layers layers, int delta, CPoint point) {
  // A delta of 300 gives two notches up and -300 two down; 60 gives none, so no control is asked
  // and the result is FALSE.
  const int notches = delta / 120;
  const BOOL down = notches <= 0;
  BOOL taken = FALSE;
  for (int notch = 0; notch < std::abs(notches); ++notch) {
    if (hot && hot->OnScroll(TRUE, down, point)) {
      taken = TRUE;
      continue;
    }
    for (const Layer* layer : layers) {
      for (CControlBase* control : *layer) {
        if (control->OnScroll(TRUE, down, point)) {
          taken = TRUE;
          // Leaves this layer only: the same notch is still offered to the next one.
          break;
        }
      }
    }
  }
  return taken;
}

CRect LayerDispatch::CollectRepaint(Layers drawingOrder, CControlBase* control, CRect rect) {
  if (!control) return rect;
  // The top-level entry that holds the control: up its parents, not down every subtree.
  CControlBase* top = control;
  while (auto* parent = dynamic_cast<CControlBase*>(top->GetParent())) top = parent;
  CRect repaint = rect;
  bool met = false;
  for (const Layer* layer : drawingOrder) {
    for (CControlBase* entry : *layer) {
      if (entry == top) {
        met = true;
        continue;
      }
      const CRect entryRect = entry->GetRect();
      CRect overlap;
      // Entries before the control's own lie beneath it and are passed over. Overlap is tested
      // against the original rect, not the growing repaint, so an entry that meets only an added
      // one stays out.
      if (!met || !overlap.IntersectRect(&entryRect, &rect) || !entry->IsControlVisible()) {
        continue;
      }
      entry->SetUpdate(FALSE);
      repaint.UnionRect(&repaint, &entryRect);
    }
  }
  return repaint;
}

void LayerDispatch::InvalidateCaches(Layers layers) {
  for (const Layer* layer : layers) {
    for (CControlBase* control : *layer) control->SetUpdate(FALSE);
  }
}

CPoint LayerDispatch::PointOf(LPARAM lParam) {
  // The cast to short keeps the sign: a low word of 0xFFF6 becomes -10, not 65526.
  return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}
