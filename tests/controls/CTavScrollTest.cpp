// The scroll bars without a window: the thumb's size and place for ranges, pages and track
// lengths, rows, dragging, paging and arrow steps with their notifications, the thumb's states
// and the looks drawn from a test image.
#include "controls/base/CTavScroll.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "controls/base/CTavScrollHorizontal.h"
#include "controls/base/CTavScrollVertical.h"
#include "controls/standard/CImageButton.h"
#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"

using testing::HasSubstr;

namespace {

// Colours as 0xRRGGBB without alpha, the form in which PixelRgb's answers are compared. This is
// not the byte order of a COLORREF, which keeps red in the lowest byte.
const DWORD kWhite = 0xFFFFFF;
const DWORD kRed = 0xFF0000;
const DWORD kGreen = 0x00FF00;
const DWORD kBlue = 0x0000FF;
const DWORD kYellow = 0xFFFF00;

// GDI+ saves by encoder class id, not by file extension, so the installed encoders are listed and
// the PNG one is found by its MIME type. False means that the list could not be read, that it
// holds no PNG encoder or that the save failed.
bool SavePng(Gdiplus::Bitmap& bitmap, const std::wstring& path) {
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  // The size is in bytes and is larger than count times the structure, because the strings the
  // entries point to lie in the same block. The buffer must therefore live until Save has used the
  // class id.
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    return bitmap.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
  }
  return false;
}

// A bar image of 10-pixel cells: the track red, the thumb green (normal), blue (hover) and
// yellow (pressed). Vertical bars take 4 columns by 3 rows, horizontal ones 3 by 4.
std::wstring WriteBarImage(const TempFolder& folder, bool vertical) {
  // Indexed by the thumb's look: the column of a vertical image, the row of a horizontal one. The
  // three cells along the other direction share one colour.
  const Gdiplus::ARGB looks[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  const int columns = vertical ? 4 : 3;
  const int rows = vertical ? 3 : 4;
  Gdiplus::Bitmap bitmap(columns * 10, rows * 10, PixelFormat32bppARGB);
  for (int y = 0; y < rows * 10; ++y) {
    for (int x = 0; x < columns * 10; ++x) {
      // Whole-number division turns a pixel into its cell: in a vertical image x = 25 gives column
      // 2, the blue hover look.
      const int look = vertical ? x / 10 : y / 10;
      bitmap.SetPixel(x, y, Gdiplus::Color(looks[look]));
    }
  }
  const std::wstring path = folder.File(vertical ? L"barv.png" : L"barh.png");
  // An empty path stands for failure, so callers assert that the path is not empty before they
  // load it.
  return SavePng(bitmap, path) ? path : L"";
}

// One grey throughout, since the arrow test checks places, steps and notifications but reads no
// pixel of the arrows.
std::wstring WriteArrowImage(const TempFolder& folder) {
  Gdiplus::Bitmap bitmap(80, 20, PixelFormat32bppARGB);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 80; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(0xFF808080));
  }
  const std::wstring path = folder.File(L"arrow.png");
  return SavePng(bitmap, path) ? path : L"";
}

// A bar laid out along its axis from 0 to length, 10 pixels across, in a host that records its
// notifications; it belongs to the host.
CTavScroll* MakeBar(ControlTestHost& host, bool vertical, int length) {
  // Each bar starts at 0 on its axis, so thumb coordinates can be compared directly with distances
  // along the track.
  const CRect rect = vertical ? CRect(0, 0, 10, length) : CRect(0, 0, length, 10);
  CTavScroll* bar = nullptr;
  if (vertical) {
    bar = new CTavScrollVertical(nullptr, &host, 7, CRect(), TRUE);
  } else {
    bar = new CTavScrollHorizontal(nullptr, &host, 7, CRect(), TRUE);
  }
  // The bar is built with an empty rectangle and gets its real one only after the host has it.
  // Callers set their values after that, so the thumb is worked out from the real length. A test
  // may add several bars at the same place, because it calls their methods directly.
  host.AddControl(bar);
  bar->SetRect(rect);
  return bar;
}

// The thumb's start and end along the bar's axis.
int ThumbStart(const CTavScroll& bar) {
  return bar.IsVertical() ? bar.GetThumbRect().top : bar.GetThumbRect().left;
}
int ThumbLength(const CTavScroll& bar) {
  const CRect thumb = bar.GetThumbRect();
  return bar.IsVertical() ? thumb.Height() : thumb.Width();
}

