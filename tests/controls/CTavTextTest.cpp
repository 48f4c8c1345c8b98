// The text control: drawn into a DIB through the test host and read back as pixels (the band a
// scroll position shows, the marked substring, the hover colour, the background), its scroll
// bar and wheel, bad attribute values, and the wheel scrolling a long text in a real dialog.
#include "controls/standard/CTavText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "controls/base/CTavScrollVertical.h"
#include "core/CTavHandler.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TestImageFile.h"
#include "windows/CDlgBase.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// IsInk counts every other value as ink, so it suits pictures repainted on the host's default
// white background and not those given a coloured parent.
const DWORD kWhite = 0xFFFFFF;

// Long enough to wrap into many lines in the widths used here.
const wchar_t kLongTitle[] =
    L"The quick brown fox jumps over the lazy dog and runs on through the long grass of the "
    L"meadow, past the old mill, over the bridge and along the river until the evening comes "
    L"and the light fades over the hills behind the village.";

// Pixels read back from the host are 0xRRGGBB, the reverse of a COLORREF's byte order: RGB(40, 80,
// 120) comes back as 0x285078, and Red then gives 0x28, which is 40.
int Red(DWORD rgb) {
  return static_cast<int>((rgb >> 16) & 0xFF);
}
int Green(DWORD rgb) {
  return static_cast<int>((rgb >> 8) & 0xFF);
}
int Blue(DWORD rgb) {
  return static_cast<int>(rgb & 0xFF);
}
// The thresholds accept the solid inside of a glyph and reject its smoothed edge: pure red half
// blended with white is about (255, 128, 128) and fails the green and blue limits. A test
// therefore needs letters thick enough to have solid pixels, which is why the colour tests set a
// large fontwidth.
bool IsStrongRed(DWORD rgb) {
  return Red(rgb) > 180 && Green(rgb) < 90 && Blue(rgb) < 90;
}
bool IsStrongBlue(DWORD rgb) {
  return Blue(rgb) > 180 && Red(rgb) < 90 && Green(rgb) < 90;
}
// The comparison is exact, so even the faintest smoothed edge of a glyph counts as ink.
bool IsInk(DWORD rgb) {
  return rgb != kWhite;
}

// The rectangle is half-open like any CRect: right and bottom are excluded, so an empty rectangle
// gives 0 and CRect(0, 0, 100, 6) covers exactly 600 pixels.
template <typename Test>
int CountPixels(const ControlTestHost& host, CRect rect, Test test) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) count += test(host.PixelRgb(x, y)) ? 1 : 0;
  }
  return count;
}

// The lowest row of the rectangle with a pixel that passes the test; -1 when none does.
template <typename Test>
int LowestRow(const ControlTestHost& host, CRect rect, Test test) {
  // Scanning upwards from the bottom makes the first hit the answer.
  for (int y = rect.bottom - 1; y >= rect.top; --y) {
    for (int x = rect.left; x < rect.right; ++x) {
      if (test(host.PixelRgb(x, y))) return y;
    }
  }
  return -1;
}

// Pixels of the columns [left, right) that differ between rows [0, rows) of the band and the
// rows of the reference that start at referenceTop.
int BandMismatches(const ControlTestHost& band, const ControlTestHost& reference, int left,
                   int right, int rows, int referenceTop) {
  // The comparison is exact, so it works only if both hosts wrap and place the text alike, which
  // means the same text width in both. The caller must keep referenceTop + rows within the
  // reference picture.
  int mismatches = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = left; x < right; ++x) {
      mismatches += band.PixelRgb(x, y) != reference.PixelRgb(x, referenceTop + y) ? 1 : 0;
    }
  }
  return mismatches;
}

// The attributes are pasted in unescaped, with values in single quotes, so a value must not hold
// an apostrophe or markup. The name t is the one LoadText looks up and the one a registered
// handler reports.
std::wstring TextXml(const std::wstring& attributes) {
  return L"<text name='t' " + attributes + L"/>";
}

// A null result means that the XML failed to load, or that the control was not found or is of
// another class, so each test asserts on it first. The pointer is a borrowed one, used while the
// host is alive.
CTavText* LoadText(ControlTestHost& host, const std::wstring& attributes) {
  if (!host.LoadControls(TextXml(attributes).c_str())) return nullptr;
  return dynamic_cast<CTavText*>(host.FindControl(L"t"));
}

// Moves the bar as the user would: the position, then the bar's notification.
void MoveBar(CTavText& text, int position) {
  text.GetScrollBar()->SetScrollCurrentPos(position);
  // The notification makes the text ask for a redraw, as
  // BarNotificationsRedrawTheTextAndReachItsHandler checks. Callers still have to repaint the host
  // before they read the offset or the pixels.
  text.OnMessage(CTavText::kScrollBarId, NOTIFY_POSITION, static_cast<WPARAM>(position), 0);
}

// Keeps the calls in order as "name:message", so message 5 from the control t becomes "t:5". The
// parameters are dropped, and the returned 0 is also the result the test expects from the text's
// OnMessage.
class RecordingHandler : public CTavHandler {
 public:
  LRESULT OnTavMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
    calls.push_back(std::wstring(name.GetString()) + L":" + std::to_wstring(msg));
    return 0;
  }
  std::vector<std::wstring> calls;
};

}  // namespace

