// The popup list without a window: how its rows are laid out around the current row, the bar
// a fixed height brings, what the mouse and the keys make current, pick and report, rows read
// from XML, and indices out of range on both sides.
#include "windows/CPopupList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "controls/base/CControlBase.h"
#include "controls/base/CTavScrollVertical.h"
#include "core/TavSystem.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/TestImageFile.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

// The opener: writes down what the list reports.
class RecordingOpener : public CControlBase {
 public:
  // The code and row of one notification. The comparison lets ElementsAre match whole reports in
  // order, and gtest finds PrintTo for the failure text.
  struct Report {
    UINT code;
    LPARAM index;
    friend bool operator==(const Report& a, const Report& b) {
      return a.code == b.code && a.index == b.index;
    }
    friend void PrintTo(const Report& report, std::ostream* out) {
      *out << "{code " << report.code << ", row " << report.index << "}";
    }
  };

  // No parent and an empty rectangle are enough, as the opener is there just to receive messages.
  // The id 77 is what the list must send back in wParam.
  RecordingOpener() : CControlBase(nullptr, nullptr, 77, CRect()) {}
  // The row index travels in lParam. The first argument is left unnamed and unchecked.
  LRESULT OnControlMessage(UINT, UINT code, WPARAM wParam, LPARAM lParam) override {
    EXPECT_EQ(77u, wParam) << "the opener's id";
    reports.push_back({code, lParam});
    return 0;
  }
  std::vector<Report> reports;
};

struct Row {
  const wchar_t* name;
  const wchar_t* description;
};

void Fill(CPopupList& list, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // The value is made from the name, so row "a" can be looked up as "a-value". Image number 0
    // and an empty path give the row no picture.
    list.AddItem(row.name, row.description, CString(row.name) + L"-value", 0, L"",
                 Gdiplus::Color::MakeARGB(255, 0, 20, 35),
                 Gdiplus::Color::MakeARGB(255, 255, 255, 255));
  }
}

// The top and bottom of each row, in row order, for comparison with a whole expected layout at
// once.
std::vector<std::pair<int, int>> RowSpans(const CPopupList& list) {
  std::vector<std::pair<int, int>> spans;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    spans.push_back({list.GetItemRect(i).top, list.GetItemRect(i).bottom});
  }
  return spans;
}

using Spans = std::vector<std::pair<int, int>>;

}  // namespace

