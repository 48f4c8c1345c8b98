/*
 * Checks how a position text becomes a rectangle, in two stages. Parsing turns the comma-separated
 * text into records of a kind, a minus flag and a value; resolving turns the records and a parent
 * rectangle into coordinates. The first tests take the stages apart, one item or one axis at a
 * time. The later ones run the text through both, passing the count from ParsePositionItems on to
 * ResolvePositionRect.
 */
#include "controls/base/PositionString.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

namespace {

std::string Describe(const RECT& rect) {
  return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
         std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")";
}

const int kNoNext = -1;

TEST(PositionString, ItemParserReadsKindMinusValueAndNext) {
  const PositionItemInfo::Kind plain = PositionItemInfo::kPlain;
  const PositionItemInfo::Kind centre = PositionItemInfo::kCentre;
  const PositionItemInfo::Kind percent = PositionItemInfo::kPercent;
  // The minus flag and the sign of the value are separate: in "--5" the first '-' sets the flag
  // and the second belongs to the number, giving TRUE and -5. The offset lies just past the comma:
  // in "  |20,5" the comma is at 5, so next is 6. Text between number and comma is passed over,
  // like the "px" in "12.5px, 3".
  const struct {
    const wchar_t* text;
    int kind;
    BOOL minus;
    float value;
    int next;  // offset of the next item in text, or kNoNext
  } cases[] = {
      {L"10", plain, FALSE, 10, kNoNext},
      {L"  |20,5", centre, FALSE, 20, 6},
      {L"%50,0", percent, FALSE, 50, 4},
      {L"-10,", plain, TRUE, 10, 4},
      // The minus flag only straight after the kind character; a blank leaves '-' to wcstod.
      {L" |-20", centre, TRUE, 20, kNoNext},
      {L"| -20", centre, FALSE, -20, kNoNext},
      {L"- 5", plain, TRUE, 5, kNoNext},
      {L"--5", plain, TRUE, -5, kNoNext},
      {L"%-50", percent, TRUE, 50, kNoNext},
      {L"% -50", percent, FALSE, -50, kNoNext},
      // Only spaces are blanks: after a tab the '|' is no kind character, and no number follows.
      {L"\t|5", plain, FALSE, 0, kNoNext},
      {L"-|5", plain, TRUE, 0, kNoNext},
      {L"||5", centre, FALSE, 0, kNoNext},
      {L"12.5px, 3", plain, FALSE, 12.5f, 7},
      {L"+7 ,8", plain, FALSE, 7, 4},
      {L"", plain, FALSE, 0, kNoNext},
      {L"abc", plain, FALSE, 0, kNoNext},
      {L"x,y", plain, FALSE, 0, 2},
      {L",,,", plain, FALSE, 0, 1},
      {L"1e30", plain, FALSE, 1e30f, kNoNext},
      // Beyond the float range, and the non-numbers wcstod accepts, are stored finite.
      {L"1e300", plain, FALSE, FLT_MAX, kNoNext},
      {L"| -1e300", centre, FALSE, -FLT_MAX, kNoNext},
      {L"inf,1", plain, FALSE, FLT_MAX, 4},
      {L"-infinity", plain, TRUE, FLT_MAX, kNoNext},
      {L"nan", plain, FALSE, 0, kNoNext},
      // Whole numbers are read without the runtime; every other form as wcstod reads it.
      {L"007,1", plain, FALSE, 7, 4},
      {L"0x1A", plain, FALSE, 26, kNoNext},
      {L"5E1", plain, FALSE, 50, kNoNext},
      {L"12.", plain, FALSE, 12, kNoNext},
      {L"123456789", plain, FALSE, 123456789.0f, kNoNext},
      {L"12345678901", plain, FALSE, 12345678901.0f, kNoNext},
      {L"99999999999999999999", plain, FALSE, 1e20f, kNoNext},
      {L"%7abc", percent, FALSE, 7, kNoNext},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    PositionItemInfo item;
    // Stale values go in first, so a field the parser leaves unwritten shows up; no row expects
    // the value 99.
    item.kind = 7;
    item.minus = TRUE;
    item.value = 99;
    LPCWSTR next = ParsePositionItem(c.text, item);
    EXPECT_EQ(c.kind, item.kind);
    EXPECT_EQ(c.minus, item.minus);
    EXPECT_FLOAT_EQ(c.value, item.value);
    // A comma at the very end still gives a pointer, to the terminator: "-10," expects offset 4,
    // not null. That is what makes "1," count as two items further down.
    EXPECT_EQ(c.next == kNoNext ? nullptr : c.text + c.next, next);
  }
}

TEST(PositionString, ItemParserTakesNullAsEmpty) {
  PositionItemInfo item;
  item.kind = PositionItemInfo::kPercent;
  item.minus = TRUE;
  item.value = 5;
  EXPECT_EQ(nullptr, ParsePositionItem(nullptr, item));
  EXPECT_EQ(PositionItemInfo::kPlain, item.kind);
  EXPECT_FALSE(item.minus);
  EXPECT_EQ(0.0f, item.value);
}

// A blank text is one item while an empty one is none, and a trailing comma adds an item of value
// 0. Items past the fourth are dropped: "1,2,3,4,5,6" gives 4.
TEST(PositionString, TextGivesAtMostFourItems) {
  const struct {
    const wchar_t* text;
    int count;
    // Slots beyond the count are compared too, so they must come back as plain zeros: "1" expects
    // 1, 0, 0, 0.
    float values[kMaxPositionItems];
  } cases[] = {
      {nullptr, 0, {0, 0, 0, 0}}, {L"", 0, {0, 0, 0, 0}},        {L" ", 1, {0, 0, 0, 0}},
      {L"1", 1, {1, 0, 0, 0}},    {L"1,", 2, {1, 0, 0, 0}},      {L"1,2,3", 3, {1, 2, 3, 0}},
      {L",,,", 4, {0, 0, 0, 0}},  {L"1,2,3,4", 4, {1, 2, 3, 4}}, {L"1,2,3,4,5,6", 4, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text ? c.text : L"(null)")));
    PositionItemInfo items[kMaxPositionItems];
    // A kept array must not show what an earlier, longer text left in it.
    ParsePositionItems(L"%9,%9,%9,%9", items);
    EXPECT_EQ(c.count, ParsePositionItems(c.text, items));
    for (int i = 0; i < kMaxPositionItems; ++i) {
      EXPECT_EQ(PositionItemInfo::kPlain, items[i].kind) << "item " << i;
      EXPECT_FLOAT_EQ(c.values[i], items[i].value) << "item " << i;
    }
  }
}