TEST(CTavText, FactoryMakesItWithItsDefaultsAndItsScrollBar) {
  FreshSystem system;
  ControlTestHost host;
  CTavText* text = LoadText(host, L"");
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ(L"text", text->GetClassName());
  EXPECT_EQ(nullptr, text->GetBaseClassName());
  EXPECT_TRUE(text->IsClass(L"text"));
  EXPECT_EQ(1u, text->GetFrameCount());
  EXPECT_EQ(8, text->GetScrollWidth());
  EXPECT_FALSE(text->IsScrollImageLoaded());
  // The optional colours have default values even when they were not given, so the flags, and not
  // the colour values, tell whether an attribute set them.
  EXPECT_FALSE(text->IsHoverColorSet());
  EXPECT_FALSE(text->IsShadowColorSet());
  EXPECT_FALSE(text->IsBackColorSet());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(255, 0, 128, 0), text->GetBackColor());
  // The default has an alpha of 254, so it differs from an opaque black set by attribute. The
  // failed CrText case in the next test relies on this same value, 0xFE000000.
  EXPECT_EQ(Gdiplus::Color::MakeARGB(254, 0, 0, 0), text->GetTextColor());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(255, 128, 80, 80), text->GetHoverColor());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(255, 80, 80, 80), text->GetShadowColor());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(255, 237, 128, 27), text->GetMarkColor());
  EXPECT_TRUE(text->GetMarkText().IsEmpty());
  EXPECT_EQ(0, text->GetMarkStart());
  EXPECT_EQ(0, text->GetHoverState());
  EXPECT_EQ(0, text->GetContentHeight());
  EXPECT_EQ(0, text->GetBkTransparent());
  CTavScrollVertical* bar = text->GetScrollBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_THAT(text->GetControls(), ElementsAre(bar));
  EXPECT_EQ(CTavText::kScrollBarId, bar->GetID());
  // The bar runs from the control's right edge less the scroll width to the right edge. The
  // control has no position yet, so with the default width of 8 that is 0 - 8 = -8 to 0.
  EXPECT_EQ(CRect(-8, 0, 0, 0), bar->GetRect());
  // Nothing has been painted yet. The bar starts visible, and the first paint hides it when the
  // text fits.
  EXPECT_TRUE(bar->GetVisible());
}

TEST(CTavText, AttributesSetTheirFieldsAndUnknownOnesFail) {
  FreshSystem system;
  // A result of 1 means the attribute was accepted, even if its value was then corrected: a
  // bk-transparent of 1000 becomes 100 and a scroll-width of -5 becomes the default 8. Four
  // numbers in a colour are alpha, red, green and blue, so 10,20,30,40 is 0x0A141E28; with three
  // numbers or six hex digits the alpha is 255.
  const struct {
    const wchar_t* name;
    const wchar_t* value;
    HRESULT result;
    // The lambdas capture nothing, which is what lets them convert to this plain function pointer.
    bool (*holds)(const CTavText&);
  } cases[] = {
      {L"crtext", L"FF8000", 1, [](const CTavText& t) { return t.GetTextColor() == 0xFFFF8000; }},
      {L"crmark", L"0,0,255", 1, [](const CTavText& t) { return t.GetMarkColor() == 0xFF0000FF; }},
      {L"crhover", L"10,20,30,40", 1,
       [](const CTavText& t) { return t.IsHoverColorSet() && t.GetHoverColor() == 0x0A141E28; }},
      {L"crshadow", L"00FF00", 1,
       [](const CTavText& t) { return t.IsShadowColorSet() && t.GetShadowColor() == 0xFF00FF00; }},
      {L"crback", L"0,0,255", 1,
       [](const CTavText& t) { return t.IsBackColorSet() && t.GetBackColor() == 0xFF0000FF; }},
      // The three optional colours count as given only with a value.
      {L"crhover", L"", E_FAIL, [](const CTavText& t) { return !t.IsHoverColorSet(); }},
      {L"crshadow", L"", E_FAIL, [](const CTavText& t) { return !t.IsShadowColorSet(); }},
      {L"crback", L"", E_FAIL, [](const CTavText& t) { return !t.IsBackColorSet(); }},
      {L"mask", L"beta", 1, [](const CTavText& t) { return t.GetMarkText() == L"beta"; }},
      {L"scroll-width", L"12", 1, [](const CTavText& t) { return t.GetScrollWidth() == 12; }},
      {L"scroll-width", L"0", 1, [](const CTavText& t) { return t.GetScrollWidth() == 0; }},
      {L"scroll-width", L"-5", 1, [](const CTavText& t) { return t.GetScrollWidth() == 8; }},
      {L"scroll-width", L"abc", 1, [](const CTavText& t) { return t.GetScrollWidth() == 0; }},
      {L"bk-transparent", L"40", 1, [](const CTavText& t) { return t.GetBkTransparent() == 40; }},
      {L"bk-transparent", L"1000", 1,
       [](const CTavText& t) { return t.GetBkTransparent() == 100; }},
      {L"bk-transparent", L"-3", 1, [](const CTavText& t) { return t.GetBkTransparent() == 0; }},
      {L"img-scroll", L"201", 1, [](const CTavText& t) { return t.IsScrollImageLoaded() == TRUE; }},
      {L"img-scroll", L"", E_FAIL, [](const CTavText& t) { return !t.IsScrollImageLoaded(); }},
      {L"img-scroll", L"missing.png", E_FAIL,
       [](const CTavText& t) { return !t.IsScrollImageLoaded(); }},
      {L"img-scroll", L"skin:IDB_NONE", E_FAIL,
       [](const CTavText& t) { return !t.IsScrollImageLoaded(); }},
      {L"img-scroll", L"9999", E_FAIL, [](const CTavText& t) { return !t.IsScrollImageLoaded(); }},
      // Names are case-sensitive; the font base's come first.
      {L"CrText", L"FF0000", E_FAIL,
       [](const CTavText& t) { return t.GetTextColor() == 0xFE000000; }},
      {L"nosuch", L"1", E_FAIL, [](const CTavText&) { return true; }},
      {L"title", L"Hello", 1,
       [](const CTavText& t) { return const_cast<CTavText&>(t).GetTitle() == L"Hello"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name) + L"=" + c.value));
    // Each case gets a new control with neither parent nor host, so a flag set by one case cannot
    // make a later one pass.
    CTavText text(nullptr, nullptr);
    EXPECT_EQ(c.result, text.SetAttribute(c.name, c.value, TRUE));
    EXPECT_TRUE(c.holds(text));
  }
  // The missing image and the negative width must leave a trace in the log; the width is logged
  // although SetAttribute accepts it.
  EXPECT_THAT(system.Log(), HasSubstr("missing.png"));
  EXPECT_THAT(system.Log(), HasSubstr("scroll-width=\"-5\""));
}

