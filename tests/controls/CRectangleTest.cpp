/*
 * Checks the rect control by loading it from XML or building it in code, drawing it over a known
 * background and probing single pixels. Fill, frame and the two transparency percentages are
 * judged together by the colour that ends up on the host. The percentages say how much of the fill
 * shows inside the frame: at 0 the background comes through, at 100 the fill covers it.
 */
#include "controls/standard/CRectangle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"

namespace {

// Written as 0xRRGGBB, the order that PixelRgb returns. The RGB macro used for the backgrounds
// puts red in the lowest byte instead, so the two forms must not be mixed.
const DWORD kWhite = 0xFFFFFF;
const DWORD kGreen = 0x008000;
const DWORD kRed = 0xFF0000;

CRectangle* Rect(ControlTestHost& host) {
  return dynamic_cast<CRectangle*>(host.FindControl(L"r"));
}

int Red(DWORD rgb) {
  return static_cast<int>((rgb >> 16) & 0xFF);
}

struct Probe {
  int x, y;
  DWORD rgb;
};

}  // namespace

TEST(CRectangle, FactoryMakesItWithItsDefaults) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<rect name='r'/>"));
  CRectangle* rect = Rect(host);
  ASSERT_NE(nullptr, rect);
  EXPECT_STREQ(L"rect", rect->GetClassName());
  EXPECT_EQ(nullptr, rect->GetBaseClassName());
  EXPECT_TRUE(rect->IsClass(L"rect"));
  EXPECT_EQ(CRectangle::kVertical, rect->GetDirection());
  EXPECT_EQ(100, rect->GetBeginPercent());
  EXPECT_EQ(100, rect->GetEndPercent());
  EXPECT_EQ(1, rect->GetFrameWidth());
  EXPECT_EQ(0, rect->GetDashStyle());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(254, 255, 255, 255), rect->GetFillColor());
  EXPECT_EQ(0u, rect->GetFrameColor());
}

TEST(CRectangle, DrawsFillFrameAndTheBackgroundShowingBack) {
  FreshSystem system;
  // 30 x 20 rectangles over white.
  const struct {
    // Colours in the attributes start with alpha, so '255,0,128,0' is opaque kGreen. The frame of
    // width 3 is expected inset, not at the edge: its line is found at column 3 and row 3, and on
    // the far sides at 30 - 3 = 27 and 20 - 3 = 17, while column 0 still shows the fill.
    std::wstring attributes;
    std::vector<Probe> probes;
  } cases[] = {
      // Only a fill: solid, and the default frame colour is invisible.
      {L"color='255,0,128,0'",
       {{0, 0, kGreen}, {1, 1, kGreen}, {15, 10, kGreen}, {28, 18, kGreen}, {29, 19, kGreen}}},
      {L"color='255,0,128,0' crframe='255,255,0,0' frame-width='3'",
       {{3, 10, kRed},
        {27, 10, kRed},
        {15, 3, kRed},
        {15, 17, kRed},
        {0, 10, kGreen},
        {0, 0, kGreen},
        {15, 10, kGreen}}},
      {L"color='255,0,128,0' crframe='255,255,0,0' frame-width='0'",
       {{0, 0, kGreen}, {15, 0, kGreen}, {29, 19, kGreen}}},
      // Nothing of the fill shows inside the frame; the frame line's own row and column do.
      {L"color='255,0,128,0' begin-transparent='0' end-transparent='0'",
       {{0, 0, kGreen},
        {15, 0, kGreen},
        {0, 10, kGreen},
        {1, 1, kWhite},
        {15, 10, kWhite},
        {29, 19, kWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.attributes));
    ControlTestHost host;
    ASSERT_TRUE(
        host.LoadControls((L"<rect name='r' pos='0,0,30,20' " + c.attributes + L"/>").c_str()));
    ASSERT_NE(nullptr, Rect(host));
    ASSERT_TRUE(host.Draw(RGB(255, 255, 255)));
    for (const Probe& probe : c.probes) {
      EXPECT_EQ(probe.rgb, host.PixelRgb(probe.x, probe.y)) << probe.x << "," << probe.y;
    }
    EXPECT_EQ(kWhite, host.PixelRgb(30, 10));  // nothing outside
  }
}

TEST(CRectangle, DefaultFillIsNearlyOpaqueWhite) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<rect name='r' pos='0,0,30,20'/>"));
  // Black makes the white fill visible. With alpha 254 it comes out at about 254 per channel, so
  // the limit of 250 leaves room for rounding.
  ASSERT_TRUE(host.Draw(RGB(0, 0, 0)));
  for (CPoint point : {CPoint(0, 0), CPoint(15, 10), CPoint(29, 19)}) {
    const DWORD rgb = host.PixelRgb(point.x, point.y);
    EXPECT_GE(Red(rgb), 250) << point.x << "," << point.y;
    EXPECT_GE(static_cast<int>(rgb & 0xFF), 250);
  }
}

