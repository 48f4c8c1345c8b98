/*
 * Checks the area control, which blends one colour over what lies behind it with a transparency
 * that runs from a begin to an end percentage, down or across. Each test builds its area from a
 * layout string in a fresh system and finds it again by the name "a". Defaults and attribute rules
 * are read from the getters, and the blending from single pixels of a drawn host.
 */
#include "controls/standard/CArea.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"

namespace {

// Null when the layout made no control "a" or made one of another type, so callers assert before
// they use it.
CArea* Area(ControlTestHost& host) {
  return dynamic_cast<CArea*>(host.FindControl(L"a"));
}

// PixelRgb keeps red in bits 16 to 23 and blue in the lowest byte. A COLORREF has them the other
// way round, which is why backgrounds go through GetRValue instead.
int Channel(DWORD rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 0xFF);
}

}  // namespace

TEST(CArea, FactoryMakesItWithItsDefaults) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<area name='a'/>"));
  CArea* area = Area(host);
  ASSERT_NE(nullptr, area);
  EXPECT_STREQ(L"area", area->GetClassName());
  EXPECT_EQ(nullptr, area->GetBaseClassName());
  EXPECT_TRUE(area->IsClass(L"area"));
  EXPECT_EQ(CArea::kVertical, area->GetDirection());
  EXPECT_EQ(50, area->GetBeginPercent());
  EXPECT_EQ(50, area->GetEndPercent());
  EXPECT_EQ(RGB(255, 255, 255), area->GetColor());
}

// At 50 percent, white over black gives about 255 / 2 = 128. In the fades the last row or column
// is nearly clear: 250 with a tolerance of 8 accepts 242 and above, so at most about 5 percent of
// the red may remain there.
TEST(CArea, WashesTheColourOverTheBackground) {
  FreshSystem system;
  // 30 x 20 areas; red, green and blue of three probes each, within a tolerance of blending.
  const struct {
    std::wstring attributes;
    COLORREF background;
    CPoint probe;
    int red, green, blue;
  } cases[] = {
      // Half-transparent white by default.
      {L"", RGB(0, 0, 0), CPoint(15, 10), 128, 128, 128},
      {L"color='00FF00'", RGB(0, 0, 0), CPoint(15, 10), 0, 128, 0},
      // Full colour at the first row (column), hardly any at the last.
      {L"color='FF0000' begin-transparent='0' end-transparent='100'", RGB(255, 255, 255),
       CPoint(15, 0), 255, 0, 0},
      {L"color='FF0000' begin-transparent='0' end-transparent='100'", RGB(255, 255, 255),
       CPoint(15, 19), 255, 250, 250},
      {L"color='FF0000' begin-transparent='0' end-transparent='100' transparent-type='horizontal'",
       RGB(255, 255, 255), CPoint(0, 10), 255, 0, 0},
      {L"color='FF0000' begin-transparent='0' end-transparent='100' transparent-type='horizontal'",
       RGB(255, 255, 255), CPoint(29, 10), 255, 250, 250},
      {L"color='FF0000' begin-transparent='100' end-transparent='100'", RGB(0, 0, 255),
       CPoint(15, 10), 0, 0, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.attributes));
    ControlTestHost host;
    ASSERT_TRUE(
        host.LoadControls((L"<area name='a' pos='0,0,30,20' " + c.attributes + L"/>").c_str()));
    ASSERT_NE(nullptr, Area(host));
    ASSERT_TRUE(host.Draw(c.background));
    const DWORD rgb = host.PixelRgb(c.probe.x, c.probe.y);
    EXPECT_NEAR(c.red, Channel(rgb, 16), 8);
    EXPECT_NEAR(c.green, Channel(rgb, 8), 8);
    EXPECT_NEAR(c.blue, Channel(rgb, 0), 8);
    // Column 31 lies just beyond the 30 pixel wide area and must keep the background's red.
    EXPECT_EQ(GetRValue(c.background), Channel(host.PixelRgb(31, 10), 16));  // nothing outside
  }
}

TEST(CArea, GradientDirectionTakesOnlyItsWords) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<area name='a' transparent-type='horizontal'/>"));
  CArea* area = Area(host);
  ASSERT_NE(nullptr, area);
  EXPECT_EQ(CArea::kHorizontal, area->GetDirection());
  // The words are case-sensitive, and a refused one leaves the direction set before.
  EXPECT_EQ(E_FAIL, area->SetAttribute(L"transparent-type", L"Vertical", FALSE));
  EXPECT_EQ(CArea::kHorizontal, area->GetDirection());
  // The digits are read as red, green, blue, so "102030" gives a red of 0x10 and a blue of 0x30.
  EXPECT_EQ(0, area->SetAttribute(L"color", L"102030", FALSE));
  EXPECT_EQ(RGB(0x10, 0x20, 0x30), area->GetColor());
  EXPECT_EQ(E_FAIL, area->SetAttribute(L"dashstyle", L"dot", FALSE));
}
