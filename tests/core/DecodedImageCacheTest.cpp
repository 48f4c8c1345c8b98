// Skin images decoded once per content: shared read-only or copied for a caller of its own,
// replaced files and other contents decoded anew, animated images never shared, and bytes
// that hold no image refused.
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
  // The same file name is written over on each call, so the bytes are read back at once and later
  // calls do not touch a string already returned.
  const std::wstring name = L"picture.png";
  TestImageFile::WritePng(folder, name, width, 4, [color](int, int) { return color; });
  return folder.Read(name);
}

// A GIF of one pixel in two frames (black, then white): an animated image.
std::string TwoFrameGif() {
  const unsigned char bytes[] = {
      'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,    // screen 1 x 1, two colours
      0, 0, 0, 0xFF, 0xFF, 0xFF,                                // black, white
      0x21, 0xF9, 4, 0, 10, 0, 0, 0,                            // 100 ms
      0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,     // frame 1: colour 0
      0x21, 0xF9, 4, 0, 10, 0, 0, 0,                            //
      0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,     // frame 2: colour 1
      0x3B};
  // The length is passed explicitly because the data holds zero bytes, at which a plain C string
  // would end.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// Hands the string's bytes and length to the cache as they are; an empty string arrives as a
// length of 0.
std::shared_ptr<Gdiplus::Image> Share(DecodedImageCache& cache, const std::string& bytes,
                                      BOOL colorManaged = FALSE) {
  return cache.Share(reinterpret_cast<const BYTE*>(bytes.data()),
                     static_cast<DWORD>(bytes.size()), colorManaged);
}

// The cast is unchecked, so the image must be a bitmap, and at least 2 x 2 for the pixel (1, 1) to
// exist.
Gdiplus::ARGB PixelOf(Gdiplus::Image* image) {
  Gdiplus::Color color;
  static_cast<Gdiplus::Bitmap*>(image)->GetPixel(1, 1, &color);
  return color.GetValue();
}

// The cache's return value is dropped: the pointer starts as null, so an empty result is how the
// callers see a refusal. A decoded image passes to the returned pointer, which deletes it.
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
  // Two copies were handed out, yet the count stays at 1, because it counts decoded contents and
  // not callers.
  EXPECT_EQ(1u, cache.GetCount());
  EXPECT_EQ(0xFFFF0000, PixelOf(second.get()));
  first.reset();  // a caller deleting its copy leaves the others whole
  EXPECT_EQ(0xFFFF0000, PixelOf(Decode(cache, red).get()));

  // Writing the blue picture replaces the file on disk but not the bytes held in red, so red still
  // finds its first entry below.
  EXPECT_EQ(0xFF0000FF, PixelOf(Decode(cache, PngOf(system.Folder(), 0xFF0000FF)).get()));
  // The copy is deleted at once and its entry stays. The three entries are red, blue, and red with
  // colour management.
  Decode(cache, red, TRUE);
  EXPECT_EQ(3u, cache.GetCount()) << "another content, and colour management, are other entries";
}

TEST(DecodedImageCache, SharedPicturesAreOnePerContentAndOutliveTheCache) {
  FreshSystem system;
  DecodedImageCache cache;
  const std::string red = PngOf(system.Folder(), 0xFFFF0000);
  std::shared_ptr<Gdiplus::Image> first = Share(cache, red);
  ASSERT_TRUE(first);
  // Comparing shared pointers compares addresses, so this asks for the very same object and not
  // merely an equal picture.
  EXPECT_EQ(first, Share(cache, red));
  EXPECT_NE(first, Share(cache, red, TRUE)) << "colour management is another picture";
  EXPECT_NE(first, Share(cache, PngOf(system.Folder(), 0xFF0000FF)));
  Gdiplus::Image* copy = nullptr;
  ASSERT_TRUE(cache.Decode(reinterpret_cast<const BYTE*>(red.data()),
                           static_cast<DWORD>(red.size()), FALSE, copy));
  ImagePtr own(copy);
  EXPECT_NE(first.get(), own.get()) << "a caller's own copy is never the shared picture";
  // The entries are plain red, colour-managed red and blue; the caller's own copy came from the
  // plain red entry and added none.
  EXPECT_EQ(3u, cache.GetCount());

  cache.Clear();
  EXPECT_EQ(0xFFFF0000, PixelOf(first.get())) << "a holder keeps the picture";
  // Since first is still held, its address cannot be reused, so a different address proves a new
  // decode.
  EXPECT_NE(first, Share(cache, red)) << "decoded anew once the cache has let it go";
}

TEST(DecodedImageCache, AnimatedPicturesAreNeverShared) {
  FreshSystem system;
  DecodedImageCache cache;
  const std::string gif = TwoFrameGif();
  std::shared_ptr<Gdiplus::Image> first = Share(cache, gif);
  ASSERT_TRUE(first);
  ASSERT_TRUE(DecodedImageCache::IsAnimated(*first));
  // Both pointers stay alive until the end, so their addresses can be compared and their frames
  // chosen independently.
  std::shared_ptr<Gdiplus::Image> second = Share(cache, gif);
  ASSERT_TRUE(second);
  EXPECT_NE(first, second) << "choosing a frame of one must not change the other's";
  EXPECT_EQ(0u, cache.GetCount());

  const GUID time = Gdiplus::FrameDimensionTime;
  ASSERT_EQ(Gdiplus::Ok, first->SelectActiveFrame(&time, 1));
  // PixelOf reads (1, 1), which lies outside a picture of one pixel, so this reads (0, 0).
  auto corner = [](Gdiplus::Image* image) {
    Gdiplus::Color color;
    static_cast<Gdiplus::Bitmap*>(image)->GetPixel(0, 0, &color);
    return color.GetValue();
  };
  // Only first was moved to frame 1, which is white; second must still show frame 0, which is
  // black.
  EXPECT_EQ(0xFFFFFFFF, corner(first.get()));
  EXPECT_EQ(0xFF000000, corner(second.get()));
  // The temporary shared pointer lives until the end of the full expression, so the reference
  // passed in stays valid during the call.
  EXPECT_FALSE(DecodedImageCache::IsAnimated(*Share(cache, PngOf(system.Folder(), 0xFF00FF00))));
}

TEST(DecodedImageCache, BytesWithoutAnImageAreRefusedAndTheCacheStaysBounded) {
  FreshSystem system;
  DecodedImageCache cache;
  EXPECT_FALSE(Decode(cache, "not a picture"));
  EXPECT_FALSE(Decode(cache, ""));
  EXPECT_FALSE(Share(cache, "not a picture"));
  EXPECT_FALSE(Share(cache, ""));
  EXPECT_EQ(0u, cache.GetCount());
  // Each width gives different bytes and so a new entry. The loop goes five past the limit, and
  // every decode must still succeed when the cache is full.
  for (int width = 1; width <= static_cast<int>(DecodedImageCache::kMaxEntries) + 5; ++width) {
    ASSERT_TRUE(Decode(cache, PngOf(system.Folder(), 0xFF00FF00, width)));
  }
  // Equality, not just an upper bound: the cache must stay full after giving up entries.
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
  // The variable still holds the first image's address here, but before owns that image, so
  // overwriting the variable loses nothing.
  ASSERT_TRUE(tav->LoadImageFile(path.c_str(), FALSE, image));
  ImagePtr after(image);
  // The first image is read only after the file was replaced, which shows that it does not depend
  // on the file's present contents.
  EXPECT_EQ(0xFFFF0000, PixelOf(before.get()));
  EXPECT_EQ(0xFF00FF00, PixelOf(after.get()));
}
