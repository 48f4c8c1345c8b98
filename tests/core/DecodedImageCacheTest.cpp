// Skin images decoded once per content: every caller gets a copy of its own, replaced files
// and other contents are decoded anew, and bytes that hold no image are refused.
#include "core/DecodedImageCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/TavSystem.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestImageFile.h"

namespace {

using ImagePtr = std::unique_ptr<Gdiplus::Image>;

// The PNG file of a picture of one colour.
std::string PngOf(const TempFolder& folder, Gdiplus::ARGB color, int width = 12) {
  const std::wstring name = L"picture.png";
  TestImageFile::WritePng(folder, name, width, 4, [color](int, int) { return color; });
  return folder.Read(name);
}

Gdiplus::ARGB PixelOf(Gdiplus::Image* image) {
  Gdiplus::Color color;
  static_cast<Gdiplus::Bitmap*>(image)->GetPixel(1, 1, &color);
  return color.GetValue();
}

ImagePtr Decode(DecodedImageCache& cache, const std::string& bytes, BOOL colorManaged = FALSE) {
  Gdiplus::Image* image = nullptr;
  cache.Decode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
               colorManaged, image);
  return ImagePtr(image);
}

}  // namespace

TEST(DecodedImageCache, EachCallerGetsItsOwnCopyOfOneDecodedPicture) {
  FreshSystem system;
  DecodedImageCache cache;
  const std::string red = PngOf(system.Folder(), 0xFFFF0000);
  ImagePtr first = Decode(cache, red);
  ImagePtr second = Decode(cache, red);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(1u, cache.GetCount());
  EXPECT_EQ(0xFFFF0000, PixelOf(second.get()));
  first.reset();  // a caller deleting its copy leaves the others whole
  EXPECT_EQ(0xFFFF0000, PixelOf(Decode(cache, red).get()));

  EXPECT_EQ(0xFF0000FF, PixelOf(Decode(cache, PngOf(system.Folder(), 0xFF0000FF)).get()));
  Decode(cache, red, TRUE);
  EXPECT_EQ(3u, cache.GetCount()) << "another content, and colour management, are other entries";
}

TEST(DecodedImageCache, BytesWithoutAnImageAreRefusedAndTheCacheStaysBounded) {
  FreshSystem system;
  DecodedImageCache cache;
  EXPECT_FALSE(Decode(cache, "not a picture"));
  EXPECT_FALSE(Decode(cache, ""));
  EXPECT_EQ(0u, cache.GetCount());
  for (int width = 1; width <= static_cast<int>(DecodedImageCache::kMaxEntries) + 5; ++width) {
    ASSERT_TRUE(Decode(cache, PngOf(system.Folder(), 0xFF00FF00, width)));
  }
  EXPECT_EQ(DecodedImageCache::kMaxEntries, cache.GetCount());
}

TEST(DecodedImageCache, ASkinFileReplacedWhileRunningIsDecodedAnew) {
  FreshSystem system;
  TavSystem* tav = TavSystem::Instance();
  const std::wstring path = system.Folder().Write(L"skin.png", PngOf(system.Folder(), 0xFFFF0000));
  Gdiplus::Image* image = nullptr;
  ASSERT_TRUE(tav->LoadImageFile(path.c_str(), FALSE, image));
  ImagePtr before(image);
  system.Folder().Write(L"skin.png", PngOf(system.Folder(), 0xFF00FF00));
  ASSERT_TRUE(tav->LoadImageFile(path.c_str(), FALSE, image));
  ImagePtr after(image);
  EXPECT_EQ(0xFFFF0000, PixelOf(before.get()));
  EXPECT_EQ(0xFF00FF00, PixelOf(after.get()));
}
