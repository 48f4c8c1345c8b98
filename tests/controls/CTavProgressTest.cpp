/*
 * Checks a progress bar's arithmetic, drawing, ticking and attribute parsing. The fill width is
 * first computed by a static function without any control, then measured on a drawn bar by
 * counting its columns. Ticks are delivered by calling OnTimer directly, so running is tested step
 * by step and without waiting. The host records update and wake requests; the tests clear the
 * records or note the count first, so that only the effect of the next call is measured.
 */
#include "controls/standard/CTavProgress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TestImageFile.h"

using testing::HasSubstr;

namespace {

// Written as PixelRgb reports them. The image writer adds 0xFF000000 to make them opaque.
const DWORD kTrack = 0x0000FF;
const DWORD kFill = 0xFF0000;

// The control strip's two frames, 10 x 10: the track blue, the fill red.
std::wstring WriteBarStrip(const TempFolder& folder) {
  return TestImageFile::WritePng(folder, L"bar.png", 20, 10, [](int x, int) {
    return x < 10 ? 0xFF000000 | kTrack : 0xFF000000 | kFill;
  });
}

// Looks for the name p only, so the markup of each test has to give its bar that name.
CTavProgress* Bar(ControlTestHost& host) {
  return dynamic_cast<CTavProgress*>(host.FindControl(L"p"));
}

// One past the last column of row y that shows the fill; 0 when none does.
int FillEnd(const ControlTestHost& host, int y, int width) {
  // The scan runs from the right and stops at the first fill pixel. With columns 0 to 44 filled it
  // stops at x = 45, which is also the width of the fill. A gap further left would go unnoticed.
  int x = width;
  while (x > 0 && host.PixelRgb(x - 1, y) != kFill) --x;
  return x;
}

}  // namespace

TEST(CTavProgress, FactoryMakesItWithItsDefaults) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<progress name='p'/>"));
  CTavProgress* bar = Bar(host);
  ASSERT_NE(nullptr, bar);
  EXPECT_STREQ(L"progress", bar->GetClassName());
  EXPECT_EQ(nullptr, bar->GetBaseClassName());
  EXPECT_EQ(0, bar->GetProgress());
  EXPECT_EQ(100, bar->GetMaxValue());
  EXPECT_EQ(3, bar->GetTicksPerStep());
  EXPECT_EQ(2u, bar->GetFrameCount());
  EXPECT_FALSE(bar->GetRun());
  EXPECT_FALSE(bar->GetShowText());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(254, 128, 128, 128), bar->GetTextColor());
  EXPECT_EQ(CControlBaseFont::kAlignCenter, bar->GetHAlign());
  EXPECT_EQ(CControlBaseFont::kAlignMiddle, bar->GetVAlign());
}

TEST(CTavProgress, FillWidthIsTheValuesShareInSixtyFourBits) {
  // The product is formed before the division: 300 * 150000000 is 45000000000, too large for 32
  // bits, and divided by 200000000 it gives 225. Values outside the range give an empty or a full
  // bar, and a maximum or width of zero or less gives 0, so there is no division by zero.
  const struct {
    int width, value, maximum, fill;
  } cases[] = {
      {100, 45, 100, 45},
      {100, 0, 100, 0},
      {100, 100, 100, 100},
      {100, 150, 100, 100},
      {100, -5, 100, 0},
      {100, 5, 0, 0},
      {100, 5, -10, 0},
      {300, 150000000, 200000000, 225},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MAX, 1, INT_MAX, 1},
      {0, 50, 100, 0},
      {-20, 50, 100, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.fill, CTavProgress::CalcFillWidth(c.width, c.value, c.maximum))
        << c.width << " " << c.value << " " << c.maximum;
  }
}

TEST(CTavProgress, SetProgressClampsAndIsRefusedWhileDisabled) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<progress name='p' pos='0,0,100,10' value='20'/>"));
  CTavProgress* bar = Bar(host);
  // The result is the clamped value, not the one asked for and not the earlier 20.
  EXPECT_EQ(100, bar->SetProgress(150));
  EXPECT_EQ(100, bar->SetProgress(-5));
  EXPECT_EQ(40, bar->SetProgress(40));
  // Cleared so that the list can hold only what the repeated SetProgress(40) causes.
  host.ClearRecords();
  EXPECT_EQ(40, bar->SetProgress(40));
  EXPECT_TRUE(host.Updates().empty()) << "the same value draws nothing";
  bar->SetDisable(TRUE);
  // A refused call returns the value still in force, 40 rather than 70. Starting to run is refused
  // in the same way.
  EXPECT_EQ(40, bar->SetProgress(70));
  EXPECT_FALSE(bar->SetRun(TRUE));
  bar->SetDisable(FALSE);
  // A smaller maximum brings the value under it and draws the bar again.
  host.ClearRecords();
  bar->SetMaxValue(30);
  EXPECT_EQ(30, bar->GetProgress());
  ASSERT_FALSE(host.Updates().empty());
  EXPECT_TRUE(host.Updates().back().update);
}