// A point on the bar at that distance along its axis.
CPoint At(const CTavScroll& bar, int along) {
  // 5 is the middle of the bar's 10 pixels across, so the point lies on the bar for any distance
  // within its length.
  return bar.IsVertical() ? CPoint(5, along) : CPoint(along, 5);
}

// The position of the last notification 5 the host saw, or -1.
int LastPosition(const ControlTestHost& host) {
  // The loop runs to the end so that the newest notification wins. The tests expect positions from
  // 0 up, which leaves -1 free to mean that none was sent.
  int position = -1;
  for (const ControlTestHost::Message& message : host.Messages()) {
    if (message.code == NOTIFY_POSITION) position = static_cast<int>(message.wParam);
  }
  return position;
}

// The parameter is the axis, true for vertical. Each TEST_P below runs once per axis with the same
// numbers, and the helpers above turn a distance along the bar into x or y.
class ScrollAxis : public testing::TestWithParam<bool> {
 protected:
  bool Vertical() const { return GetParam(); }

  // Members are built in this order and destroyed in reverse, so the system exists before the host
  // and its controls and outlives them.
  FreshSystem m_system;
  ControlTestHost m_host{CRect(0, 0, 320, 320)};
};

// The lambda names the two runs by their axis instead of by number, so a failure tells at once
// which of the two classes broke.
INSTANTIATE_TEST_SUITE_P(BothAxes, ScrollAxis, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Vertical" : "Horizontal";
                         });

}  // namespace

TEST_P(ScrollAxis, ThumbSizeAndPlaceFollowRangePageAndTrack) {
  const struct {
    // With 300 pixels, range 1000 and page 100 the share is 300 x 100 / 1000 = 30, raised to 100.
    // That leaves 200 pixels of travel, so position 500 puts the thumb at 200 x 500 / 1000 = 100.
    // For the huge page, 900 x 1999999999 / 2000000000 is cut down to 899, and the product needs
    // more than 32 bits.
    int length, range, page, position;
    int start, thumb;  // expected
    bool shown;
    const char* what;
  } kCases[] = {
      {300, 1000, 100, 500, 100, 100, true, "a 30-pixel thumb is raised to 100"},
      {300, 1000, 100, 0, 0, 100, true, "at the start"},
      {300, 1000, 100, 1000, 200, 100, true, "at the end"},
      {300, 1000, 500, 500, 75, 150, true, "half the range is half the track"},
      {120, 300, 200, 0, 0, 70, true, "a short computed thumb is the track less 50"},
      {80, 1000, 100, 1000, 50, 30, true, "track 80: 30"},
      {40, 1000, 100, 0, 0, CTavScroll::kMinThumbLength, true,
       "a track of 50 or less still has a thumb"},
      {5, 1000, 100, 0, 0, 5, true, "a track shorter than the minimum is all thumb"},
      {300, 100, 100, 0, 0, 0, false, "a page as large as the range hides the thumb"},
      {300, 0, 100, 0, 0, 0, false, "no range"},
      {300, -50, 100, 0, 0, 0, false, "a negative range"},
      {900, 2000000000, 1, 1000000000, 400, 100, true, "a huge range, half way"},
      {900, 2000000000, 2000000000 - 1, 0, 0, 899, true, "a huge page"},
      {0, 400, 40, 0, 0, 0, false, "a bar without length"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.what);
    CTavScroll* bar = MakeBar(m_host, Vertical(), test.length);
    // The call takes range, position, page and row, which is not the order of the fields in the
    // table.
    bar->SetScrollValues(test.range, test.position, test.page, 0);
    EXPECT_EQ(test.shown, bar->IsThumbShown() == TRUE);
    // Without a thumb only its absence is checked; start, length and position have no expectation
    // in those rows.
    if (!test.shown) continue;
    EXPECT_EQ(test.start, ThumbStart(*bar));
    EXPECT_EQ(test.thumb, ThumbLength(*bar));
    EXPECT_EQ(test.position, bar->GetScrollCurrentPos());
  }
}

