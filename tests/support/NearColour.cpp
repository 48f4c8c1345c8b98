/*
 * Compares colours channel by channel, so differences do not add up: with tolerance 8, 0x101010
 * matches 0x181818, but 0x101019 does not match 0x101010.
 */
#include "tests/support/NearColour.h"

#include <cstdlib>

bool NearColour::Within(DWORD rgb, DWORD colour, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((rgb >> shift) & 0xFF);
    const int b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

int NearColour::CountIn(const PixelFunction& pixel, const CRect& rect, DWORD colour,
                        int tolerance) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    // A match adds 1; the right and bottom edges are excluded.
    for (int x = rect.left; x < rect.right; ++x) count += Within(pixel(x, y), colour, tolerance);
  }
  return count;
}
