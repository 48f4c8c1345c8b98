// Title fonts made once per face, size and style and handed out as copies; a face that is not
// installed gives the default face and says so; a control logs that once.
#include "core/TitleFontCache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "controls/standard/CTavButton.h"
#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"

using testing::HasSubstr;

namespace {

// Copies of a font are different objects, so the tests compare faces by family name. GDI+ expects
// a name buffer of LF_FACESIZE characters.
std::wstring FamilyOf(const Gdiplus::Font& font) {
  Gdiplus::FontFamily family;
  font.GetFamily(&family);
  WCHAR name[LF_FACESIZE] = {};
  family.GetFamilyName(name);
  return name;
}

}  // namespace

TEST(TitleFontCache, MakesEachFontOnceAndHandsOutCopiesOfIt) {
  FreshSystem system;
  TitleFontCache cache;
  const CString face = TavSystem::GetDefaultFont(L"");
  BOOL found = FALSE;
  std::unique_ptr<Gdiplus::Font> first = cache.Make(face, 12, 0, found);
  ASSERT_TRUE(first);
  EXPECT_TRUE(found);
  std::unique_ptr<Gdiplus::Font> second = cache.Make(face, 12, 0, found);
  ASSERT_TRUE(second);
  EXPECT_NE(first.get(), second.get()) << "each caller owns its copy";
  EXPECT_EQ(1u, cache.GetCount());
  EXPECT_EQ(12.0f, second->GetSize());
  EXPECT_EQ(Gdiplus::UnitPixel, second->GetUnit());

  // Size and style are both part of what identifies an entry: 12 plain, 12 bold and 20 plain make
  // three, while the repeated 12 plain above added none.
  std::unique_ptr<Gdiplus::Font> bold = cache.Make(face, 12, Gdiplus::FontStyleBold, found);
  std::unique_ptr<Gdiplus::Font> larger = cache.Make(face, 20, 0, found);
  EXPECT_EQ(Gdiplus::FontStyleBold, bold->GetStyle());
  EXPECT_EQ(20.0f, larger->GetSize());
  EXPECT_EQ(3u, cache.GetCount());

  first.reset();  // a copy that goes takes nothing from the cache
  EXPECT_EQ(FamilyOf(*second), FamilyOf(*cache.Make(face, 12, 0, found)));
  cache.Clear();
  EXPECT_EQ(0u, cache.GetCount());
}

TEST(TitleFontCache, AFaceThatIsNotInstalledGivesTheDefaultFaceAndSaysSo) {
  FreshSystem system;
  TitleFontCache cache;
  // Starts as TRUE so that the FALSE checked below must come from the call.
  BOOL found = TRUE;
  std::unique_ptr<Gdiplus::Font> font = cache.Make(L"No Such Face 123", 14, 0, found);
  ASSERT_TRUE(font);
  EXPECT_FALSE(found);
  EXPECT_EQ(Gdiplus::Ok, font->GetLastStatus());
  BOOL defaultFound = FALSE;
  const std::unique_ptr<Gdiplus::Font> usual =
      cache.Make(TavSystem::GetDefaultFont(L""), 14, 0, defaultFound);
  EXPECT_EQ(FamilyOf(*usual), FamilyOf(*font));
  // This request is answered from the kept entry, and must still report the missing face.
  cache.Make(L"No Such Face 123", 14, 0, found);
  EXPECT_FALSE(found) << "a kept font remembers that its face was missing";
}

TEST(TitleFontCache, ManyFontsStartTheCacheAgainRatherThanGrowingIt) {
  FreshSystem system;
  TitleFontCache cache;
  const CString face = TavSystem::GetDefaultFont(L"");
  BOOL found = FALSE;
  // Sizes from 1 to kMaxEntries are all different, so they fill the cache exactly.
  for (size_t size = 1; size <= TitleFontCache::kMaxEntries; ++size) {
    cache.Make(face, static_cast<int>(size), 0, found);
  }
  EXPECT_EQ(TitleFontCache::kMaxEntries, cache.GetCount());
  // One font more empties the full cache before it is added, so the count drops to 1 instead of
  // passing the limit. Size 999 must not be among those added above, which holds while kMaxEntries
  // is below 999.
  EXPECT_TRUE(cache.Make(face, 999, 0, found));
  EXPECT_EQ(1u, cache.GetCount());
}

TEST(TitleFontCache, AButtonWithAFaceThatIsNotInstalledLogsItOnceAndStillDrawsItsTitle) {
  FreshSystem system;
  ControlTestHost host;
  host.LoadControls(L"<button name='b' pos='0,0,80,30' title='Text' fontname='No Such Face'/>");
  auto* button = dynamic_cast<CTavButton*>(host.FindControl(L"b"));
  ASSERT_NE(nullptr, button);
  ASSERT_TRUE(host.Draw());
  button->SetUpdate(FALSE);
  ASSERT_TRUE(host.Draw());
  const std::string log = system.Log();
  const size_t at = log.find("No Such Face");
  ASSERT_NE(std::string::npos, at);
  // Searching from just after the first hit finds any second mention left by the two draws.
  EXPECT_EQ(std::string::npos, log.find("No Such Face", at + 1)) << "once per control";
  bool text = false;
  for (int x = 0; x < 80; ++x) {
    // Any pixel that is not white counts as text, which relies on the host's surface being white
    // where nothing is drawn.
    for (int y = 0; y < 30; ++y) text = text || host.PixelRgb(x, y) != 0xFFFFFF;
  }
  EXPECT_TRUE(text) << "drawn in the default face";
}
