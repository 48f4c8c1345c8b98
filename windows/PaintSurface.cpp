#include "windows/PaintSurface.h"

#include "core/TavSystem.h"

namespace {

// A region made for a short look and deleted at the end of the scope.
class ScratchRegion {
 public:
  ScratchRegion() : m_region(CreateRectRgn(0, 0, 0, 0)) {}
  ~ScratchRegion() {
    if (m_region) DeleteObject(m_region);
  }
  ScratchRegion(const ScratchRegion&) = delete;
  ScratchRegion& operator=(const ScratchRegion&) = delete;
  HRGN Get() const { return m_region; }

 private:
  HRGN m_region;
};

}  // namespace

HDC PaintSurface::Render(HDC like, CSize size, const DrawFunction& draw) {
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  if (!m_surface || m_size != size) {
    m_surface.reset();
    m_surface = std::make_unique<MemorySurface>(like, size.cx, size.cy, m_kind);
    m_size = size;
    m_allStale = true;
  }
  const HDC surface = m_surface->GetSafeHdc();
  if (!surface) {
    TavSystem::LogEvent(4, L"PaintSurface: no drawing surface of %d x %d", size.cx, size.cy);
    m_surface.reset();
    return nullptr;
  }
  const CRect bounds(0, 0, size.cx, size.cy);
  std::vector<CRect> rects;
  if (m_allStale) {
    rects.push_back(bounds);
  } else {
    for (const CRect& stale : m_stale.Rects()) {
      CRect part;
      if (part.IntersectRect(&stale, &bounds)) rects.push_back(part);
    }
  }
  // Cleared first: drawing may ask for more repaints, which belong to the next paint.
  m_stale.Clear();
  m_allStale = false;
  CDC dc;
  dc.Attach(surface);
  for (const CRect& rect : rects) {
    // Controls that meet the rectangle draw whole; outside it the surface is up to date and
    // must stay as it is.
    const int saved = SaveDC(surface);
    IntersectClipRect(surface, rect.left, rect.top, rect.right, rect.bottom);
    draw(dc, rect);
    RestoreDC(surface, saved);
  }
  dc.Detach();
  return surface;
}

void PaintSurface::CopyTo(HDC target, const CRect& rect) const {
  const HDC surface = GetSafeHdc();
  if (!surface || rect.IsRectEmpty()) return;
  BitBlt(target, rect.left, rect.top, rect.Width(), rect.Height(), surface, rect.left, rect.top,
         SRCCOPY);
}

void PaintSurface::Release() {
  m_surface.reset();
  m_size = CSize();
  m_stale.Clear();
  m_allStale = true;
}

std::vector<CRect> PaintSurface::UpdateRects(HWND hWnd) {
  ScratchRegion region;
  if (!region.Get() || GetUpdateRgn(hWnd, region.Get(), FALSE) <= NULLREGION) return {};
  const DWORD bytes = GetRegionData(region.Get(), 0, nullptr);
  if (bytes < sizeof(RGNDATAHEADER)) return {};
  std::vector<BYTE> buffer(bytes);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  if (GetRegionData(region.Get(), bytes, data) != bytes) return {};
  const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
  std::vector<CRect> result;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) result.emplace_back(rects[i]);
  return result;
}
