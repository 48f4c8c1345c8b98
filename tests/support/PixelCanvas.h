#pragma once
#include <windows.h>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"

// A top-down 32-bit DIB in a memory DC, filled with an opaque colour, whose pixels a test reads
// directly. The DC goes before the bitmap it holds.
class PixelCanvas {
 public:
  PixelCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;

  HDC Dc() const { return m_dc.GetSafeHdc(); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  void Fill(COLORREF colour);
  // What was drawn at the point, once the drawing queued so far is done.
  COLORREF At(int x, int y) const;

 private:
  int m_width;
  int m_height;
  RGBQUAD* m_bits = nullptr;  // inside m_bitmap
  CBitmap m_bitmap;           // declared before the DC, so the DC goes first
  CDC m_dc;
};
