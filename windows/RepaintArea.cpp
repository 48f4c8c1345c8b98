#include "windows/RepaintArea.h"

namespace {

// Overlapping or sharing an edge.
bool MeetsOrTouches(const CRect& a, const CRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void RepaintArea::Add(const CRect& rect) {
  if (rect.IsRectEmpty()) return;
  CRect merged = rect;
  // A merged rectangle may now reach others, so the search starts over after each merge.
  for (size_t i = 0; i < m_rects.size();) {
    if (!MeetsOrTouches(merged, m_rects[i])) {
      ++i;
      continue;
    }
    merged.UnionRect(&merged, &m_rects[i]);
    m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(i));
    i = 0;
  }
  m_rects.push_back(merged);
  if (m_rects.size() <= kMaxRects) return;
  CRect bounds = m_rects.front();
  for (const CRect& kept : m_rects) bounds.UnionRect(&bounds, &kept);
  m_rects.assign(1, bounds);
}