TEST(CTavProgress, DrawsTheFillAsWideAsTheValuesShare) {
  FreshSystem system;
  const std::wstring strip = WriteBarStrip(system.Folder());
  ASSERT_FALSE(strip.empty());
  // The bar is 100 pixels wide, so the expected fill equals the percentage: 150000000 of 200000000
  // is 75. A maximum of zero or less draws the track alone.
  const struct {
    LPCWSTR attributes;
    int fill;
  } cases[] = {
      {L"value='45'", 45},
      {L"value='0'", 0},
      {L"value='100'", 100},
      {L"max-value='0' value='5'", 0},
      {L"max-value='-3' value='5'", 0},
      {L"max-value='200000000' value='150000000'", 75},
      {L"value='400'", 100},
      {L"value='-40'", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.attributes));
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(
        (L"<progress name='p' pos='0,0,100,10' image='" + strip + L"' " + c.attributes + L"/>")
            .c_str()));
    ASSERT_TRUE(host.Repaint());
    EXPECT_EQ(c.fill, FillEnd(host, 5, 100));
    // A full bar covers column 99 as well, so the track can be probed only when the fill is
    // shorter.
    if (c.fill < 100) {
      EXPECT_EQ(kTrack, host.PixelRgb(99, 5)) << "the track under the rest";
    }
    // The bar covers columns 0 to 99; column 100 is the first that has to keep the host's white.
    EXPECT_EQ(0xFFFFFFu, host.PixelRgb(100, 5)) << "nothing past the bar";
  }
}

TEST(CTavProgress, ForeAndBackImagesReplaceTheStrip) {
  FreshSystem system;
  // The strip is still given, in blue and red. Only green and yellow pixels therefore prove that
  // the two separate images take its place.
  const std::wstring strip = WriteBarStrip(system.Folder());
  const std::wstring back = TestImageFile::WritePng(system.Folder(), L"back.png", 10, 10,
                                                    [](int, int) { return 0xFF00FF00; });
  const std::wstring fore = TestImageFile::WritePng(system.Folder(), L"fore.png", 10, 10,
                                                    [](int, int) { return 0xFFFFFF00; });
  ControlTestHost host;
  ASSERT_TRUE(
      host.LoadControls((L"<progress name='p' pos='0,0,100,10' value='30' image='" + strip +
                         L"' img-back='" + back + L"' img-fore='" + fore + L"' head-len='2'/>")
                            .c_str()));
  ASSERT_TRUE(host.Repaint());
  // A value of 30 fills columns 0 to 29, so 29 is the last yellow one, and the back image shows
  // from there on.
  EXPECT_EQ(0xFFFF00u, host.PixelRgb(15, 5));
  EXPECT_EQ(0xFFFF00u, host.PixelRgb(29, 5));
  EXPECT_EQ(0x00FF00u, host.PixelRgb(31, 5));
  EXPECT_EQ(0x00FF00u, host.PixelRgb(90, 5));
}

