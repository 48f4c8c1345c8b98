/*
 * Builds an off-screen DC step by step, setting the member that validity rests on last, and undoes
 * it in the destructor.
 */
#include "core/MemorySurface.h"

#include "core/ImageHelpers.h"

MemorySurface::MemorySurface(HDC like, int width, int height, Kind kind) {
  if (width <= 0 || height <= 0) return;
  HBITMAP bitmap = kind == Kind::kDib32 ? CreateDib32(CRect(0, 0, width, height))
                                        : CreateCompatibleBitmap(like, width, height);
  if (!bitmap) return;
  m_bitmap.Attach(bitmap);
  CDC reference;
  reference.Attach(like);  // borrowed
  const BOOL made = m_dc.CreateCompatibleDC(&reference);
  // Detached even when creation failed, or the destructor of reference would delete the caller's
  // DC.
  reference.Detach();
  if (!made) return;
  m_saved = SaveDC(m_dc);
  m_previous = m_dc.SelectObject(&m_bitmap);
}

MemorySurface::~MemorySurface() {
  if (m_previous) m_dc.SelectObject(m_previous);
  if (m_saved) RestoreDC(m_dc, m_saved);
}