// The expected offset is (content - height) * position / range, rounded down, with the position
// first limited to 0..range. The first row gives (200 - 100) * 100 / 200 = 50. It is 0 when the
// content fits or when height or range is not positive. The last row gives 999999999.5 before
// rounding, and its product needs 64-bit arithmetic.
TEST(CTavText, ScrollOffsetStaysInsideTheContentForAnyNumbers) {
  const struct {
    int content, height, position, range, offset;
  } cases[] = {
      {200, 100, 100, 200, 50},  // twice as tall, at half the range: a quarter of the content
      {200, 100, 200, 200, 100},
      {200, 100, 0, 200, 0},
      {100, 100, 50, 100, 0},  // fits
      {50, 100, 50, 100, 0},
      {200, 100, 100, 0, 0},  // no range
      {200, 100, 100, -5, 0},
      {200, 0, 100, 200, 0},  // no height
      {200, -10, 100, 200, 0},
      {200, 100, -40, 200, 0},    // a position before the range
      {200, 100, 900, 200, 100},  // a position past it: the last band
      // Products far beyond 32 bits.
      {INT_MAX, 1, INT_MAX, INT_MAX, INT_MAX - 1},
      {INT_MAX, 1000, INT_MAX / 2, INT_MAX, (INT_MAX - 1000) / 2},
      {2000000000, 1000000000, 1999999999, 2000000000, 999999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.content << " " << c.height << " " << c.position << " " << c.range);
    EXPECT_EQ(c.offset, CTavText::CalcScrollOffset(c.content, c.height, c.position, c.range));
  }
}

TEST(CTavText, TextThatFitsShowsNoBarAndPaintsFromTheTop) {
  FreshSystem system;
  ControlTestHost host;
  CTavText* text = LoadText(host, L"pos='0,0,200,100' title='Hello' img-scroll='201'");
  ASSERT_NE(nullptr, text);
  ASSERT_TRUE(host.Repaint());
  EXPECT_FALSE(text->GetScrollBar()->GetVisible());
  // The text is one line high, but the content height is raised to the control's own height of
  // 100, so there is nothing to scroll over.
  EXPECT_EQ(100, text->GetContentHeight());
  EXPECT_EQ(0, text->GetScrollOffset());
  EXPECT_GT(CountPixels(host, CRect(0, 0, 60, 20), IsInk), 10) << "the word in the first line";
  // Rows 30 to 99 lie below the first line, so ink there would mean that the text did not start at
  // the top.
  EXPECT_EQ(0, CountPixels(host, CRect(0, 30, 200, 100), IsInk));
  // With nothing to scroll the wheel is not taken.
  EXPECT_FALSE(text->OnScroll(TRUE, TRUE, CPoint(50, 50)));
  EXPECT_EQ(0, text->GetScrollBar()->GetScrollCurrentPos());
}

TEST(CTavText, BarAtHalfOfATextTwiceAsTallPaintsTheBandAtAQuarter) {
  FreshSystem system;
  const std::wstring title = std::wstring(L"title='") + kLongTitle + L"'";
  // The whole text, to compare the bands with.
  ControlTestHost reference(CRect(0, 0, 150, 600));
  CTavText* whole = LoadText(reference, L"pos='0,0,150,600' " + title);
  ASSERT_NE(nullptr, whole);
  ASSERT_TRUE(reference.Draw());
  ASSERT_FALSE(whole->GetScrollBar()->GetVisible());
  // The height is taken from the bar's range because the content height of a text that fits is
  // raised to the control's height, 600 here. The range keeps the measured height even while the
  // bar is hidden.
  const int textHeight = whole->GetScrollBar()->GetScrollMaxRange();
  // These limits keep the test meaningful: the reference must show the whole text, and half of it
  // must still be a view of several lines.
  ASSERT_GT(textHeight, 80);
  ASSERT_LT(textHeight, 600);

  const int height = textHeight / 2;
  ControlTestHost host(CRect(0, 0, 150, height));
  CTavText* text = LoadText(host, L"pos='0,0,150," + std::to_wstring(height) + L"' " + title);
  ASSERT_NE(nullptr, text);
  ASSERT_TRUE(host.Repaint());
  CTavScrollVertical* bar = text->GetScrollBar();
  EXPECT_TRUE(bar->GetVisible());
  EXPECT_EQ(textHeight, bar->GetScrollMaxRange());
  EXPECT_EQ(textHeight, text->GetContentHeight());
  // All 150 columns can be compared because there is no scroll image: the visible bar then takes
  // no width from the text, so both hosts wrap it alike.
  EXPECT_EQ(0, BandMismatches(host, reference, 0, 150, height, 0));

  MoveBar(*text, textHeight / 2);
  ASSERT_TRUE(host.Repaint());
  const int offset = text->GetScrollOffset();
  // The same formula as CalcScrollOffset. With a text of 200 rows, the view is 100 high and the
  // position 100, so the offset is 100 * 100 / 200 = 50, a quarter of the text.
  EXPECT_EQ((textHeight - height) * (textHeight / 2) / textHeight, offset);
  // An independent check of the quarter; the tolerance of one row absorbs the integer divisions of
  // an odd text height.
  EXPECT_NEAR(textHeight / 4.0, offset, 1.0);
  EXPECT_GT(CountPixels(host, CRect(0, 0, 150, height), IsInk), 50);
  EXPECT_EQ(0, BandMismatches(host, reference, 0, 150, height, offset));
}

