/*
 * Gives tests a bitmap that GDI draws into and that they can read straight from memory.
 */
#include "tests/support/PixelCanvas.h"

PixelCanvas::PixelCanvas(int width, int height, COLORREF fill) : m_width(width), m_height(height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first, so y counts downwards in m_bits.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_bitmap.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  m_bits = static_cast<RGBQUAD*>(bits);
  m_dc.CreateCompatibleDC(nullptr);
  m_dc.SelectObject(&m_bitmap);
  Fill(fill);
}

void PixelCanvas::Fill(COLORREF colour) {
  // Rows of 32-bit pixels need no padding, so the pixels are contiguous.
  for (int i = 0; i < m_width * m_height; ++i) {
    m_bits[i] = RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 255};
  }
}

COLORREF PixelCanvas::At(int x, int y) const {
  // GDI batches drawing calls; without the flush the memory could still hold old pixels.
  GdiFlush();
  const RGBQUAD& pixel = m_bits[y * m_width + x];
  return RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue);
}