TEST(CPopupList, RowsGrowAroundTheCurrentRowOnlyWhileAnyRowHasADescription) {
  struct Case {
    const char* label;
    std::vector<Row> rows;
    int current;
    Spans spans;
    int content;
  };
  // Without descriptions a row is 24 high, with a margin of 2 above and below: 2 + 3 x 24 + 2 =
  // 76. Once one row has a description, the current row is 44, its direct neighbours 33 and rows
  // further away 24.
  const Case cases[] = {
      {"no descriptions",
       {{L"a", L""}, {L"b", L""}, {L"c", L""}},
       1,
       {{2, 26}, {26, 50}, {50, 74}},
       76},
      {"one description, current 1",
       {{L"a", L""}, {L"b", L"d"}, {L"c", L""}},
       1,
       {{2, 35}, {35, 79}, {79, 112}},
       114},
      {"one description, current 0",
       {{L"a", L""}, {L"b", L"d"}, {L"c", L""}},
       0,
       {{2, 46}, {46, 79}, {79, 103}},
       114},
      {"one row with a description", {{L"a", L"d"}}, 0, {{2, 46}}, 48},
      {"no rows", {}, -1, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DialogTestSystem system;
    CPopupList list;
    Fill(list, c.rows);
    // The empty case carries -1, the value GetCurItem gives for a list without rows.
    if (c.current >= 0) list.SetCurItem(c.current);
    EXPECT_EQ(c.current, list.GetCurItem());
    EXPECT_EQ(c.spans, RowSpans(list));
    // The content height does not follow the current row. With row 0 current the rows end at 103,
    // yet the content stays 114, the height they need with row 1 current: 2 + 33 + 44 + 33 + 2.
    EXPECT_EQ(c.content, list.GetContentHeight());
    EXPECT_EQ(c.content, list.GetWindowHeight()) << "no list height: as tall as the rows";
    EXPECT_FALSE(list.GetScrollBar()->GetVisible());
    for (int i = 0; i < list.GetItemCount(); ++i) {
      EXPECT_EQ(2, list.GetItemRect(i).left);
      // 191 is the list's width when none is set; the 2 is the side margin.
      EXPECT_EQ(191 - 2, list.GetItemRect(i).right);
    }
  }
}

TEST(CPopupList, AFixedHeightBelowTheRowsBringsTheBarAndShortensTheRows) {
  struct Case {
    int listHeight;
    int rows;
    bool bar;
    int windowHeight;
  };
  // Rows of 24 with one description: 3 rows make 114.
  const Case cases[] = {{100, 3, true, 100}, {300, 1, false, 300}, {114, 3, false, 114}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listHeight);
    DialogTestSystem system;
    CPopupList list;
    list.SetWidth(150);
    // The height is set before the rows are added, so it is the added rows that must bring the
    // bar.
    list.SetHeight(c.listHeight);
    std::vector<Row> rows = {{L"a", L""}, {L"b", L"d"}, {L"c", L""}};
    // Cuts the rows from the end. The case with one row keeps just "a" and so has no description;
    // its content is 28 high in a window of 300.
    rows.resize(c.rows);
    Fill(list, rows);
    EXPECT_EQ(c.windowHeight, list.GetWindowHeight());
    CTavScrollVertical* bar = list.GetScrollBar();
    // A height equal to the content, 114 for 114, needs no bar; it appears only when the content
    // is taller.
    EXPECT_EQ(c.bar, bar->GetVisible() != FALSE);
    if (c.bar) {
      // The bar is 8 wide and stays 1 inside the window's edge: 141 to 149 across and 1 to 99 down
      // for a height of 100.
      EXPECT_EQ(CRect(150 - 9, 1, 150 - 1, c.listHeight - 1), bar->GetRect());
      // The range is the whole content height and not content less window, so a scroll position
      // has to be scaled to become an offset.
      EXPECT_EQ(list.GetContentHeight(), bar->GetScrollMaxRange());
    }
    for (int i = 0; i < list.GetItemCount(); ++i) {
      // The rows give up the bar's 8 pixels, so their right edge moves from 148 to 140.
      EXPECT_EQ(c.bar ? 150 - 2 - 8 : 150 - 2, list.GetItemRect(i).right);
    }
  }
}

TEST(CPopupList, TheScrollOffsetMovesThePointsTheMouseMakesCurrent) {
  DialogTestSystem system;
  CPopupList list;
  list.SetHeight(100);
  Fill(list, {{L"a", L""}, {L"b", L"d"}, {L"c", L""}});
  EXPECT_EQ(0, list.GetScrollOffset());
  // The end of the range, 114, maps to the largest offset, 114 - 100 = 14.
  list.GetScrollBar()->SetScrollCurrentPos(list.GetContentHeight());
  EXPECT_EQ(114 - 100, list.GetScrollOffset());
  list.GetScrollBar()->SetScrollCurrentPos(57);
  // Worked out: (114 - 100) x 57 / 114 = 7.
  EXPECT_EQ(7, list.GetScrollOffset()) << "(content - window) x position / range";
  // Row 1 spans 46-79 while row 0 is current: client y 40 is content y 47.
  EXPECT_TRUE(list.OnWindowMouseMove(CPoint(20, 40)));
  // Without the offset, y 40 would fall into row 0, which spans 2 to 46, and the current row would
  // not change.
  EXPECT_EQ(1, list.GetCurItem());
  // A bar that hides again leaves no offset behind.
  list.SetHeight(0);
  list.SetCurItem(1);
  EXPECT_FALSE(list.GetScrollBar()->GetVisible());
  EXPECT_EQ(0, list.GetScrollOffset());
}