TEST(CTavText, WithoutAScrollImageTheBarKeepsItsPlaceButStillShows) {
  FreshSystem system;
  const std::wstring title = std::wstring(L"title='") + kLongTitle + L"'";
  ControlTestHost host;
  CTavText* plain = LoadText(host, L"pos='10,10,110,40' " + title);
  ASSERT_NE(nullptr, plain);
  ASSERT_TRUE(host.Repaint());
  // Without an image the bar is not laid out when the control gets its position, so it keeps its
  // initial rectangle, and the text keeps its full width of 100. It is still marked visible
  // because the text overflows.
  EXPECT_EQ(CRect(-8, 0, 0, 0), plain->GetScrollBar()->GetRect());
  EXPECT_TRUE(plain->GetScrollBar()->GetVisible());
  EXPECT_EQ(100, plain->GetTextWidth());

  ControlTestHost skinned;
  CTavText* text =
      LoadText(skinned, L"pos='10,10,110,40' img-scroll='201' scroll-width='12' " + title);
  ASSERT_NE(nullptr, text);
  // With the image loaded the bar takes the 12 columns up to the right edge, 110 - 12 = 98, and
  // leaves 100 - 12 = 88 for the text.
  EXPECT_EQ(CRect(98, 10, 110, 40), text->GetScrollBar()->GetRect());
  EXPECT_EQ(88, text->GetTextWidth());
  text->SetRect(CRect(0, 0, 50, 90));
  // SetRect must move the bar at once, without a repaint: 50 - 12 = 38.
  EXPECT_EQ(CRect(38, 0, 50, 90), text->GetScrollBar()->GetRect());
}

TEST(CTavText, EveryDrawnLineCanBeScrolledToWithAnIconAndAWideBar) {
  FreshSystem system;
  // The icon (the fixture's 32 x 8 strip) puts the title at x 37, and the bar takes 12 of the
  // right: the title wraps in 101 pixels, and must be measured in the same.
  const std::wstring attributes =
      std::wstring(L"image='201' img-scroll='201' scroll-width='12' title='") + kLongTitle + L"'";
  ControlTestHost reference(CRect(0, 0, 150, 900));
  CTavText* whole = LoadText(reference, L"pos='0,0,150,900' " + attributes);
  ASSERT_NE(nullptr, whole);
  ASSERT_EQ(37, whole->GetTextLeft());
  // 150 - 37 for the icon - 12 for the bar = 101. If the title were measured in a wider column
  // than it is drawn in, the measured height would be too small and the last lines could not be
  // reached.
  ASSERT_EQ(101, whole->GetTextWidth());
  ASSERT_TRUE(reference.Draw());
  ASSERT_FALSE(whole->GetScrollBar()->GetVisible());

  const int height = 40;
  ControlTestHost host(CRect(0, 0, 150, height));
  CTavText* text = LoadText(host, L"pos='0,0,150,40' " + attributes);
  ASSERT_NE(nullptr, text);
  ASSERT_TRUE(host.Repaint());
  const int content = text->GetContentHeight();
  ASSERT_GT(content, height);
  // The columns from 37 to 150 - 12 = 138 hold the title alone, so neither the icon nor the bar
  // can count as ink or as a mismatch.
  const CRect textColumns(37, 0, 138, 900);
  const int lastInk = LowestRow(reference, textColumns, IsInk);
  // Text below the first view proves that the last line can be seen only by scrolling.
  ASSERT_GT(lastInk, height);
  EXPECT_LT(lastInk, content) << "the last line lies inside what the bar scrolls over";

  MoveBar(*text, text->GetScrollBar()->GetScrollMaxRange());
  ASSERT_TRUE(host.Repaint());
  // With the position equal to the range the formula gives content - height, so the view ends
  // exactly on the last row of the content.
  EXPECT_EQ(content - height, text->GetScrollOffset());
  EXPECT_EQ(0, BandMismatches(host, reference, 37, 138, height, content - height));
}

// Centring must not be applied to a text taller than the control. A text of 90 rows centred in 30
// would start at row -30, and as the scroll offset does not go below 0, its first lines could not
// be reached.
TEST(CTavText, MiddleAlignedTextThatOverflowsKeepsItsFirstAndLastLines) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 150, 30));
  CTavText* text =
      LoadText(host, std::wstring(L"pos='0,0,150,30' valign='middle' title='") + kLongTitle + L"'");
  ASSERT_NE(nullptr, text);
  ASSERT_TRUE(host.Repaint());
  ASSERT_TRUE(text->GetScrollBar()->GetVisible());
  const CRect band(0, 0, 150, 30);
  EXPECT_GT(CountPixels(host, band, IsInk), 50) << "the first lines at the start";
  MoveBar(*text, text->GetScrollBar()->GetScrollMaxRange());
  ASSERT_TRUE(host.Repaint());
  // Looking at the lower half of the view alone shows that the text reaches down to its end there,
  // and does not stop early with blank rows below.
  EXPECT_GT(CountPixels(host, CRect(0, 15, 150, 30), IsInk), 20) << "the last line at the end";
}