TEST_P(ScrollAxis, AnAutomaticPageIsTheBarLengthOrATenthOfALargerRange) {
  // The page is the larger of the bar's 300 pixels and a tenth of the range. The two meet at range
  // 3000; at 4000 the tenth wins with 400.
  const struct {
    int range;
    int page;
  } kCases[] = {{1000, 300}, {3000, 300}, {4000, 400}, {2000000000, 200000000}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.range);
    CTavScroll* bar = MakeBar(m_host, Vertical(), 300);
    EXPECT_TRUE(bar->IsPageAutomatic());
    bar->SetScrollMaxRange(test.range);
    EXPECT_EQ(test.page, bar->GetPage());
    EXPECT_TRUE(bar->IsPageAutomatic());
  }
  // Setting a page by hand ends the automatic mode. Otherwise range 1000 on this bar would give
  // 300, as in the first row above.
  CTavScroll* fixed = MakeBar(m_host, Vertical(), 300);
  fixed->SetScrollPageRow(50, 0);
  fixed->SetScrollMaxRange(1000);
  EXPECT_EQ(50, fixed->GetPage()) << "a page that was set stays";
  EXPECT_FALSE(fixed->IsPageAutomatic());
}

TEST(CTavScroll, AFactoryBarKeepsThePageOfItsConstructionWhenOnlyTheRangeIsGiven) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 100, 400));
  ASSERT_TRUE(
      host.LoadControls(LR"(<scrollv name="v" maxrange="1000" pos="0,0,10,300"/>
                                    <scrollh name="h" pos="0,0,300,10"/>)"));
  // The cast gives null both when the name is not found and when the factory made another class,
  // so the one assertion below covers both.
  auto* v = dynamic_cast<CTavScrollVertical*>(host.FindControl(L"v"));
  auto* h = dynamic_cast<CTavScrollHorizontal*>(host.FindControl(L"h"));
  ASSERT_TRUE(v && h);
  // Setting the range by SetScrollMaxRange on a laid-out 300-pixel bar would give a page of 300,
  // as the test above shows. Loading maxrange from XML must leave the earlier 40.
  EXPECT_EQ(40, v->GetPage()) << "computed while the bar had no length: 400 / 10";
  EXPECT_EQ(1000, v->GetScrollMaxRange());
  EXPECT_EQ(CTavScroll::kDefaultRange, h->GetScrollMaxRange());
  EXPECT_EQ(CTavScroll::kDefaultRow, h->GetRow());
  EXPECT_EQ(-1, v->GetDragAnchor());
  // Only the names for one axis can be created. The shared base name answers IsClass but has no
  // control of its own.
  EXPECT_EQ(nullptr, TavSystem::CreateControlByName(L"scroll", nullptr, &host));
}

TEST(CTavScroll, ClassNamesAnswerForTheAxisAndTheBase) {
  FreshSystem system;
  CTavScrollVertical v(nullptr, nullptr);
  CTavScrollHorizontal h(nullptr, nullptr);
  EXPECT_TRUE(v.IsClass(L"scrollv") && v.IsClass(L"scroll"));
  EXPECT_FALSE(v.IsClass(L"scrollh"));
  EXPECT_TRUE(h.IsClass(L"scrollh") && h.IsClass(L"scroll"));
  EXPECT_STREQ(L"scrollv", v.GetClassName());
  EXPECT_STREQ(L"scroll", v.GetBaseClassName());
  EXPECT_STREQ(L"scroll", h.GetBaseClassName());
}