// NaN counts as an offset of 0, and an infinite result ends at the int limit on its side. A
// percentage is held at b from above but not at a from below: inf gives 500, -inf gives INT_MIN.
// When a equals b, infinity times an extent of 0 is NaN, and the answer is a.
TEST(PositionString, AxisResolverKeepsInfiniteAndNanValuesInRange) {
  // The parser never stores these, but "menupos" and others keep records of their own.
  const float inf = INFINITY;
  const struct {
    const char* label;
    PositionItemInfo item;
    // The near and the far edge of the axis; a plain item counts from a, or back from b when minus
    // is set.
    int a, b;
    int expected;
  } cases[] = {
      {"plain nan", {PositionItemInfo::kPlain, FALSE, NAN}, 100, 500, 100},
      {"plain inf", {PositionItemInfo::kPlain, FALSE, inf}, 100, 500, INT_MAX},
      {"far inf", {PositionItemInfo::kPlain, TRUE, inf}, 100, 500, INT_MIN},
      {"centre -inf", {PositionItemInfo::kCentre, FALSE, -inf}, 100, 500, INT_MIN},
      {"centre minus inf", {PositionItemInfo::kCentre, TRUE, inf}, 100, 500, INT_MIN},
      {"percent nan", {PositionItemInfo::kPercent, FALSE, NAN}, 100, 500, 100},
      {"percent inf", {PositionItemInfo::kPercent, FALSE, inf}, 100, 500, 500},
      {"percent -inf", {PositionItemInfo::kPercent, FALSE, -inf}, 100, 500, INT_MIN},
      {"percent inf of nothing", {PositionItemInfo::kPercent, FALSE, inf}, 100, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, ResolvePositionItem(c.item, c.a, c.b));
  }
}