TEST(CTavText, MarkColoursOnlyTheFirstOccurrenceAndIgnoresHover) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 400, 40));
  CTavText* text = LoadText(host,
                            L"pos='0,0,400,40' fontwidth='20' title='one beta two beta' "
                            L"mask='beta' crtext='255,255,0,0' crmark='255,0,0,255' "
                            L"crhover='255,0,255,0'");
  ASSERT_NE(nullptr, text);
  ASSERT_TRUE(host.Repaint());
  const CRect all(0, 0, 400, 40);
  // The start values stand for "no blue pixel found"; the assertion on blueRight stops the test
  // before they could enter the arithmetic below.
  int blueLeft = INT_MAX, blueRight = -1;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 400; ++x) {
      if (!IsStrongBlue(host.PixelRgb(x, y))) continue;
      blueLeft = (std::min)(blueLeft, x);
      blueRight = (std::max)(blueRight, x);
    }
  }
  ASSERT_GE(blueRight, 0) << "the mark is drawn in its colour";
  // Both ends are columns that hold blue, hence the + 1.
  const int markWidth = blueRight - blueLeft + 1;
  EXPECT_GT(CountPixels(host, CRect(0, 0, blueLeft, 40), IsStrongRed), 10) << "\"one \"";
  // " two beta" to the right, in the text colour and wider than one "beta".
  int lastRed = -1;
  // Goes in from the right edge and stops at the first column with red, which is the end of the
  // unmarked text. If the second "beta" were marked as well, blueRight would lie at the end of the
  // title, no red would be found, and lastRed would stay -1.
  for (int x = 399; x > blueRight && lastRed < 0; --x) {
    for (int y = 0; y < 40; ++y) {
      if (IsStrongRed(host.PixelRgb(x, y))) lastRed = x;
    }
  }
  EXPECT_GT(lastRed - blueRight, markWidth + 10) << "the second \"beta\" is not marked";
  // Marked text is drawn in the text colour even when hovered and drawn again.
  ASSERT_TRUE(text->OnMouseMove(0, CPoint(5, 5)));
  // Makes the cached surface invalid so that the text is drawn again while hovered. Without this,
  // the absence of green would prove nothing, since the cache still holds the picture from before
  // the hover.
  text->SetUpdate(FALSE);
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(0, CountPixels(host, all, [](DWORD rgb) {
              return Green(rgb) > 180 && Red(rgb) < 90 && Blue(rgb) < 90;
            }));
  EXPECT_GT(CountPixels(host, all, IsStrongRed), 10);
}

// A mark that is not found must not change how the title is laid out: it still wraps, as it does
// without a mask.
TEST(CTavText, MarkThatIsNotInTheTitleLeavesThePlainWrappedText) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 120, 200));
  CTavText* text =
      LoadText(host,
               L"pos='0,0,120,200' fontwidth='16' title='one beta two beta three beta' "
               L"mask='gamma' crtext='255,255,0,0' crmark='255,0,0,255'");
  ASSERT_NE(nullptr, text);
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(0, CountPixels(host, CRect(0, 0, 120, 200), IsStrongBlue));
  EXPECT_GT(CountPixels(host, CRect(0, 0, 120, 20), IsStrongRed), 10);
  // Rows 20 to 59 lie below the first line, so red here can come only from lines that were
  // wrapped.
  EXPECT_GT(CountPixels(host, CRect(0, 20, 120, 60), IsStrongRed), 10) << "wrapped lines";
}

TEST(CTavText, HoverColourShowsOnceTheCacheIsDrawnAgain) {
  FreshSystem system;
  ControlTestHost host;
  CTavText* text = LoadText(host,
                            L"pos='0,0,200,40' fontwidth='20' title='Hover me' "
                            L"crtext='255,255,0,0' crhover='255,0,0,255'");
  ASSERT_NE(nullptr, text);
  const CRect all(0, 0, 200, 40);
  ASSERT_TRUE(host.Repaint());
  ASSERT_GT(CountPixels(host, all, IsStrongRed), 10);
  host.ClearRecords();

  EXPECT_TRUE(text->OnMouseMove(0, CPoint(10, 10)));
  EXPECT_EQ(CTavText::kHover, text->GetHoverState());
  ASSERT_EQ(1u, host.Updates().size());
  // The flag is FALSE, so a hover change repaints from the cache and does not have the text drawn
  // again. This is why the new colour shows only after SetUpdate(FALSE), while a scroll
  // notification is recorded with TRUE.
  EXPECT_FALSE(host.Updates()[0].update) << "a repaint from the cache";
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(0, CountPixels(host, all, IsStrongBlue)) << "the cache still holds the old colour";
  // Nothing asks for a repaint here: the whole surface is drawn.
  text->SetUpdate(FALSE);
  ASSERT_TRUE(host.Draw());
  EXPECT_GT(CountPixels(host, all, IsStrongBlue), 10);
  EXPECT_EQ(0, CountPixels(host, all, IsStrongRed));

  // Pressing and releasing: no click notification, and the hover state follows the mouse.
  host.ClearRecords();
  // The control is already hovered, so a further move inside it changes nothing and is reported as
  // not handled.
  EXPECT_FALSE(text->OnMouseMove(0, CPoint(12, 12)));
  EXPECT_TRUE(text->OnLButtonDown(0, CPoint(12, 12)));
  EXPECT_EQ(CTavText::kPressed, text->GetHoverState());
  // While pressed, even a move outside the control leaves the state alone; the release below
  // decides it by its own position.
  EXPECT_FALSE(text->OnMouseMove(0, CPoint(500, 500))) << "ignored while pressed";
  EXPECT_EQ(CTavText::kPressed, text->GetHoverState());
  EXPECT_TRUE(text->OnLButtonUp(0, CPoint(500, 500)));
  // The button went up at (500, 500), outside the control, so the state goes to normal and not
  // back to hover.
  EXPECT_EQ(CTavText::kNormal, text->GetHoverState());
  EXPECT_THAT(host.Messages(), IsEmpty());
  // The cache was last drawn in the hover colour and has to be made invalid before the red can
  // return.
  text->SetUpdate(FALSE);
  ASSERT_TRUE(host.Repaint());
  EXPECT_GT(CountPixels(host, all, IsStrongRed), 10);

  // Disabled, the text keeps its state.
  text->SetDisable(TRUE);
  // The OnControl entry points check the disabled state, unlike the handlers called directly
  // above. The point (10, 10) is inside the control, so it is the disabling that makes both calls
  // return FALSE.
  EXPECT_FALSE(text->OnControlMouseMove(0, CPoint(10, 10)));
  EXPECT_FALSE(text->OnControlLButtonDown(0, CPoint(10, 10)));
  EXPECT_EQ(CTavText::kNormal, text->GetHoverState());
}

