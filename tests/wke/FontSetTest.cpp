// The engine's fonts: one per look, and never more than a page can afford.
#include <gtest/gtest.h>

#include "platform/wke/FontSet.h"

namespace {

TEST(FontSet, OneFontPerLookAndABoundOnHowMany) {
  FontSet fonts;
  FontSet::Style bold;
  bold.bold = true;
  const int plain = fonts.IndexOf(FontSet::Style());
  EXPECT_EQ(fonts.IndexOf(FontSet::Style()), plain);
  EXPECT_NE(fonts.IndexOf(bold), plain);
  // The monospaced face gives every character one advance; the proportional one does not.
  FontSet::Style mono;
  mono.mono = true;
  const int fixed = fonts.IndexOf(mono);
  EXPECT_EQ(fonts.Advance(fixed, L'i'), fonts.Advance(fixed, L'M'));
  EXPECT_LT(fonts.Advance(plain, L'i'), fonts.Advance(plain, L'M'));
  EXPECT_EQ(fonts.Width(plain, L"iM", 2), fonts.Advance(plain, L'i') + fonts.Advance(plain, L'M'));

  // Every size of a pathological page: the set stops growing, later sizes reuse the nearest.
  std::vector<int> indices;
  for (int size = 6; size <= 200; ++size) {
    FontSet::Style style;
    style.size = size;
    indices.push_back(fonts.IndexOf(style));
  }
  int made = 0;
  for (int index : indices) made = std::max(made, index + 1);
  EXPECT_LE(made, 64);
  FontSet::Style huge;
  huge.size = 199;
  EXPECT_GE(fonts.MetricsOf(fonts.IndexOf(huge)).ascent, 40);
}

}  // namespace