TEST(PositionString, TextResolvesAgainstParent) {
  // Width and height are both 400 and the centre is (300, 250); left and top differ, so a mix-up
  // of the axes would show.
  const CRect parent(100, 50, 500, 450);
  const CRect empty(0, 0, 0, 0);
  const CRect negative(-300, -200, -100, -50);
  // The extents 201 and 151 halve to 100 and 75, so the centre is (-201, -126).
  const CRect odd(-301, -201, -100, -50);
  // The width is -401 and half of it truncates to -200, which puts the centre at 301; the right
  // edge at 100 is then raised to 301.
  const CRect inverted(501, 0, 100, 0);
  const CRect nearMax(INT_MAX - 100, INT_MAX - 100, INT_MAX, INT_MAX);
  // The extent here is 2^32 - 1, too large for an int. Half of it truncates to 2147483647, and
  // INT_MIN plus that is -1.
  const CRect widest(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  const struct {
    const wchar_t* pos;
    CRect reference;
    // The size counts when the text gives two items: "10,20" with 30 and 40 ends at 140 and 110. A
    // negative size acts as 0.
    int width, height;
    // Fractions are dropped from an offset before it is added: 10.9 back from the right edge 500
    // gives 490, not 489. A percentage scales the extent, so %12.5 of 400 is 50 and the edge is
    // 150. The minus flag has no effect on a percentage (%-50 gives 300, as %50 does), but a
    // negative value has: "% -50" gives 100 - 200 = -100.
    CRect expected;
  } cases[] = {
      {L"10,10,-10,-10", parent, 0, 0, {110, 60, 490, 440}},
      {L"10.9,|-10.9,-10.9,| -10.9", parent, 0, 0, {110, 240, 490, 240}},
      {L"|0,|0,|100,|50", parent, 0, 0, {300, 250, 400, 300}},
      {L"|-20,|-20,|20,|20", parent, 0, 0, {280, 230, 320, 270}},
      {L" |-20,| -20,|20,|20", parent, 0, 0, {280, 230, 320, 270}},
      {L"- 5,0,-0,-0", parent, 0, 0, {495, 50, 500, 450}},
      {L"%50,0,-0,%25", parent, 0, 0, {300, 50, 500, 150}},
      {L"%12.5,%33,-0,-0", parent, 0, 0, {150, 182, 500, 450}},
      {L"%150,0,-0,-0", parent, 0, 0, {500, 50, 500, 450}},
      {L"%-50,%-25,%100,%100", parent, 0, 0, {300, 150, 500, 450}},
      {L"% -50,0,-0,-0", parent, 0, 0, {-100, 50, 500, 450}},
      {L"10,20", parent, 30, 40, {110, 70, 140, 110}},
      {L"10,20", parent, 0, 0, {110, 70, 110, 70}},
      {L"10,20", parent, 30, 0, {110, 70, 140, 70}},
      {L"10,20", parent, -30, -40, {110, 70, 110, 70}},
      {L"-10,|-20", parent, 30, 40, {490, 230, 520, 270}},
      {L"%25,%50", parent, 30, 40, {200, 250, 230, 290}},
      {L"10,20,30,40,50", parent, 0, 0, {110, 70, 130, 90}},
      {L"10,20,30,40,junk,-1", parent, 0, 0, {110, 70, 130, 90}},
      {L",,,", parent, 0, 0, {100, 50, 100, 50}},
      {L"x,y", parent, 30, 40, {100, 50, 130, 90}},
      // Right of left and below top are raised to them, keeping the corner the text names.
      {L"300,10,100,20", parent, 0, 0, {400, 60, 400, 70}},
      {L"-0,-0,0,0", parent, 0, 0, {500, 450, 500, 450}},
      // Numbers and sizes whose coordinates do not fit an int are clamped.
      {L"1e30,-1e30,0,0", parent, 0, 0, {INT_MAX, INT_MIN, INT_MAX, 50}},
      {L"| -1e30,0,|1e30,-0", parent, 0, 0, {INT_MIN, 50, INT_MAX, 450}},
      {L"%1e30,%-1e30,-0,-0", parent, 0, 0, {500, 450, 500, 450}},
      {L"% -1e30,0,-0,-0", parent, 0, 0, {INT_MIN, 50, 500, 450}},
      {L"inf,nan,-0,-0", parent, 0, 0, {INT_MAX, 50, INT_MAX, 450}},
      {L"1e300,-1e300,-0,-0", parent, 0, 0, {INT_MAX, INT_MIN, INT_MAX, 450}},
      {L"10,20", parent, INT_MAX, INT_MAX, {110, 70, INT_MAX, INT_MAX}},
      {L"50,|0,200,-0", nearMax, 0, 0, {INT_MAX - 50, INT_MAX - 50, INT_MAX, INT_MAX}},
      {L"|0,|0,%50,%100", widest, 0, 0, {-1, -1, -1, INT_MAX}},
      {L"-10,-10,10,10", widest, 0, 0, {INT_MAX - 10, INT_MAX - 10, INT_MAX - 10, INT_MAX - 10}},
      // Other parents: an empty one (a control without a parent), negative coordinates, odd
      // extents (the half is truncated) and an inverted parent (truncated toward zero).
      {L"10,10,-10,-10", empty, 0, 0, {10, 10, 10, 10}},
      {L"|5,|5,%50,%50", empty, 0, 0, {5, 5, 5, 5}},
      {L"10,20", empty, 30, 40, {10, 20, 40, 60}},
      {L"10,10,-10,-10", negative, 0, 0, {-290, -190, -110, -60}},
      {L"|-15,|-15,|15,|15", negative, 0, 0, {-215, -140, -185, -110}},
      {L"%50,%50,-0,-0", negative, 0, 0, {-200, -125, -100, -50}},
      {L"|0,|0,-0,-0", odd, 0, 0, {-201, -126, -100, -50}},
      {L"|0,0,-0,-0", inverted, 0, 0, {301, 0, 301, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.pos)) + " in " + Describe(c.reference));
    PositionItemInfo items[kMaxPositionItems];
    const int count = ParsePositionItems(c.pos, items);
    CRect result(1, 2, 3, 4);
    ASSERT_TRUE(ResolvePositionRect(items, count, c.reference, c.width, c.height, result));
    EXPECT_EQ(Describe(c.expected), Describe(result));
  }
}

// Two or four items make a rectangle. The texts here give 0, 1 or 3, and the caller's rectangle
// must then stay as it was, not half filled.
TEST(PositionString, OtherItemCountsLeaveTheRectangle) {
  for (const wchar_t* pos : {L"", L"10", L"10,20,30", L"abc", L"  "}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(pos)));
    PositionItemInfo items[kMaxPositionItems];
    const int count = ParsePositionItems(pos, items);
    CRect result(1, 2, 3, 4);
    EXPECT_FALSE(ResolvePositionRect(items, count, CRect(100, 50, 500, 450), 30, 40, result));
    EXPECT_EQ(Describe(CRect(1, 2, 3, 4)), Describe(result));
  }
  // Counts that no text gives, as a caller with records of its own might pass.
  const PositionItemInfo items[kMaxPositionItems] = {};
  // Five is past the end of the array, so a loop that ran up to the count would read beyond it.
  for (int count : {-1, 5}) {
    CRect result(1, 2, 3, 4);
    EXPECT_FALSE(ResolvePositionRect(items, count, CRect(100, 50, 500, 450), 0, 0, result));
    EXPECT_EQ(Describe(CRect(1, 2, 3, 4)), Describe(result));
  }
}

}  // namespace