TEST(CRectangle, GradientRunsFromBeginToEnd) {
  FreshSystem system;
  // A black fill over white: the red channel tells how much background shows.
  const struct {
    std::wstring attributes;
    // The first points lie at 1, not 0, because row 0 and column 0 keep the full fill and would
    // hide the start of the gradient.
    CPoint first, last;
  } cases[] = {
      {L"transparent-type='vertical'", CPoint(15, 1), CPoint(15, 19)},
      {L"transparent-type='horizontal'", CPoint(1, 10), CPoint(29, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.attributes));
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls((L"<rect name='r' pos='0,0,30,20' color='255,0,0,0' "
                                   L"begin-transparent='0' end-transparent='100' " +
                                   c.attributes + L"/>")
                                      .c_str()));
    ASSERT_TRUE(host.Draw(RGB(255, 255, 255)));
    EXPECT_EQ(255, Red(host.PixelRgb(c.first.x, c.first.y)));
    // The last point is one pixel short of the end, so a little white may remain: at row 19 of 20,
    // an even gradient leaves about 5 percent of 255, or 13.
    EXPECT_LT(Red(host.PixelRgb(c.last.x, c.last.y)), 30);
    EXPECT_EQ(0, Red(host.PixelRgb(0, 0)));  // the frame line's row and column keep the fill
  }
}

TEST(CRectangle, AttributesTakeOnlyTheirWords) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(
      host.LoadControls(L"<rect name='r' dashstyle='dashdot' transparent-type='horizontal'/>"));
  CRectangle* rect = Rect(host);
  ASSERT_NE(nullptr, rect);
  // The numbers match the GDI+ dash styles: DashStyleDashDot is 3, and the word "dotdot" below
  // gives 4, DashStyleDashDotDot.
  EXPECT_EQ(3, rect->GetDashStyle());
  EXPECT_EQ(CRectangle::kHorizontal, rect->GetDirection());
  const struct {
    LPCWSTR name, value;
    HRESULT result;
  } cases[] = {
      {L"dashstyle", L"dotdot", 0},
      {L"dashstyle", L"Dot", E_FAIL},
      {L"dashstyle", L"dotted", E_FAIL},
      {L"transparent-type", L"diagonal", E_FAIL},
      {L"transparent-type", L"vertical", 0},
      {L"frame-width", L"-4", 0},
      {L"unknown", L"1", E_FAIL},
  };
  // The rows run in order on one control, so each starts with the values that the rows before it
  // set.
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, rect->SetAttribute(c.name, c.value, FALSE)) << c.name << "=" << c.value;
  }
  // Set by the first row: the refused "Dot" and "dotted" after it changed nothing. "Dot" fails
  // although GDI+ has such a style, as the words are matched by case.
  EXPECT_EQ(4, rect->GetDashStyle());
  EXPECT_EQ(CRectangle::kVertical, rect->GetDirection());
  // A negative width is accepted with result 0 but stored as 0, not refused.
  EXPECT_EQ(0, rect->GetFrameWidth());
}

TEST(CRectangle, CodeBuiltSeparatorTakesNoInput) {
  FreshSystem system;
  ControlTestHost host;
  // The control is handed to the host by AddControl and is not deleted here.
  auto* line = new CRectangle(nullptr, &host, static_cast<UINT>(-1), CRect(2, 5, 40, 6),
                              Gdiplus::Color::MakeARGB(255, 0, 0, 255));
  host.AddControl(line);
  EXPECT_FALSE(line->GetResponse());
  EXPECT_FALSE(line->GetDisable());
  EXPECT_TRUE(line->GetVisible());
  EXPECT_EQ(1, line->GetFrameWidth());
  EXPECT_EQ(100, line->GetBeginPercent());
  ASSERT_TRUE(host.Draw(RGB(255, 255, 255)));
  // The right and bottom of a CRect are exclusive, so (2, 5, 40, 6) covers columns 2 to 39 of row
  // 5 alone. Column 39 is the last one painted, and row 6 stays white.
  EXPECT_EQ(0x0000FFu, host.PixelRgb(2, 5));
  EXPECT_EQ(0x0000FFu, host.PixelRgb(39, 5));
  EXPECT_EQ(kWhite, host.PixelRgb(20, 6));
}
