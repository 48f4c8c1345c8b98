/*
 * Wraps CreateDIBSection so that *pixels is non-null exactly when a bitmap is returned.
 */
#include "platform/wke/TopDownDib.h"

HBITMAP CreateTopDownDib(int width, int height, void** pixels) {
  *pixels = nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height tells GDI that the first row in memory is the top one.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && !bits) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  if (bitmap) *pixels = bits;
  return bitmap;
}
