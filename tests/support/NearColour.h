#pragma once
#include <windows.h>

#include <functional>

#include "platform/mfc/CRect.h"

// Pixels read back compared with a tolerance on each of red, green and blue: smoothed text
// edges, blended fills and the screen's own rounding seldom give the exact colour.
class NearColour {
 public:
  using PixelFunction = std::function<DWORD(int x, int y)>;  // 0xRRGGBB

  static bool Within(DWORD rgb, DWORD colour, int tolerance);
  // The pixels of the rectangle within the tolerance of the colour.
  static int CountIn(const PixelFunction& pixel, const CRect& rect, DWORD colour, int tolerance);
};