TEST(CTavProgress, RunningStepsEveryFewTicksAndWrapsBeforeTheMaximum) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<progress name='p' pos='0,0,100,10' max-value='10'/>"));
  CTavProgress* bar = Bar(host);
  EXPECT_TRUE(bar->SetRun(TRUE, 0));
  EXPECT_GT(host.WakeRequests(), 0) << "a running bar asks for ticks";
  // At 3 ticks a step, 33 ticks make 11 steps: 1 to 9, then 0, then 1. The maximum of 10 is never
  // shown, which also keeps each value to a single digit in this string.
  std::string seen;
  for (int tick = 1; tick <= 33; ++tick) {
    EXPECT_TRUE(bar->OnTimer()) << "a running bar keeps the ticks coming";
    if (tick % 3 == 0) seen += std::to_string(bar->GetProgress());
  }
  EXPECT_EQ("12345678901", seen);
  // Disabled, it keeps running; hidden, it rests.
  bar->SetDisable(TRUE);
  // Three ticks are one step, from 1 to 2. Disabling refuses SetProgress and SetRun but doesn't
  // stop a bar that already runs.
  for (int tick = 0; tick < 3; ++tick) bar->OnTimer();
  EXPECT_EQ(2, bar->GetProgress());
  bar->SetDisable(FALSE);
  bar->SetVisible(FALSE);
  // Six ticks would be two steps, so an unchanged 2 shows that hidden ticks are not counted. The
  // FALSE result says that no further ticks are wanted.
  for (int tick = 0; tick < 6; ++tick) EXPECT_FALSE(bar->OnTimer());
  EXPECT_EQ(2, bar->GetProgress());
  // Showing the bar has to raise this count, because a hidden bar has let its ticks end and would
  // otherwise stand still.
  const int wakes = host.WakeRequests();
  bar->SetVisible(TRUE);
  EXPECT_GT(host.WakeRequests(), wakes) << "shown again, it asks for ticks again";
  // Without a positive maximum there is nowhere to run.
  bar->SetMaxValue(0);
  EXPECT_FALSE(bar->OnTimer());
  EXPECT_FALSE(bar->SetRun(FALSE));
  EXPECT_FALSE(bar->OnTimer());
}

TEST(CTavProgress, RunTakesOnlyExactlyTrue) {
  FreshSystem system;
  // The result tells whether the attribute was accepted, not whether the bar runs: "1" and "TRUE"
  // both return 1 yet leave it at rest.
  const struct {
    LPCWSTR value;
    HRESULT result;
    BOOL running;
  } cases[] = {{L"true", 1, TRUE}, {L"1", 1, FALSE}, {L"TRUE", 1, FALSE}, {L"", E_FAIL, FALSE}};
  for (const auto& c : cases) {
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(L"<progress name='p' pos='0,0,100,10'/>"));
    EXPECT_EQ(c.result, Bar(host)->SetAttribute(L"run", c.value, TRUE));
    EXPECT_EQ(c.running, Bar(host)->GetRun()) << testing::PrintToString(c.value);
  }
}

TEST(CTavProgress, ValueTextShowsAPercentOnlyForAMaximumOfAHundred) {
  FreshSystem system;
  // With another maximum the plain value is shown and not converted: 90 of 200 stays "90" rather
  // than "45%". The title comes first and brings its own space.
  const struct {
    LPCWSTR attributes;
    LPCWSTR text;
  } cases[] = {{L"value='45'", L"45%"},
               {L"max-value='200' value='90'", L"90"},
               {L"title='Done ' value='7'", L"Done 7%"}};
  for (const auto& c : cases) {
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(
        (L"<progress name='p' pos='0,0,100,10' show-text='1' " + std::wstring(c.attributes) + L"/>")
            .c_str()));
    EXPECT_STREQ(c.text, Bar(host)->GetValueText().GetString());
    // Checks only that drawing with the text switched on succeeds, not how the text looks.
    EXPECT_TRUE(host.Repaint());
  }
}

TEST(CTavProgress, BadValuesAreBroughtIntoRangeWithALogLine) {
  FreshSystem system;
  // One image exists but can't be decoded and the other doesn't exist at all, so both kinds of
  // failure are covered.
  const std::wstring broken = system.Folder().Write(L"broken.png", "not an image");
  ControlTestHost host;
  // Bad attributes must not fail the load; the control is made with corrected values.
  ASSERT_TRUE(host.LoadControls(
      (L"<progress name='p' pos='0,0,100,10' value='250' timer-count='-4' head-len='-9' "
       L"img-fore='" +
       broken + L"' img-back='missing.png'/>")
          .c_str()));
  CTavProgress* bar = Bar(host);
  EXPECT_EQ(100, bar->GetProgress());
  // The lowest number of ticks per step is 1, so -4 becomes 1, whereas the head length may be 0.
  EXPECT_EQ(1, bar->GetTicksPerStep());
  EXPECT_EQ(0, bar->GetHeadLength());
  EXPECT_EQ(nullptr, bar->GetForeImage());
  EXPECT_EQ(nullptr, bar->GetBackImage());
  // With both images null the bar still has to draw.
  EXPECT_TRUE(host.Repaint());
  const std::string log = system.Log();
  EXPECT_THAT(log, HasSubstr("value 250 lies outside 0 to 100"));
  EXPECT_THAT(log, HasSubstr("timer-count"));
  EXPECT_THAT(log, HasSubstr("head-len"));
  EXPECT_THAT(log, HasSubstr("img-fore"));
}
