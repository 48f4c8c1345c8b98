// The out-of-date part of a window as disjoint rectangles, each covering whole marked ones.
#include "windows/RepaintArea.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RepaintArea, MarksThatMeetOrTouchMergeAndOthersStayApart) {
  struct Case {
    const char* name;
    std::vector<CRect> added;
    std::vector<CRect> kept;  // in the order the area holds them
  };
  // In the chain case the first three marks stay apart. The fourth joins the first to 0,0,12,25,
  // which now meets the third and gives 0,0,35,30, which in turn meets the second and gives
  // 0,0,40,30.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"an empty mark adds nothing", {CRect(5, 5, 5, 20), CRect(9, 9, 3, 3)}, {}},
      {"apart",
       {CRect(0, 0, 10, 10), CRect(100, 100, 120, 110)},
       {CRect(0, 0, 10, 10), CRect(100, 100, 120, 110)}},
      {"overlapping: their bounding rectangle",
       {CRect(0, 0, 100, 30), CRect(50, 10, 200, 40)},
       {CRect(0, 0, 200, 40)}},
      {"sharing an edge", {CRect(0, 0, 10, 10), CRect(10, 0, 20, 5)}, {CRect(0, 0, 20, 10)}},
      {"one pixel apart",
       {CRect(0, 0, 10, 10), CRect(11, 0, 20, 10)},
       {CRect(0, 0, 10, 10), CRect(11, 0, 20, 10)}},
      {"a mark inside another",
       {CRect(0, 0, 50, 50), CRect(10, 10, 20, 20)},
       {CRect(0, 0, 50, 50)}},
      {"a merge that reaches the others in turn",
       {CRect(0, 0, 10, 10), CRect(30, 0, 40, 10), CRect(5, 20, 35, 30), CRect(8, 5, 12, 25)},
       {CRect(0, 0, 40, 30)}},
      {"kept apart until a mark joins two",
       {CRect(0, 0, 10, 10), CRect(50, 0, 60, 10), CRect(70, 70, 80, 80), CRect(5, 2, 55, 4)},
       {CRect(70, 70, 80, 80), CRect(0, 0, 60, 10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepaintArea area;
    for (const CRect& rect : c.added) area.Add(rect);
    // The order is compared too: in the last case the merged rectangle comes after the untouched
    // one, although its parts were added earlier.
    EXPECT_EQ(c.kept, area.Rects());
    EXPECT_EQ(c.kept.empty(), area.IsEmpty());
  }
}

TEST(RepaintArea, TooManyRectanglesBecomeTheirBoundingRectangle) {
  RepaintArea area;
  // Each mark is 5 wide with a gap of 5 to the next, so none merge and the area is filled exactly
  // to its limit.
  for (size_t i = 0; i < RepaintArea::kMaxRects; ++i) {
    const int x = static_cast<int>(i) * 10;
    area.Add(CRect(x, 0, x + 5, 5));
  }
  EXPECT_EQ(RepaintArea::kMaxRects, area.Rects().size());
  // It touches no other mark, so only the count can cause the collapse.
  area.Add(CRect(0, 100, 5, 105));
  ASSERT_EQ(1u, area.Rects().size());
  // The right edge is that of the last mark in the row: with a limit of 4 it would be 35.
  EXPECT_EQ(CRect(0, 0, static_cast<int>(RepaintArea::kMaxRects - 1) * 10 + 5, 105),
            area.Rects()[0]);
  area.Clear();
  EXPECT_TRUE(area.IsEmpty());
}
