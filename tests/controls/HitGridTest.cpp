/*
 * Checks HitGrid against a plain scan of the same rectangles. A layout is built once, then queried
 * at many points, and the indexes found must match the scan's in value and in order. One test uses
 * small hand-made layouts with edge cases, the other thousands of generated rectangles, where the
 * size of the grid is bounded too.
 */
#include "controls/base/HitGrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

using testing::ElementsAreArray;

namespace {

// What a plain test of every rectangle finds: the reference for the grid.
std::vector<int> Linear(const std::vector<RECT>& rects, POINT point) {
  std::vector<int> found;
  for (size_t i = 0; i < rects.size(); ++i) {
    // PtInRect leaves out the right and bottom edges: {10, 10, 20, 20} holds (19, 19) but not (20,
    // 20). An empty or inverted rectangle holds no point, so the grid must not report one either.
    if (::PtInRect(&rects[i], point)) found.push_back(static_cast<int>(i));
  }
  return found;
}

std::vector<int> Grid(const HitGrid& grid, POINT point) {
  std::vector<int> found;
  grid.FindAt(point, found);
  return found;
}

}  // namespace

TEST(HitGrid, FindsWhatTestingEveryRectangleFinds) {
  const struct {
    const char* what;
    std::vector<RECT> rects;
  } layouts[] = {
      {"none", {}},
      {"empty ones only", {{5, 5, 5, 20}, {10, 10, 0, 0}}},
      {"one", {{10, 10, 20, 20}}},
      {"overlapping, nested and empty",
       {{0, 0, 100, 100}, {10, 10, 60, 60}, {50, 50, 90, 90}, {20, 20, 20, 80}, {55, 0, 56, 100}}},
      {"negative and far apart",
       {{-500, -500, -490, -490}, {1000, 2000, 1010, 2010}, {-5, -5, 5, 5}}},
      {"at the ends of the int range",
       {{INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10},
        {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX},
        {INT_MIN, 0, INT_MAX, 1}}},
  };
  // Many probes sit just inside or just outside an edge. The last layout has a rectangle from
  // INT_MIN to INT_MAX, whose width does not fit an int.
  const POINT probes[] = {{0, 0},
                          {9, 9},
                          {10, 10},
                          {19, 19},
                          {20, 20},
                          {55, 55},
                          {59, 59},
                          {60, 60},
                          {-495, -495},
                          {1005, 2005},
                          {-6, -6},
                          {4, 4},
                          {INT_MIN, INT_MIN},
                          {INT_MAX - 1, INT_MAX - 1},
                          {INT_MIN + 9, INT_MIN + 9},
                          {0, 1},
                          {99, 99}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.what);
    HitGrid grid;
    grid.Build(layout.rects);
    for (const POINT& point : probes) {
      SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
      EXPECT_THAT(Grid(grid, point), ElementsAreArray(Linear(layout.rects, point)));
    }
  }
}

TEST(HitGrid, ManyRectanglesOfEveryShapeAgreeWithTheLinearTest) {
  // The fixed seed repeats the same layout on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<RECT> rects;
  for (int i = 0; i < 3000; ++i) {
    const int x = pick(-100, 1300), y = pick(-100, 900);
    // Mostly small buttons, some long bars and a few huge panels.
    const int kind = pick(0, 9);
    const int w = kind < 7 ? pick(1, 30) : kind < 9 ? pick(200, 1400) : pick(1000, 3000);
    const int h = kind < 7 ? pick(1, 30) : kind < 9 ? pick(1, 4) : pick(1000, 3000);
    rects.push_back({x, y, x + w, y + h});
  }
  HitGrid grid;
  // For 3000 rectangles the limit checked below is 8 * 3000 + 64 = 24064 entries.
  grid.Build(rects);
  // Long bars and huge panels make the grid coarser rather than its lists quadratic.
  EXPECT_LE(grid.GetEntryCount(), 8 * rects.size() + 64);
  for (int i = 0; i < 2000; ++i) {
    const POINT point = {pick(-150, 1400), pick(-150, 1000)};
    ASSERT_THAT(Grid(grid, point), ElementsAreArray(Linear(rects, point)))
        << point.x << "," << point.y;
  }
}
