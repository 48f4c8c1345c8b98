// Title fonts made once per face, size and style, a missing face answered with the default.
#include "core/TitleFontCache.h"

#include <gtest/gtest.h>

#include "core/TavSystem.h"
#include "tests/support/FreshSystem.h"

TEST(TitleFontCache, OneFontPerFaceSizeAndStyle) {
  FreshSystem system;
  TitleFontCache cache;
  const CString face = TavSystem::GetDefaultFont(L"");
  const TitleFontCache::Font first = cache.Get(face, 12, 0);
  ASSERT_NE(nullptr, first.font);
  EXPECT_FALSE(first.fallback);
  EXPECT_EQ(Gdiplus::Ok, first.font->GetLastStatus());
  EXPECT_EQ(first.font, cache.Get(face, 12, 0).font);
  const struct {
    int size;
    int style;
  } others[] = {{13, 0}, {12, Gdiplus::FontStyleBold}, {12, Gdiplus::FontStyleItalic}};
  for (const auto& other : others) {
    SCOPED_TRACE(testing::Message() << other.size << "/" << other.style);
    const TitleFontCache::Font font = cache.Get(face, other.size, other.style);
    ASSERT_NE(nullptr, font.font);
    EXPECT_NE(first.font, font.font);
    EXPECT_FLOAT_EQ(static_cast<float>(other.size), font.font->GetSize());
    EXPECT_EQ(other.style, font.font->GetStyle());
  }
  EXPECT_EQ(4u, cache.GetCount());
  cache.Clear();
  EXPECT_EQ(0u, cache.GetCount());
}

TEST(TitleFontCache, AMissingFaceIsAnsweredWithTheDefaultFace) {
  FreshSystem system;
  TitleFontCache cache;
  const TitleFontCache::Font missing = cache.Get(L"No Such Face 4711", 20, 0);
  ASSERT_NE(nullptr, missing.font);
  EXPECT_TRUE(missing.fallback);
  EXPECT_EQ(Gdiplus::Ok, missing.font->GetLastStatus());
  EXPECT_FLOAT_EQ(20.0f, missing.font->GetSize());
  EXPECT_EQ(missing.font, cache.Get(L"No Such Face 4711", 20, 0).font);
  // Sizes no face can have still give a font, one that draws nothing rather than none at all.
  for (int size : {0, -5}) {
    EXPECT_NE(nullptr, cache.Get(TavSystem::GetDefaultFont(L""), size, 0).font) << size;
  }
}
