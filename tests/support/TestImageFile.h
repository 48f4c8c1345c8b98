#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <string>

#include "tests/support/TempFolder.h"

// Skin pictures made on the spot: every pixel from a function of its place, saved as PNG in a
// test's folder, so that a test can tell from a drawn pixel which part of the picture it shows.
class TestImageFile {
 public:
  using PixelFunction = std::function<Gdiplus::ARGB(int x, int y)>;

  // The picture's path in the folder, or "" when it could not be saved.
  static std::wstring WritePng(const TempFolder& folder, const std::wstring& name, int width,
                               int height, const PixelFunction& pixel);
  // The same picture held in memory only; the caller owns it.
  static Gdiplus::Bitmap* MakeBitmap(int width, int height, const PixelFunction& pixel);
  // The bytes of a 24-bit BMP file, y counted from the top, for packages given as file contents.
  static std::string BmpBytes(int width, int height,
                              const std::function<COLORREF(int x, int y)>& color);
};
