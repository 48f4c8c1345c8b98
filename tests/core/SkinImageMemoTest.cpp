// Skin names looked up once per build: a build's later controls get what its first one found,
// a missing file included, and the next build looks on disk again.
#include "core/SkinImageMemo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/TavSystem.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TestImageFile.h"

namespace {

using SharedImage = std::shared_ptr<Gdiplus::Image>;

// Writes a PNG of one colour under the name and returns its path.
std::wstring WritePicture(const TempFolder& folder, const std::wstring& name,
                          Gdiplus::ARGB color) {
  // The lambda ignores its coordinates, so all 12 pixels get the colour and reading a single one
  // is enough to tell two pictures apart.
  return TestImageFile::WritePng(folder, name, 6, 2, [color](int, int) { return color; });
}

// Callers assert that the image is not null first, since the pointer is used unchecked. The cast
// holds only for images that really are bitmaps.
Gdiplus::ARGB PixelOf(const SharedImage& image) {
  Gdiplus::Color color;
  static_cast<Gdiplus::Bitmap*>(image.get())->GetPixel(0, 0, &color);
  return color.GetValue();
}

}  // namespace

// Builds nest: two BeginBuild calls need two EndBuild calls before the memo forgets. The inner end
// leaves missing.png remembered; the outer one drops everything.
TEST(SkinImageMemo, RemembersOnlyWithinTheOutermostBuild) {
  FreshSystem system;
  SkinImageMemo memo;
  const SharedImage picture(TestImageFile::MakeBitmap(2, 2, [](int, int) { return 0xFF00FF00; }));
  SharedImage found;
  memo.Keep(L"a.png", FALSE, picture);
  EXPECT_FALSE(memo.Find(L"a.png", FALSE, found)) << "nothing is kept outside a build";

  memo.BeginBuild();
  memo.Keep(L"a.png", FALSE, picture);
  memo.Keep(L"missing.png", FALSE, nullptr);
  memo.BeginBuild();  // a sub-file inside the dialog
  EXPECT_TRUE(memo.Find(L"a.png", FALSE, found));
  EXPECT_EQ(picture, found);
  EXPECT_FALSE(memo.Find(L"a.png", TRUE, found)) << "colour management is another look-up";
  EXPECT_FALSE(memo.Find(L"A.png", FALSE, found)) << "names compare exactly";
  memo.EndBuild();
  EXPECT_TRUE(memo.Find(L"missing.png", FALSE, found)) << "a miss is remembered too";
  // Find returns TRUE with a null image here: the return value says whether the name was looked
  // up, the image whether a file was there.
  EXPECT_FALSE(found);
  memo.EndBuild();
  EXPECT_FALSE(memo.Find(L"a.png", FALSE, found));
  EXPECT_FALSE(found);
  memo.EndBuild();  // one end too many changes nothing
  EXPECT_FALSE(memo.IsBuilding());
}

// Both files change while the build is open, one from red to blue and one from missing to green,
// so a look-up that went to disk too early would show.
TEST(SkinImageMemo, ASkinFileChangedDuringABuildIsFoundByTheNextBuild) {
  FreshSystem system;
  TavSystem* tav = TavSystem::Instance();
  const std::wstring path = WritePicture(system.Folder(), L"skin.png", 0xFFFF0000);
  const std::wstring later = system.Folder().File(L"later.png");
  SharedImage red;
  {
    // The build lasts until the closing brace, so the loads after it belong to no build and read
    // the new files.
    const TavSystem::BuildScope build;
    red = tav->LoadSharedImageFile(path.c_str(), FALSE);
    ASSERT_TRUE(red);
    EXPECT_FALSE(tav->LoadSharedImageFile(later.c_str(), FALSE));
    WritePicture(system.Folder(), L"skin.png", 0xFF0000FF);
    WritePicture(system.Folder(), L"later.png", 0xFF00FF00);
    EXPECT_EQ(red, tav->LoadSharedImageFile(path.c_str(), FALSE)) << "looked up once per build";
    EXPECT_FALSE(tav->LoadSharedImageFile(later.c_str(), FALSE));
  }
  const SharedImage blue = tav->LoadSharedImageFile(path.c_str(), FALSE);
  ASSERT_TRUE(blue);
  EXPECT_EQ(0xFF0000FF, PixelOf(blue));
  // The red picture is still held here, so loading the new content must not alter the old object.
  EXPECT_EQ(0xFFFF0000, PixelOf(red)) << "the earlier build's controls keep their picture";
  const SharedImage green = tav->LoadSharedImageFile(later.c_str(), FALSE);
  ASSERT_TRUE(green);
  EXPECT_EQ(0xFF00FF00, PixelOf(green));
  EXPECT_EQ(blue, tav->LoadSharedImageFile(path.c_str(), FALSE)) << "one picture per content";
}