TEST(CPopupList, TheMouseMakesRowsCurrentAndReportsPicksAndDeletesOfTheCurrentRow) {
  DialogTestSystem system;
  // A strip four times as wide as it is high, one 12 x 12 picture per button state. It has to be
  // on disk before SetDeleteImageFile loads it.
  TestImageFile::WritePng(system.Folder(), L"del.png", 48, 12,
                          [](int, int) { return Gdiplus::ARGB(0xFFFF0000); });
  RecordingOpener opener;
  CPopupList list;
  list.SetParentObject(&opener);
  ASSERT_TRUE(list.SetDeleteImageFile(L"del.png"));
  Fill(list, {{L"a", L""}, {L"b", L""}, {L"c", L""}});
  // Row 1 spans 26-50; the delete button of a current row at its right, 12 x 12.
  EXPECT_TRUE(list.OnWindowMouseMove(CPoint(20, 30)));
  EXPECT_EQ(1, list.GetCurItem());
  const CRect button = list.GetDeleteRect();
  // The button ends 7 before the row's right edge at 189 and sits 1 below the middle of the 24
  // high row, as (24 - 12) / 2 = 6. That makes 170,33 to 182,45.
  EXPECT_EQ(CRect(189 - 12 - 7, 26 + 6 + 1, 189 - 7, 26 + 6 + 1 + 12), button);
  EXPECT_EQ(0, list.GetDeleteState());

  // Pressed on the button and released beside it: nothing.
  list.OnWindowMouseMove(button.CenterPoint());
  // The delete state is 0 at rest, 1 under the mouse and 2 while pressed.
  EXPECT_EQ(1, list.GetDeleteState());
  EXPECT_TRUE(list.OnWindowLButtonDown(button.CenterPoint()));
  EXPECT_EQ(2, list.GetDeleteState());
  EXPECT_TRUE(list.OnWindowLButtonUp(CPoint(20, 30)));
  EXPECT_EQ(0, list.GetDeleteState());
  // The release has to land on the button as well. Let go beside it, the press counts neither as a
  // delete nor as a pick of the row beneath.
  EXPECT_THAT(opener.reports, IsEmpty());

  // Pressed and released on it: a delete request; on the row: a pick.
  list.OnWindowMouseMove(button.CenterPoint());
  list.OnWindowLButtonDown(button.CenterPoint());
  EXPECT_TRUE(list.OnWindowLButtonUp(button.CenterPoint()));
  list.OnWindowMouseMove(CPoint(20, 30));
  // A press on the row returns FALSE, where one on the delete button returned TRUE. The pick is
  // reported on the release.
  EXPECT_FALSE(list.OnWindowLButtonDown(CPoint(20, 30)));
  list.OnWindowLButtonUp(CPoint(20, 30));
  // Both reports carry row 1, and their order shows that the delete request did not also pick the
  // row.
  EXPECT_THAT(opener.reports, ElementsAre(RecordingOpener::Report{NOTIFY_LIST_DELETE, 1},
                                          RecordingOpener::Report{NOTIFY_LIST_SELECT, 1}));

  // A move outside the window lets go of the button's hover.
  list.OnWindowMouseMove(button.CenterPoint());
  EXPECT_TRUE(list.OnWindowMouseMove(CPoint(-5, -5)));
  // The state must return to 0 here, as no further move inside the window may come to clear it.
  EXPECT_EQ(0, list.GetDeleteState());
}

TEST(CPopupList, KeysMoveTheCurrentRowWithinTheRowsAndEnterPicksIt) {
  DialogTestSystem system;
  RecordingOpener opener;
  CPopupList list;
  list.SetParentObject(&opener);
  // An empty list has no current row, so Enter, Down and Up find nothing to act on.
  EXPECT_FALSE(list.OnWindowKeyDown(VK_RETURN, 1, 0)) << "no row: nothing to pick";
  EXPECT_FALSE(list.OnWindowKeyDown(VK_DOWN, 1, 0));
  EXPECT_FALSE(list.OnWindowKeyDown(VK_UP, 1, 0));
  Fill(list, {{L"a", L""}, {L"b", L""}});
  EXPECT_EQ(0, list.GetCurItem()) << "the first row added becomes current";
  EXPECT_TRUE(list.OnWindowKeyDown(VK_DOWN, 1, 0));
  EXPECT_EQ(1, list.GetCurItem());
  // The current row stops at either end and does not wrap round. FALSE tells the caller that the
  // key changed nothing.
  EXPECT_FALSE(list.OnWindowKeyDown(VK_DOWN, 1, 0)) << "the last row";
  EXPECT_EQ(1, list.GetCurItem());
  EXPECT_TRUE(list.OnWindowKeyDown(VK_RETURN, 1, 0));
  EXPECT_TRUE(list.OnWindowKeyDown(VK_UP, 1, 0));
  EXPECT_EQ(0, list.GetCurItem());
  EXPECT_FALSE(list.OnWindowKeyDown(VK_LEFT, 1, 0));
  // One report for the whole test: Enter on the empty list sent none, and moving the current row
  // sends none either.
  EXPECT_THAT(opener.reports, ElementsAre(RecordingOpener::Report{NOTIFY_LIST_SELECT, 1}));
}