TEST(CTavScroll, AttributesSetTheModelAndRefuseEmptyValues) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 100, 400));
  CTavScroll* bar = MakeBar(host, true, 300);
  // Here the answer is 1 when the last argument is TRUE and 0 when it is FALSE; both count as
  // accepted, and only E_FAIL refuses.
  EXPECT_EQ(1, bar->SetAttribute(L"maxrange", L"1000", TRUE));
  EXPECT_EQ(0, bar->SetAttribute(L"pagerange", L"100", FALSE));
  EXPECT_EQ(1, bar->SetAttribute(L"curpos", L"500", TRUE));
  EXPECT_EQ(1, bar->SetAttribute(L"rowrange", L"25", TRUE));
  EXPECT_EQ(1000, bar->GetScrollMaxRange());
  EXPECT_EQ(100, bar->GetPage());
  EXPECT_EQ(500, bar->GetScrollCurrentPos());
  EXPECT_EQ(25, bar->GetRow());
  // Range 1000 and page 100 give a 100-pixel thumb with 200 pixels of travel, so position 500 lies
  // at 100. No layout or paint runs between the attributes and this check.
  EXPECT_EQ(100, ThumbStart(*bar)) << "each value places the thumb at once";
  for (LPCWSTR name : {L"maxrange", L"curpos", L"pagerange", L"rowrange"}) {
    EXPECT_EQ(E_FAIL, bar->SetAttribute(name, L"", TRUE)) << testing::PrintToString(name);
  }
  EXPECT_EQ(E_FAIL, bar->SetAttribute(L"leftimg", L"x.png", TRUE)) << "not for a vertical bar";
  EXPECT_EQ(E_FAIL, bar->SetAttribute(L"range", L"5", TRUE));
}

TEST(CTavScroll, RowsMoveThePositionWithinTheRange) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 100, 400));
  const struct {
    // The target is position + rows x row, held between 0 and the range: 990 + 3 x 10 = 1020
    // becomes 1000. A start of 1500 is kept until the step, then 1490 becomes 1000, not 990. The
    // INT_MAX and INT_MIN rows need a product wider than 32 bits, and a negative range leaves only
    // position 0.
    int range, row, position, rows;
    int after;
    bool changed;
  } kCases[] = {
      {1000, 10, 990, 3, 1000, true},
      {1000, 10, 1000, 1, 1000, false},
      {1000, 10, 5, -1, 0, true},
      {1000, 10, 0, -1, 0, false},
      {1000, 10, 500, 2, 520, true},
      {1000, 10, 1500, -1, 1000, true},
      {1000, 10, 10, INT_MAX, 1000, true},
      {1000, 1000, 10, INT_MIN, 0, true},
      {-5, 10, 0, 1, 0, false},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::Message() << test.position << " + " << test.rows << " rows");
    CTavScroll* bar = MakeBar(host, true, 300);
    bar->SetScrollValues(test.range, test.position, 100, test.row);
    // Clearing after the set-up leaves only what ScrollRow itself would send.
    host.ClearRecords();
    EXPECT_EQ(test.changed, bar->ScrollRow(test.rows) == TRUE);
    EXPECT_EQ(test.after, bar->GetScrollCurrentPos());
    EXPECT_TRUE(host.Messages().empty()) << "changes by code are not notified";
  }
}

TEST_P(ScrollAxis, DraggingTheThumbMovesThePositionAndNotifiesIt) {
  CTavScroll* bar = MakeBar(m_host, Vertical(), 300);
  // The thumb is 100 long and has 200 pixels of travel for a range of 1000, so one pixel of
  // dragging is worth 5 positions.
  bar->SetScrollValues(1000, 0, 100, 0);
  bar->OnMouseMove(0, At(*bar, 50));
  EXPECT_EQ(CTavScroll::kThumbHover, bar->GetThumbState());
  bar->OnLButtonDown(MK_LBUTTON, At(*bar, 50));
  EXPECT_EQ(CTavScroll::kThumbPressed, bar->GetThumbState());
  EXPECT_EQ(50, bar->GetDragAnchor());

  bar->OnMouseMove(MK_LBUTTON, At(*bar, 90));
  EXPECT_EQ(40, ThumbStart(*bar));
  EXPECT_EQ(200, bar->GetScrollCurrentPos()) << "40 x 1000 / 200";
  EXPECT_EQ(200, LastPosition(m_host));
  ASSERT_FALSE(m_host.Messages().empty());
  EXPECT_EQ(7u, m_host.Messages().back().id);

  // Past the end the thumb stops, and the anchor moves only as far as the thumb did.
  bar->OnMouseMove(MK_LBUTTON, At(*bar, 590));
  EXPECT_EQ(200, ThumbStart(*bar));
  EXPECT_EQ(1000, LastPosition(m_host));
  // The mouse asked for 590 - 90 = 500 pixels but the thumb could go only 160, from 40 to 200, so
  // the anchor becomes 90 + 160 = 250. With an anchor of 590 the next move back to 240 would ask
  // for 350 pixels instead of 10.
  EXPECT_EQ(250, bar->GetDragAnchor());
  bar->OnMouseMove(MK_LBUTTON, At(*bar, 240));
  EXPECT_EQ(190, ThumbStart(*bar)) << "moving back moves it at once";
  EXPECT_EQ(950, bar->GetScrollCurrentPos());

  // The thumb now covers 190 to 290, so a release at 240 is still on it and the state is hover,
  // not normal.
  bar->OnLButtonUp(0, At(*bar, 240));
  EXPECT_EQ(CTavScroll::kThumbHover, bar->GetThumbState());
  EXPECT_EQ(-1, bar->GetDragAnchor());
}