TEST(CTavText, BackgroundIsTheParentsFadedTowardsWhiteOrTheBackColour) {
  FreshSystem system;
  // A COLORREF, given to Repaint as the surface under the control; read back as a pixel it is
  // 0x285078.
  const COLORREF parent = RGB(40, 80, 120);
  // bk-transparent is the percentage of the way from the parent's colour to white. At 50, red is
  // 40 + 215 / 2 = 147 (0x93), green 80 + 175 / 2 = 167 (0xA7) and blue 120 + 135 / 2 = 187
  // (0xBB). A crback colour replaces the parent's and is not faded, even at 100.
  const struct {
    const wchar_t* attributes;
    DWORD rgb;
  } cases[] = {
      {L"", 0x285078},
      {L"bk-transparent='0'", 0x285078},
      {L"bk-transparent='100'", kWhite},
      {L"bk-transparent='50'", 0x93A7BB},
      {L"crback='255,0,128,0'", 0x008000},
      {L"crback='255,0,128,0' bk-transparent='100'", 0x008000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.attributes)));
    ControlTestHost host;
    CTavText* text = LoadText(host, L"pos='10,10,110,60' title='Hi' " + std::wstring(c.attributes));
    ASSERT_NE(nullptr, text);
    ASSERT_TRUE(host.Repaint(parent));
    // The control covers columns 10 to 109 and rows 10 to 59. The points are three of its corners
    // and one low in the middle, clear of the "Hi" at the top left.
    for (const CPoint point : {CPoint(10, 59), CPoint(109, 10), CPoint(109, 59), CPoint(60, 50)}) {
      const DWORD rgb = host.PixelRgb(point.x, point.y);
      // A difference of 2 per channel allows for the rounding of the blend.
      EXPECT_NEAR(Red(c.rgb), Red(rgb), 2) << point.x << "," << point.y;
      EXPECT_NEAR(Green(c.rgb), Green(rgb), 2) << point.x << "," << point.y;
      EXPECT_NEAR(Blue(c.rgb), Blue(rgb), 2) << point.x << "," << point.y;
    }
    // This pixel is compared exactly, because the control must leave its surroundings untouched.
    EXPECT_EQ(0x285078u, host.PixelRgb(9, 9)) << "nothing outside the control";
  }
}

TEST(CTavText, EmptyTitleDrawsOnlyTheBackground) {
  FreshSystem system;
  for (const wchar_t* attributes : {L"", L"mask='x' crshadow='FF0000'", L"img-scroll='201'"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(attributes)));
    ControlTestHost host;
    // Lower than a line of the font: a measured empty line would bring up the bar.
    CTavText* text = LoadText(host, L"pos='0,0,100,6' " + std::wstring(attributes));
    ASSERT_NE(nullptr, text);
    ASSERT_TRUE(host.Repaint(RGB(40, 80, 120)));
    EXPECT_FALSE(text->GetScrollBar()->GetVisible());
    // An empty title counts as no height at all, so the content height is that of the control.
    EXPECT_EQ(6, text->GetContentHeight());
    // All 100 x 6 pixels must be the parent's colour, so neither the mark, nor the shadow, nor the
    // hidden bar may leave a trace.
    EXPECT_EQ(600,
              CountPixels(host, CRect(0, 0, 100, 6), [](DWORD rgb) { return rgb == 0x285078; }));
  }
}

TEST(CTavText, WheelScrollsOneRowPerNotchAndRedrawsOnlyOnAChange) {
  FreshSystem system;
  ControlTestHost host;
  CTavText* text = LoadText(
      host, std::wstring(L"pos='0,0,150,40' img-scroll='201' title='") + kLongTitle + L"'");
  ASSERT_NE(nullptr, text);
  ASSERT_TRUE(host.Repaint());
  CTavScrollVertical* bar = text->GetScrollBar();
  ASSERT_TRUE(bar->GetVisible());
  const int range = bar->GetScrollMaxRange();
  host.ClearRecords();

  // The second argument TRUE scrolls down. One notch moves the bar's position by 10, which is a
  // step on the bar and not a distance in pixels of text.
  EXPECT_TRUE(text->OnScroll(TRUE, TRUE, CPoint(20, 20)));
  EXPECT_EQ(10, bar->GetScrollCurrentPos());
  ASSERT_EQ(1u, host.Updates().size());
  EXPECT_TRUE(host.Updates()[0].update);
  // The update names the text and not its bar, since the text itself has to be painted at its new
  // offset.
  EXPECT_EQ(text, host.Updates()[0].control);
  ASSERT_TRUE(host.Repaint());
  // Ten steps of the bar move the text by (content - 40) * 10 / range rows, fewer than 10 because
  // the view's height is taken off the content.
  EXPECT_EQ((text->GetContentHeight() - 40) * 10 / range, text->GetScrollOffset());

  EXPECT_TRUE(text->OnScroll(TRUE, FALSE, CPoint(20, 20)));
  EXPECT_TRUE(text->OnScroll(TRUE, FALSE, CPoint(20, 20)));
  EXPECT_EQ(0, bar->GetScrollCurrentPos());
  // The records were not cleared in between: one update is from the notch down and one from the
  // first notch up. The second notch up is still taken, so the wheel goes no further, but the
  // position stays 0.
  EXPECT_EQ(2u, host.Updates().size()) << "the notch at the top changes nothing";
  EXPECT_FALSE(text->OnScroll(TRUE, TRUE, CPoint(500, 20))) << "outside the text";
}

