#pragma once
#include <windows.h>

#include <vector>

#include "platform/mfc/CRect.h"

// The part of a window whose drawing is out of date, as a few disjoint rectangles. A rectangle
// added over or against one already kept merges with it into their bounding rectangle, so each
// kept rectangle covers whole added ones: a control whose cache is made again inside one finds
// all of its background drawn anew there, not just a band of it.
class RepaintArea {
 public:
  // Past this many rectangles the area becomes their bounding rectangle: each one costs a walk
  // of the window's controls.
  static constexpr size_t kMaxRects = 32;

  // An empty rectangle adds nothing.
  void Add(const CRect& rect);
  void Clear() { m_rects.clear(); }
  bool IsEmpty() const { return m_rects.empty(); }
  const std::vector<CRect>& Rects() const { return m_rects; }

 private:
  std::vector<CRect> m_rects;
};
