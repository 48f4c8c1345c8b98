// Nine-grid faces drawn once and blended over many backgrounds: a blended face shows what the
// nine-grid draws straight over the same background, partly transparent pixels included; equal
// faces are drawn once, and the cache keeps a bounded number of them.
#include "core/NineGridFaceCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/ImageHelpers.h"
#include "tests/support/PixelCanvas.h"
#include "tests/support/TestImageFile.h"

namespace {

// Two frames of 12 x 12: a red ring round a half-transparent green middle, then blue.
std::shared_ptr<Gdiplus::Image> Strip() {
  return std::shared_ptr<Gdiplus::Image>(TestImageFile::MakeBitmap(24, 12, [](int x, int y) {
    if (x >= 12) return Gdiplus::ARGB(0xFF0000FF);
    const bool ring = x < 3 || x >= 9 || y < 3 || y >= 9;
    return ring ? Gdiplus::ARGB(0xFFFF0000) : Gdiplus::ARGB(0x8000FF00);
  }));
}

int Channel(DWORD rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 0xFF);
}

bool Near(DWORD a, DWORD b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > 2) return false;
  }
  return true;
}

}  // namespace

TEST(NineGridFaceCache, ABlendedFaceShowsWhatTheNineGridDrawsOverTheSameBackground) {
  const std::shared_ptr<Gdiplus::Image> strip = Strip();
  const Gdiplus::Rect frame(0, 0, 12, 12);
  const CRect place(5, 4, 45, 24);  // stretched: 40 x 20
  const COLORREF background = RGB(20, 40, 200);
  PixelCanvas straight(50, 30, background);
  {
    Gdiplus::Graphics graphics(straight.Dc());
    DrawImageFrame(&graphics, strip.get(), place, frame.X, frame.Y, frame.Width, frame.Height, 3);
  }
  PixelCanvas blended(50, 30, background);
  NineGridFaceCache cache;
  ASSERT_TRUE(cache.Draw(blended.Dc(), place, strip, frame, 3));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 50; ++x) {
      ASSERT_TRUE(Near(straight.At(x, y), blended.At(x, y)))
          << x << "," << y << ": " << std::hex << straight.At(x, y) << " " << blended.At(x, y);
    }
  }
  EXPECT_EQ(RGB(255, 0, 0), blended.At(6, 5)) << "the ring";
  EXPECT_EQ(background, blended.At(2, 2)) << "outside the face, the background";
}

TEST(NineGridFaceCache, EqualFacesAreDrawnOnceAndTheCacheStaysBounded) {
  const std::shared_ptr<Gdiplus::Image> strip = Strip();
  PixelCanvas canvas(400, 40, RGB(255, 255, 255));
  NineGridFaceCache cache;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(cache.Draw(canvas.Dc(), CRect(i * 30, 0, i * 30 + 20, 20), strip,
                           Gdiplus::Rect(0, 0, 12, 12), 3));
  }
  EXPECT_EQ(1u, cache.GetCount()) << "one strip, one frame, one size";
  ASSERT_TRUE(
      cache.Draw(canvas.Dc(), CRect(0, 20, 20, 40), strip, Gdiplus::Rect(12, 0, 12, 12), 3));
  EXPECT_EQ(RGB(0, 0, 255), canvas.At(10, 30)) << "another frame is another face";
  EXPECT_EQ(2u, cache.GetCount());
  for (int size = 1; size <= 100; ++size) {
    ASSERT_TRUE(
        cache.Draw(canvas.Dc(), CRect(0, 0, size, 10), strip, Gdiplus::Rect(0, 0, 12, 12), 3));
  }
  EXPECT_EQ(NineGridFaceCache::kMaxFaces, cache.GetCount());
  // A face too large to keep is left to the caller.
  EXPECT_FALSE(
      cache.Draw(canvas.Dc(), CRect(0, 0, 1000, 1000), strip, Gdiplus::Rect(0, 0, 12, 12), 3));
  cache.Clear();
  EXPECT_EQ(0u, cache.GetCount());
  EXPECT_TRUE(cache.Draw(canvas.Dc(), CRect(0, 0, 20, 20), strip, Gdiplus::Rect(0, 0, 12, 12), 3))
      << "usable again after a clear";
}