TEST_P(ScrollAxis, APressOnTheTrackPagesTowardThePress) {
  CTavScroll* bar = MakeBar(m_host, Vertical(), 300);
  bar->SetScrollValues(1000, 0, 100, 0);
  EXPECT_TRUE(bar->OnLButtonDown(MK_LBUTTON, At(*bar, 250)));
  EXPECT_EQ(30, ThumbStart(*bar)) << "100 x 300 / 1000 pixels";
  // The thumb moves by whole pixels and the position is worked out from its new place: 30 x 1000 /
  // 200 = 150, not the page of 100.
  EXPECT_EQ(150, LastPosition(m_host));
  bar->OnLButtonUp(0, At(*bar, 250));
  // The thumb now lies at 30 to 130, so a press at 10 is before it and pages back to the start.
  EXPECT_TRUE(bar->OnLButtonDown(MK_LBUTTON, At(*bar, 10)));
  EXPECT_EQ(0, ThumbStart(*bar));
  EXPECT_EQ(0, LastPosition(m_host));
}

TEST(CTavScroll, LargeRangesPageAndDragWithoutOverflow) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 100, 1000));
  CTavScroll* bar = MakeBar(host, true, 900);
  // The page's share is 4.5 pixels, raised to a thumb of 100, which leaves 800 pixels of travel
  // worth 2,500,000 positions each. Paging cuts 4.5 down to 4 pixels. The products, such as
  // 10,000,000 x 900, do not fit in 32 bits.
  bar->SetScrollValues(2000000000, 0, 10000000, 0);
  ASSERT_TRUE(bar->IsThumbShown());
  ASSERT_EQ(100, ThumbLength(*bar));
  bar->OnLButtonDown(MK_LBUTTON, CPoint(5, 800));
  EXPECT_EQ(4, ThumbStart(*bar)) << "10,000,000 x 900 / 2,000,000,000";
  EXPECT_EQ(10000000, LastPosition(host)) << "4 x 2,000,000,000 / 800";
  bar->OnLButtonUp(0, CPoint(5, 800));
  // 50 lies on the thumb, now at 4 to 104, so this press starts a drag instead of paging. The drag
  // to 2000 stops the thumb at 800, the end of its travel.
  bar->OnLButtonDown(MK_LBUTTON, CPoint(5, 50));
  bar->OnMouseMove(MK_LBUTTON, CPoint(5, 2000));
  EXPECT_EQ(2000000000, LastPosition(host)) << "the end of the track is the end of the range";
}

TEST(CTavScroll, ThumbStatesFollowTheMouseAndEachChangeRedrawsTheCache) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 100, 400));
  CTavScroll* bar = MakeBar(host, true, 300);
  bar->SetScrollValues(1000, 0, 100, 0);
  // The moves are made in turn on one bar whose thumb covers 0 to 100. The last one tests the
  // edge: 99 is the thumb's last pixel, as a rectangle's bottom is not part of it.
  const struct {
    CPoint point;
    int state;
    bool overBar;
  } kMoves[] = {{{5, 50}, CTavScroll::kThumbHover, true},
                {{5, 200}, CTavScroll::kThumbNormal, true},
                {{50, 200}, CTavScroll::kThumbNormal, false},
                {{5, 99}, CTavScroll::kThumbHover, true}};
  for (const auto& move : kMoves) {
    SCOPED_TRACE(testing::Message() << move.point.x << "," << move.point.y);
    bar->OnMouseMove(0, move.point);
    EXPECT_EQ(move.state, bar->GetThumbState());
    EXPECT_EQ(move.overBar, bar->IsOverBar() == TRUE);
  }
  // A repaint makes the cache valid, so that the check after the press shows that the press itself
  // spoiled it. The repaint before the release serves the same purpose.
  host.Repaint();
  ASSERT_TRUE(bar->IsUpdateValid());
  bar->OnLButtonDown(MK_LBUTTON, CPoint(5, 50));
  EXPECT_FALSE(bar->IsUpdateValid()) << "the pressed look is drawn at the next paint";
  host.Repaint();
  // No move comes before this release, so the new state has to be taken from the release point
  // itself.
  bar->OnLButtonUp(0, CPoint(5, 200));
  EXPECT_EQ(CTavScroll::kThumbNormal, bar->GetThumbState()) << "released off the thumb";
  EXPECT_FALSE(bar->IsUpdateValid());
}

