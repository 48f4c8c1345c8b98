#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/MemorySurface.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"
#include "windows/RepaintArea.h"

// The window-sized drawing surface that a dialog or a popup keeps between paints, and the part
// of it that is out of date. A paint draws only that part again, a rectangle at a time with the
// surface clipped to it, and takes everything else the window needs from what the surface
// already holds: a window repainted whole with nothing changed costs one copy.
class PaintSurface {
 public:
  using DrawFunction = std::function<void(CDC& surface, const CRect& rect)>;

  explicit PaintSurface(MemorySurface::Kind kind = MemorySurface::Kind::kCompatible)
      : m_kind(kind) {}

  // A part whose look changed (window client coordinates); the next Render draws it again.
  void MarkStale(const CRect& rect) { m_stale.Add(rect); }
  void MarkAllStale() { m_allStale = true; }
  // Makes the surface the size (compatible with like; a new one is out of date everywhere),
  // then draws each out-of-date rectangle with draw, clipped to that rectangle, and counts all
  // as up to date. The surface, or null when none can be made.
  HDC Render(HDC like, CSize size, const DrawFunction& draw);
  // Copies a part of the surface to the same place in the target.
  void CopyTo(HDC target, const CRect& rect) const;
  HDC GetSafeHdc() const { return m_surface ? m_surface->GetSafeHdc() : nullptr; }
  // Drops the surface; the next Render makes a new one.
  void Release();

  // The rectangles of the window's update region, read before BeginPaint empties it.
  static std::vector<CRect> UpdateRects(HWND hWnd);

 private:
  MemorySurface::Kind m_kind;
  std::unique_ptr<MemorySurface> m_surface;
  CSize m_size;
  RepaintArea m_stale;
  bool m_allStale = true;
};