TEST(CPopupList, IndicesOutOfRangeOnEitherSideAreRefusedAndLeaveOutputsAlone) {
  DialogTestSystem system;
  CPopupList list;
  Fill(list, {{L"a", L"da"}, {L"b", L""}});
  list.SetCurItem(1);
  // With two rows, -1 and 2 are the nearest indices outside. INT_MIN and INT_MAX catch a check
  // that does arithmetic on the index before comparing it.
  for (int index : {-1, -3, 2, 3, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(index);
    // Values no row has, so an output written despite the refusal would show.
    CString text = L"kept";
    int image = 42;
    EXPECT_FALSE(list.GetItemName(index, text));
    EXPECT_FALSE(list.GetItemDesc(index, text));
    EXPECT_FALSE(list.GetItemValue(index, text));
    EXPECT_FALSE(list.GetItemImage(index, image, text));
    EXPECT_STREQ(L"kept", text.GetString());
    EXPECT_EQ(42, image);
    EXPECT_FALSE(list.DeleteItem(index));
    list.SetCurItem(index);
    // A refused index leaves the current row as it was and is not moved to the nearest end.
    EXPECT_EQ(1, list.GetCurItem());
    EXPECT_EQ(CRect(), list.GetItemRect(index));
  }
  EXPECT_EQ(2, list.GetItemCount());
  CString name;
  ASSERT_TRUE(list.GetItemDesc(0, name));
  EXPECT_STREQ(L"da", name.GetString());
  EXPECT_TRUE(list.DeleteItem(1));
  // Row 1 was both current and last. With one row left, the current index falls to 0.
  EXPECT_EQ(0, list.GetCurItem()) << "the current row moves back with the count";
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(-1, list.GetCurItem()) << "no rows, no current row";
  // "a-value" belonged to the row just deleted, so it must match nothing.
  list.SetCurItemByValue(L"a-value");
  EXPECT_EQ(-1, list.GetCurItem());
}

TEST(CPopupList, RowsComeFromItemElementsAfterThePopupsOwnControls) {
  DialogTestSystem system;
  CPopupList list;
  list.LoadXmlText(
      L"<popup img-scroll='' scroll-width='10'>"
      L"<item name='One' desc='First' value='1' crtext='255,0,0'/>"
      L"<button name='b' pos='0,0,10,10'/>"
      L"<item name='Two' value='2' image='7'/><item name='Three' image='pic.png'/>"
      L"<other name='x'/></popup>");
  ASSERT_EQ(3, list.GetItemCount());
  CString text;
  int image = 0;
  list.GetItemName(0, text);
  EXPECT_STREQ(L"One", text.GetString());
  list.GetItemDesc(0, text);
  EXPECT_STREQ(L"First", text.GetString());
  // Index 1 is "Two" although a button stands between the items: other elements do not count as
  // rows.
  list.GetItemValue(1, text);
  EXPECT_STREQ(L"2", text.GetString());
  list.GetItemImage(1, image, text);
  // A number in the image attribute is taken as an image number with an empty path, other text as
  // a file path.
  EXPECT_EQ(7, image);
  EXPECT_STREQ(L"", text.GetString());
  list.GetItemImage(2, image, text);
  EXPECT_STREQ(L"pic.png", text.GetString());
  EXPECT_TRUE(list.HasDescriptions());
  // The bar and the button; rows make no controls.
  EXPECT_EQ(2u, list.GetControls().size());
  const std::string log = system.Log();
  // The item elements must not be logged as controls the popup does not know.
  EXPECT_THAT(log, Not(HasSubstr("<item>")));
  EXPECT_THAT(log, HasSubstr("pic.png")) << "a picture that does not load is logged";
  // The numbered picture does not load either, and its failure is logged with the number.
  EXPECT_THAT(log, HasSubstr("resource 7"));
}

TEST(CPopupList, SizesBeyondTheScreensAreHeldToThem) {
  DialogTestSystem system;
  CPopupList list;
  // A negative width is held at 0.
  list.SetWidth(-20);
  EXPECT_EQ(0, list.GetListWidth());
  list.SetWidth(INT_MAX);
  EXPECT_EQ(::GetSystemMetrics(SM_CXVIRTUALSCREEN), list.GetListWidth());
  list.SetHeight(INT_MAX);
  Fill(list, {{L"a", L""}});
  // The one row needs 28, but a fixed height holds even above the content, so the limit of the
  // screens shows here.
  EXPECT_EQ(::GetSystemMetrics(SM_CYVIRTUALSCREEN), list.GetWindowHeight());
  EXPECT_THAT(system.Log(), HasSubstr("is outside 0 to"));
}