TEST(CTavScroll, ADisabledBarOrAHiddenThumbIgnoresTheMouse) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 100, 400));
  CTavScroll* disabled = MakeBar(host, true, 300);
  disabled->SetScrollValues(1000, 0, 100, 0);
  disabled->SetDisable(TRUE);
  CTavScroll* full = MakeBar(host, true, 300);
  // A page equal to the range hides the thumb, so this bar is enabled but has nothing to drag or
  // page.
  full->SetScrollValues(100, 0, 100, 0);
  host.ClearRecords();
  for (CTavScroll* bar : {disabled, full}) {
    EXPECT_FALSE(bar->OnControlMouseMove(0, CPoint(5, 50)));
    EXPECT_FALSE(bar->OnControlLButtonDown(MK_LBUTTON, CPoint(5, 50)));
    EXPECT_FALSE(bar->OnControlLButtonDown(MK_LBUTTON, CPoint(5, 250)));
    EXPECT_FALSE(bar->OnControlLButtonUp(0, CPoint(5, 50)));
    EXPECT_EQ(CTavScroll::kThumbNormal, bar->GetThumbState());
    EXPECT_EQ(0, bar->GetScrollCurrentPos());
  }
  EXPECT_EQ(-1, LastPosition(host));
  // Setting the same rectangle runs the layout again, now with the thumb hidden; that is when the
  // arrows' visibility is checked.
  full->SetRect(full->GetRect());
  EXPECT_FALSE(full->GetFirstArrow()->GetVisible()) << "arrows go with the thumb";
  EXPECT_TRUE(disabled->GetFirstArrow()->GetVisible());
}

TEST_P(ScrollAxis, TheTrackShowsOnlyWhileTheMouseIsOverTheBarAndTheThumbShowsItsState) {
  TempFolder folder;
  const std::wstring image = WriteBarImage(folder, Vertical());
  ASSERT_FALSE(image.empty());
  CTavScroll* bar = MakeBar(m_host, Vertical(), 300);
  ASSERT_TRUE(bar->SetImageFile(image.c_str()));
  // The image is 40 x 30 or 30 x 40 pixels by axis; both must be cut into the same 10 x 10 cells.
  EXPECT_EQ(CSize(10, 10), bar->GetCellSize());
  bar->SetScrollValues(1000, 0, 100, 0);
  auto pixel = [&](int along) {
    const CPoint point = At(*bar, along);
    return m_host.PixelRgb(point.x, point.y);
  };
  ASSERT_TRUE(m_host.Repaint());
  EXPECT_EQ(kGreen, pixel(50)) << "the thumb";
  EXPECT_EQ(kWhite, pixel(200)) << "what lies under the bar";

  bar->OnMouseMove(0, At(*bar, 200));
  m_host.Repaint();
  EXPECT_EQ(kRed, pixel(200)) << "the track, with the mouse over the bar";
  EXPECT_EQ(kGreen, pixel(50));

  bar->OnMouseMove(0, At(*bar, 50));
  m_host.Repaint();
  EXPECT_EQ(kBlue, pixel(50)) << "hover";
  bar->OnLButtonDown(MK_LBUTTON, At(*bar, 50));
  m_host.Repaint();
  EXPECT_EQ(kYellow, pixel(50)) << "pressed, before any drag";
  bar->OnLButtonUp(0, At(*bar, 50));
  bar->OnMouseMove(0, At(*bar, 200));
  // The point is inside the host but outside the bar, so this move tells the bar that the mouse
  // has left it.
  bar->OnMouseMove(0, CPoint(310, 310));
  m_host.Repaint();
  EXPECT_EQ(kWhite, pixel(200)) << "the mouse left the bar";
  EXPECT_EQ(kGreen, pixel(50));

  // The page is still 100, so a range of 50 hides the thumb. The update with TRUE asks for the
  // look to be drawn again before the repaint.
  bar->SetScrollMaxRange(50);
  bar->UpdateControl(TRUE);
  m_host.Repaint();
  EXPECT_EQ(kWhite, pixel(50)) << "no thumb when everything fits";
}

