/*
 * Makes a 32-bit bitmap selected into its own memory DC, and releases both on destruction.
 */
#include "bench/support/DibSurface.h"

DibSurface::DibSurface(int width, int height) : m_width(width), m_height(height) {
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first in memory.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_dc = CreateCompatibleDC(nullptr);
  m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (m_dc && m_bitmap) m_old = SelectObject(m_dc, m_bitmap);
}

DibSurface::~DibSurface() {
  // GDI does not delete a bitmap still selected into a DC, so the old one goes back first.
  if (m_old) SelectObject(m_dc, m_old);
  if (m_bitmap) DeleteObject(m_bitmap);
  if (m_dc) DeleteDC(m_dc);
}