TEST(CTavText, BarNotificationsRedrawTheTextAndReachItsHandler) {
  FreshSystem system;
  ControlTestHost host;
  CTavText* text = LoadText(
      host, std::wstring(L"pos='0,0,150,60' img-scroll='201' title='") + kLongTitle + L"'");
  ASSERT_NE(nullptr, text);
  RecordingHandler handler;  // outlives the host's use of it
  text->RegisterHandler(&handler);
  ASSERT_TRUE(host.Repaint());
  host.ClearRecords();
  EXPECT_EQ(0, text->OnMessage(CTavText::kScrollBarId, NOTIFY_POSITION, 30, 0));
  ASSERT_EQ(1u, host.Updates().size());
  EXPECT_TRUE(host.Updates()[0].update);
  EXPECT_THAT(handler.calls, ElementsAre(L"t:5"));

  // The bar's own look changes (the thumb under the mouse) reach the text's parent.
  host.ClearRecords();
  CTavScrollVertical* bar = text->GetScrollBar();
  // The thumb must be there, or its centre would be no valid target for the mouse move.
  ASSERT_TRUE(bar->IsThumbShown());
  const CPoint onThumb = bar->GetThumbRect().CenterPoint();
  EXPECT_TRUE(text->OnMouseMove(0, onThumb));
  EXPECT_EQ(CTavScroll::kThumbHover, bar->GetThumbState());
  ASSERT_FALSE(host.Updates().empty());
  // The bar's request carries the bar's own rectangle, so only that part has to be repainted and
  // not the whole text.
  EXPECT_EQ(bar->GetRect(), host.Updates().back().rect);
  // The bar's own picture is out of date as well, so the next paint draws the thumb in its hover
  // look.
  EXPECT_FALSE(bar->IsUpdateValid());
}

TEST(CTavText, AbsurdlyTallContentIsCutToASurfaceOfBoundedSize) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 400, 100));
  // Words 400 pixels high, one to a line: more rows than the surface may hold at this width.
  std::wstring words;
  for (int i = 0; i < 100; ++i) words += L"I ";
  CTavText* text = LoadText(host, L"pos='0,0,400,100' fontwidth='400' title='" + words + L"'");
  ASSERT_NE(nullptr, text);
  ASSERT_TRUE(host.Repaint());
  // The cap is a number of pixels, so the rows allowed depend on the width: kMaxCachePixels
  // divided by the 400 columns.
  const int cap = static_cast<int>(CTavText::kMaxCachePixels / 400);
  EXPECT_EQ(cap, text->GetContentHeight());
  // The bar's range must be cut along with the content; otherwise its last positions would not
  // match the rows that exist.
  EXPECT_EQ(cap, text->GetScrollBar()->GetScrollMaxRange());
  EXPECT_TRUE(text->IsUpdateValid()) << "the surface was made";
  EXPECT_THAT(system.Log(), HasSubstr("only the first"));
  MoveBar(*text, cap);
  ASSERT_TRUE(host.Repaint());
  // The end of the bar shows the last 100 rows of the cut surface, not rows beyond it.
  EXPECT_EQ(cap - 100, text->GetScrollOffset());
}

TEST(CTavText, BadInputDrawsSafely) {
  FreshSystem system;
  const std::wstring cases[] = {
      L"title='x' scroll-width='99999999' img-scroll='201'",
      L"title='x' scroll-width='2147483647' img-scroll='201'",
      L"title='x' scroll-width='-2147483648' img-scroll='201'",
      L"title='x' bk-transparent='2147483647'",
      L"title='x' crhover='' crshadow='' crback=''",
      L"title='x' img-scroll='missing.png'",
      L"title='x' image='201' img-count='0'",
      L"title='x' image='201' img-count='1000'",
      L"title='a long title that is much wider than the control' image='201' img-count='-1'",
      L"title='x' fontwidth='0'",
      L"title='x' fontwidth='-20'",
      L"title='x' fontname='No Such Face'",
      L"title='one beta' mask='beta' crshadow='FF0000' align='center' valign='bottom'",
      L"title='beta' mask='beta'",
      L"title='x' mask='xx'",
      L"title='' mask=''",
  };
  for (const auto& attributes : cases) {
    // Besides a normal rectangle of 50 x 20 these are an empty one, one of 3 x 2 pixels that is
    // narrower than any bar or icon here, and one with its edges swapped.
    for (LPCWSTR pos : {L"10,10,60,30", L"10,10,10,10", L"10,10,13,12", L"60,30,10,10"}) {
      SCOPED_TRACE(testing::PrintToString(attributes + L" pos=" + pos));
      ControlTestHost host;
      CTavText* text = LoadText(host, L"pos='" + std::wstring(pos) + L"' " + attributes);
      ASSERT_NE(nullptr, text);
      // The second round starts with the cache made invalid by SetUpdate(FALSE), and with the bar
      // position and mouse state the first round left behind.
      for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(host.Repaint());
        text->OnMouseMove(0, CPoint(11, 11));
        text->OnScroll(TRUE, TRUE, CPoint(11, 11));
        text->OnLButtonDown(0, CPoint(11, 11));
        text->OnLButtonUp(0, CPoint(90, 90));
        text->OnMessage(CTavText::kScrollBarId, NOTIFY_POSITION, 0, 0);
        ASSERT_TRUE(host.Repaint());
        text->SetUpdate(FALSE);
      }
      // Whatever the input, the offset must stay between 0 and the content height, because it
      // selects the row at which painting starts.
      EXPECT_GE(text->GetScrollOffset(), 0);
      EXPECT_LE(text->GetScrollOffset(), (std::max)(0, text->GetContentHeight()));
    }
  }
}