TEST(CTavScroll, AFailedImageKeepsThePreviousOne) {
  FreshSystem system;
  TempFolder folder;
  const std::wstring image = WriteBarImage(folder, true);
  // Declared after the system and the folder, the bar is destroyed before both.
  CTavScrollVertical bar(nullptr, nullptr);
  ASSERT_TRUE(bar.SetImageFile(image.c_str()));
  // The same pointer afterwards shows that the first image object was kept, not loaded anew.
  Gdiplus::Image* loaded = bar.GetImage();
  EXPECT_FALSE(bar.SetImageFile(folder.File(L"missing.png").c_str()));
  EXPECT_FALSE(bar.SetImageResource(59999, L"PNG"));
  EXPECT_EQ(loaded, bar.GetImage());
  EXPECT_EQ(CSize(10, 10), bar.GetCellSize());
}

TEST_P(ScrollAxis, ArrowsTakeTheirRoomAtTheNextLayoutAndStepOneRow) {
  TempFolder folder;
  const std::wstring arrow = WriteArrowImage(folder);
  ASSERT_FALSE(arrow.empty());
  CTavScroll* bar = MakeBar(m_host, Vertical(), 300);
  bar->SetScrollValues(1000, 0, 100, 10);
  // Each axis knows its arrows by its own attribute names; the vertical bar refuses leftimg in the
  // attribute test above.
  const LPCWSTR first = Vertical() ? L"upimg" : L"leftimg";
  const LPCWSTR second = Vertical() ? L"downimg" : L"rightimg";
  EXPECT_EQ(E_FAIL, bar->SetAttribute(first, L"", TRUE));
  EXPECT_EQ(E_FAIL, bar->SetAttribute(first, folder.File(L"none.png").c_str(), TRUE));
  EXPECT_EQ(0, bar->GetArrowSize()) << "a failed image leaves the size";
  EXPECT_EQ(1, bar->SetAttribute(first, arrow.c_str(), TRUE));
  EXPECT_EQ(0, bar->SetAttribute(second, arrow.c_str(), FALSE));
  EXPECT_EQ(CTavScroll::kArrowSize, bar->GetArrowSize());
  EXPECT_EQ(0, ThumbStart(*bar)) << "nothing moves before the next layout";

  // The layout runs again for the same rectangle: the first arrow takes 20 pixels, the track
  // starts behind it, and the thumb at position 0 moves to 20.
  bar->SetRect(bar->GetRect());
  EXPECT_EQ(20, ThumbStart(*bar));
  const CRect firstRect = bar->GetFirstArrow()->GetRect();
  const CRect secondRect = bar->GetSecondArrow()->GetRect();
  EXPECT_EQ(Vertical() ? CRect(0, 0, 10, 20) : CRect(0, 0, 20, 10), firstRect);
  EXPECT_EQ(Vertical() ? CRect(0, 280, 10, 300) : CRect(280, 0, 300, 10), secondRect);

  m_host.ClearRecords();
  // Move, press and release at the arrow's centre make one full click. It steps by the row of 10
  // and, being a mouse action, is notified, unlike ScrollRow called from code.
  const CPoint down = secondRect.CenterPoint();
  bar->OnMouseMove(0, down);
  bar->OnLButtonDown(MK_LBUTTON, down);
  bar->OnLButtonUp(0, down);
  EXPECT_EQ(10, bar->GetScrollCurrentPos());
  EXPECT_EQ(10, LastPosition(m_host));
  const CPoint up = firstRect.CenterPoint();
  bar->OnMouseMove(0, up);
  bar->OnLButtonDown(MK_LBUTTON, up);
  bar->OnLButtonUp(0, up);
  EXPECT_EQ(0, LastPosition(m_host));
  EXPECT_EQ(0, bar->GetScrollCurrentPos());
}