// The window test: a long text in a real dialog, scrolled by wheel messages sent to the window.
namespace {

// Away from the screen centre and from the pointer's parking place, as the other window tests.
const int kAsideX = 40;
const int kAsideY = 560;

std::unique_ptr<CDlgBase> OpenDialog(const std::wstring& xml) {
  return AsideDialog::Open(xml, {kAsideX, kAsideY});
}

// Wheel notches (negative: toward the user) with the pointer over the client point.
void Wheel(CDlgBase& dialog, int x, int y, int notches) {
  ::SendMessageW(dialog.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  // WM_MOUSEMOVE carries client coordinates but WM_MOUSEWHEEL carries screen coordinates, hence
  // the conversion. All notches go in a single message: -3 gives a delta of -360, which the text
  // has to turn into three rows.
  POINT screen = {x, y};
  ::ClientToScreen(dialog.GetSafeHwnd(), &screen);
  ::SendMessageW(dialog.GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA),
                 MAKELPARAM(screen.x, screen.y));
}

// Pixels of the text's columns [20, 210) whose rows, moved up by shift, differ.
int ShiftMismatches(const ClientPicture& after, const ClientPicture& before, int shift) {
  // Only the rows that both pictures share are compared: with a shift of 30, rows 20 to 89 against
  // rows 50 to 119. From a shift of 100 on there are none, and the result would be 0 without any
  // comparison. The bar, in columns 210 to 219, is left out because its thumb moves.
  int mismatches = 0;
  for (int y = 20; y + shift < 120; ++y) {
    for (int x = 20; x < 210; ++x) mismatches += after.Rgb(x, y) != before.Rgb(x, y + shift);
  }
  return mismatches;
}

}  // namespace

TEST(CTavText, WheelScrollsALongTextInADialog) {
  ::SetCursorPos(0, 0);
  DialogTestSystem system;
  // The bar image: 10-pixel cells, the track brown and the thumb yellow, magenta and cyan.
  const Gdiplus::ARGB looks[] = {0xFF804000, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
  // The column divided by 10 picks one of the four cells. The file has to exist before the dialog
  // is opened, since the XML names it in img-scroll.
  ASSERT_FALSE(TestImageFile::WritePng(system.Folder(), L"bar.png", 40, 30, [&](int x, int) {
                 return looks[x / 10];
               }).empty());
  // The title is doubled so that it overflows the 100 rows of the control even at a text width of
  // 190.
  const std::wstring title = std::wstring(kLongTitle) + L" " + kLongTitle;
  std::unique_ptr<CDlgBase> dialog = OpenDialog(
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"300\" height=\"200\" "
      L"crbk=\"336699\"><body><text name=\"t\" pos=\"20,20,220,120\" img-scroll=\"bar.png\" "
      L"scroll-width=\"10\" crback=\"255,255,255,255\" title=\"" +
      title + L"\"/></body></dlg>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* text = dynamic_cast<CTavText*>(dialog->FindControl(L"t"));
  ASSERT_NE(nullptr, text);
  const HWND hWnd = dialog->GetSafeHwnd();

  ClientPicture before(hWnd, ClientPicture::Source::kRepainted);
  ASSERT_TRUE(before.IsValid());
  CTavScrollVertical* bar = text->GetScrollBar();
  ASSERT_TRUE(bar->GetVisible());
  EXPECT_EQ(CRect(210, 20, 220, 120), bar->GetRect());
  // The thumb is in its normal look, the second cell of the image, because the pointer is not over
  // it.
  EXPECT_EQ(0xFFFF00u, before.Rgb(215, 25)) << "the thumb at the top of the bar";
  EXPECT_EQ(0x336699u, before.Rgb(10, 10)) << "the dialog around the text";

  // Three notches toward the user over the text: three rows of 10.
  Wheel(*dialog, 100, 70, -3);
  EXPECT_EQ(30, bar->GetScrollCurrentPos());
  const int offset = text->GetScrollOffset();
  // 100 is the height of the control, 120 - 20, and 30 the position reached after three notches.
  EXPECT_EQ((text->GetContentHeight() - 100) * 30 / bar->GetScrollMaxRange(), offset);
  ASSERT_GT(offset, 0);
  // An offset of 100 or more would leave ShiftMismatches no rows to compare, and the check below
  // would pass for nothing.
  ASSERT_LT(offset, 100);
  ClientPicture after(hWnd, ClientPicture::Source::kRepainted);
  ASSERT_TRUE(after.IsValid());
  // Needed beside the next check: two blank pictures would match at any shift.
  EXPECT_GT(ShiftMismatches(after, before, 0), 0) << "the text moved";
  EXPECT_EQ(0, ShiftMismatches(after, before, offset)) << "by exactly the offset";

  // Back up to the top: the first picture again.
  Wheel(*dialog, 100, 70, 5);
  // Five notches up from 30 would lead to -20, so the position has to stop at 0.
  EXPECT_EQ(0, bar->GetScrollCurrentPos());
  ClientPicture back(hWnd, ClientPicture::Source::kRepainted);
  EXPECT_EQ(0, ShiftMismatches(back, before, 0));
}
