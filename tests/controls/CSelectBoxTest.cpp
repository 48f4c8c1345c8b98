/*
 * Tests CSelectBox on two levels: first the plain cell arithmetic of its Grid, then boxes built
 * from markup in a test host, driven by direct mouse calls and judged by pixels, picks and log
 * lines. The drawing and picking tests share one geometry, 100 x 50 pixels in 3 x 2 cells, so a
 * point means the same cell in each of them: (16,12) is cell 0, (50,12) cell 1, (50,37) cell 4 and
 * (83,37) cell 5. PickHost copies the record of a pick during the notification, so a test can look
 * at it afterwards.
 */
#include "controls/standard/CSelectBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/NearColour.h"
#include "tests/support/TestImageFile.h"

using testing::HasSubstr;

namespace {

const DWORD kWhite = 0xFFFFFF;
// Blue and yellow repeat the crframe and crselect values in the markup of ColorBox; a change there
// has to be made here too.
const DWORD kFrame = 0x0000FF;
const DWORD kOutline = 0xFFFF00;
const DWORD kColors[] = {0xFF0000, 0x00FF00, 0x00A0A0, 0x808000, 0x400040};

// A host that reads each pick's record while the box reports it, as a parent must: the record
// is gone once the notification returns.
class PickHost : public ControlTestHost {
 public:
  std::vector<TavSelectBoxPickInfo> picks;

  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    if (code == CSelectBox::kPickCode && lParam) {
      picks.push_back(*reinterpret_cast<const TavSelectBoxPickInfo*>(lParam));
    }
    return ControlTestHost::OnMessage(id, code, wParam, lParam);
  }
};

// The count may be at most 5, the length of kColors. Six hex digits and the terminator take 7 of
// the 8 characters in the buffer, and 0x00A0A0 keeps its leading zeros.
std::wstring ColorItems(int count) {
  std::wstring items;
  for (int i = 0; i < count; ++i) {
    wchar_t hex[8];
    _snwprintf(hex, 8, L"%06X", static_cast<unsigned>(kColors[i]));
    items += L"<item color='" + std::wstring(hex) + L"'/>";
  }
  return items;
}

// A 100 x 50 box of 3 x 2 cells (33 x 25, no margins) with the given colour cells.
std::wstring ColorBox(int colours, const std::wstring& extra = L"") {
  // The extra text lands inside the opening tag, so it has to consist of attributes. The hover
  // colour is black at alpha 128, which roughly halves each channel of the cell beneath it.
  return L"<selectbox name='s' pos='0,0,100,50' col='3' row='2' crframe='0,0,255' "
         L"crhover='128,0,0,0' crselect='255,255,0' " +
         extra + L">" + ColorItems(colours) + L"</selectbox>";
}

CSelectBox* Box(ControlTestHost& host) {
  return dynamic_cast<CSelectBox*>(host.FindControl(L"s"));
}

// A move onto the point and a press there, as the window delivers them.
void Click(CSelectBox& box, CPoint point) {
  box.OnMouseMove(0, point);
  box.OnLButtonDown(0, point);
}

// Blended colours need a tolerance because of rounding: 255 under black at alpha 128 leaves 255 *
// 127 / 255 = 127, while the hover test names 0x80, which is 128.
bool Near(DWORD a, DWORD b, int tolerance = 2) {
  return NearColour::Within(a, b, tolerance);
}

}  // namespace

// A cell is box size divided by count in whole numbers, and half of the rest, rounded down,
// becomes the margin. For 101 pixels in 3 columns the cell is 33, 2 pixels are left over and the
// left margin is 1; for 100 pixels only 1 is left over and the margin is 0.
TEST(CSelectBox, GridIsCentredInWholeCells) {
  const struct {
    int width, height, columns, rows;
    int cellWidth, cellHeight, left, top;
  } cases[] = {
      {100, 50, 3, 2, 33, 25, 0, 0},  // the spare pixel column stays at the right
      {101, 50, 3, 2, 33, 25, 1, 0},
      {100, 50, 3, 3, 33, 16, 0, 1},
      {2, 2, 3, 3, 0, 0, 1, 1},  // cells under a pixel: an empty grid
      {100, 50, 0, -4, 100, 50, 0, 0},  // no column or row is one
  };
  for (const auto& c : cases) {
    const CSelectBox::Grid grid = CSelectBox::GridFor(c.width, c.height, c.columns, c.rows);
    EXPECT_EQ(c.cellWidth, grid.cellWidth) << c.width << "x" << c.height;
    EXPECT_EQ(c.cellHeight, grid.cellHeight) << c.width << "x" << c.height;
    EXPECT_EQ(c.left, grid.left) << c.width << "x" << c.height;
    EXPECT_EQ(c.top, grid.top) << c.width << "x" << c.height;
  }
}

// The index is row * columns + column: (34,26) falls in column 34 / 33 = 1 and row 26 / 25 = 1,
// which gives 1 * 3 + 1 = 4. Points before the first cell need a check of their own, because
// integer division turns -1 / 33 into 0 and would report cell 0. Cells of size 0 have to give -1
// without being divided by.
TEST(CSelectBox, PointsFindTheirCellRowByRow) {
  const struct {
    int width, height, columns, rows;
    CPoint point;
    int index;
  } cases[] = {
      {100, 50, 3, 2, {34, 26}, 4},  {100, 50, 3, 2, {0, 0}, 0},   {100, 50, 3, 2, {98, 49}, 5},
      {100, 50, 3, 2, {99, 10}, -1},  // the spare column
      {101, 50, 3, 2, {0, 0}, -1},    // the left margin
      {100, 50, 3, 3, {5, 0}, -1},    // the top margin
      {100, 50, 3, 2, {-1, 5}, -1},  {2, 2, 3, 3, {1, 1}, -1},
  };
  for (const auto& c : cases) {
    const CSelectBox::Grid grid = CSelectBox::GridFor(c.width, c.height, c.columns, c.rows);
    EXPECT_EQ(c.index, grid.IndexAt(c.point)) << c.point.x << "," << c.point.y;
  }
}

TEST(CSelectBox, FactoryMakesItWithItsDefaults) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<selectbox name='s'/>"));
  CSelectBox* box = Box(host);
  ASSERT_NE(nullptr, box);
  EXPECT_STREQ(L"selectbox", box->GetClassName());
  EXPECT_TRUE(box->IsClass(L"selectbox"));
  EXPECT_FALSE(box->IsImageMode());
  EXPECT_EQ(1, box->GetColumns());
  EXPECT_EQ(1, box->GetRows());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(254, 0, 0, 0), box->GetFrameColor());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(128, 0, 0, 0), box->GetHoverColor());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(254, 255, 255, 255), box->GetSelectColor());
  EXPECT_EQ(CPoint(-1, -1), box->GetHoverCell());
  EXPECT_EQ(CPoint(-1, -1), box->GetSelectedCell());
  EXPECT_EQ(-1, box->GetSelectedIndex());
}

// The limit is the number of cells, 2 * 2 = 4, and only kept colours count towards it: the third
// item takes no cell, so items one, two, four and five fill the box and the sixth is dropped.
TEST(CSelectBox, ItemsBeyondTheCellsAreIgnored) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(
      L"<selectbox name='s' col='2' row='2'><item color='FF0000'/><item color='0,255,0'/>"
      L"<item color=''/><item color='128,1,2,3'/><item color='0000FF'/><item color='00FF00'/>"
      L"</selectbox>"));
  CSelectBox* box = Box(host);
  ASSERT_NE(nullptr, box);
  ASSERT_EQ(4, box->GetColorCount()) << "an empty colour is skipped, the fifth kept one is not";
  // SetColor refuses an index outside 0 to 3 here, while SetColors accepts an array that is too
  // long and keeps no more than 4 of it.
  EXPECT_FALSE(box->SetColor(0xFF000000, -1));
  EXPECT_FALSE(box->SetColor(0xFF000000, 4));
  EXPECT_TRUE(box->SetColor(0xFF123456, 3));
  const Gdiplus::ARGB many[9] = {};
  EXPECT_TRUE(box->SetColors(many, 9));
  EXPECT_EQ(4, box->GetColorCount());
}

// Numbers below 1 and text that is no number become 1; numbers too large, even for an int, become
// 4096. The draw at the end covers cells of size 0, since 100 / 4096 is 0 in whole numbers.
TEST(CSelectBox, ColumnsAndRowsAreBroughtIntoRangeWithALogLine) {
  const struct {
    LPCWSTR value;
    int count;
  } cases[] = {{L"0", 1},          {L"-3", 1},   {L"5", 5}, {L"99999999999999999999", 4096},
               {L"2147483647", 4096}, {L"x", 1}};
  for (const auto& c : cases) {
    FreshSystem system;
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls((L"<selectbox name='s' pos='0,0,100,50' col='" +
                                   std::wstring(c.value) + L"' row='" + c.value + L"'/>")
                                      .c_str()));
    CSelectBox* box = Box(host);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(c.count, box->GetColumns()) << c.value;
    EXPECT_EQ(c.count, box->GetRows()) << c.value;
    if (c.count != 5) {
      EXPECT_THAT(system.Log(), HasSubstr("lies outside 1 to 4096")) << c.value;
    }
    EXPECT_TRUE(host.Draw());
  }
}

TEST(CSelectBox, ColourCellsAreFilledInsideTheirGridLines) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 120, 60));
  ASSERT_TRUE(host.LoadControls(ColorBox(5).c_str()));
  ASSERT_TRUE(host.Draw());
  EXPECT_EQ(kColors[0], host.PixelRgb(16, 12));
  EXPECT_EQ(kColors[1], host.PixelRgb(50, 12));
  EXPECT_EQ(kColors[4], host.PixelRgb(50, 37));
  EXPECT_EQ(kWhite, host.PixelRgb(83, 37)) << "the sixth cell holds nothing";
  // Grid lines take the first pixel column and row of a cell, so they lie at x = 0, 33, 66 and y =
  // 0, 25. The closing line at x = 3 * 33 = 99 still fits into the width of 100; the one at y = 2
  // * 25 = 50 does not fit into the height of 50.
  for (const CPoint line : {CPoint(0, 10), CPoint(33, 10), CPoint(66, 40), CPoint(50, 0),
                            CPoint(50, 25), CPoint(99, 10)}) {
    EXPECT_EQ(kFrame, host.PixelRgb(line.x, line.y)) << line.x << "," << line.y;
  }
  EXPECT_EQ(kColors[4], host.PixelRgb(50, 49)) << "the bottom line would lie outside the control";
  EXPECT_EQ(kWhite, host.PixelRgb(100, 10)) << "nothing is drawn outside the control";
  EXPECT_EQ(kWhite, host.PixelRgb(50, 50));
}

TEST(CSelectBox, HoverAndPickAreDrawnByTheRepaintsTheyAskFor) {
  FreshSystem system;
  PickHost host;
  ASSERT_TRUE(host.LoadControls(ColorBox(5).c_str()));
  CSelectBox* box = Box(host);
  ASSERT_NE(nullptr, box);
  ASSERT_TRUE(host.Draw());

  box->OnMouseMove(0, CPoint(50, 12));
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(CPoint(1, 0), box->GetHoverCell());
  EXPECT_TRUE(Near(0x008000, host.PixelRgb(50, 12))) << std::hex << host.PixelRgb(50, 12);
  EXPECT_EQ(kFrame, host.PixelRgb(33, 12)) << "the overlay covers the content only";

  box->OnLButtonDown(0, CPoint(50, 12));
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(CPoint(1, 0), box->GetSelectedCell());
  EXPECT_EQ(CPoint(-1, -1), box->GetHoverCell());
  // Cell 1 covers x 33 to 65 and y 0 to 24. Its first column and row belong to the grid lines, so
  // its content runs from (34,1) to (65,24): those two corners carry the outline, and (35,2) is
  // fill again.
  EXPECT_EQ(kOutline, host.PixelRgb(34, 1)) << "a 1-pixel outline inside the grid lines";
  EXPECT_EQ(kOutline, host.PixelRgb(65, 24));
  EXPECT_EQ(kColors[1], host.PixelRgb(35, 2));
  EXPECT_EQ(kColors[1], host.PixelRgb(50, 12));

  box->OnMouseMove(0, CPoint(52, 14));
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(CPoint(-1, -1), box->GetHoverCell()) << "the picked cell takes no hover";
  EXPECT_EQ(kColors[1], host.PixelRgb(50, 12));

  box->OnMouseMove(0, CPoint(16, 12));
  ASSERT_TRUE(host.Repaint());
  EXPECT_TRUE(Near(0x800000, host.PixelRgb(16, 12)));
  // A point outside the box acts as leaving it. Only the hover ends; the pick and its outline
  // stay.
  box->OnMouseMove(0, CPoint(-1, -1));
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(kColors[0], host.PixelRgb(16, 12)) << "leaving the box takes the overlay away";
  EXPECT_EQ(kOutline, host.PixelRgb(34, 1));
}

TEST(CSelectBox, APickIsSentOnceWithItsColourWhileTheRecordLives) {
  FreshSystem system;
  PickHost host;
  ASSERT_TRUE(host.LoadControls(ColorBox(5).c_str()));
  CSelectBox* box = Box(host);
  ASSERT_NE(nullptr, box);

  Click(*box, CPoint(50, 37));
  ASSERT_EQ(1u, host.picks.size());
  EXPECT_EQ(TavSelectBoxPickInfo::kColor, host.picks[0].kind);
  EXPECT_EQ(Gdiplus::Color::MakeARGB(255, 0x40, 0x00, 0x40), host.picks[0].color);
  EXPECT_EQ(Gdiplus::Color::MakeARGB(255, 0x40, 0x00, 0x40), box->GetSelectedColor());
  ASSERT_EQ(1u, host.Messages().size());
  EXPECT_EQ(CSelectBox::kPickCode, host.Messages()[0].code);
  EXPECT_EQ(0u, host.Messages()[0].wParam);

  Click(*box, CPoint(52, 40));
  EXPECT_EQ(1u, host.picks.size()) << "the picked cell again sends nothing";
  Click(*box, CPoint(83, 37));
  EXPECT_EQ(1u, host.picks.size()) << "a cell without a colour is not picked";
  EXPECT_EQ(CPoint(1, 1), box->GetSelectedCell());
  Click(*box, CPoint(99, 10));
  EXPECT_EQ(1u, host.picks.size()) << "the spare pixel column is no cell";

  box->SetDisable(TRUE);
  Click(*box, CPoint(16, 12));
  EXPECT_EQ(1u, host.picks.size()) << "a disabled box ignores the mouse";
  box->SetDisable(FALSE);
  Click(*box, CPoint(16, 12));
  ASSERT_EQ(2u, host.picks.size());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(255, 0xFF, 0, 0), host.picks[1].color);
}

// The press comes without a new move, which is why Click is not used: the last move the box saw
// was over a cell that still had a colour. The press has to go by the present content of 2
// colours, or it would report one that is gone.
TEST(CSelectBox, ContentThatShrankUnderTheMouseIsNotPicked) {
  FreshSystem system;
  PickHost host;
  ASSERT_TRUE(host.LoadControls(ColorBox(5).c_str()));
  CSelectBox* box = Box(host);
  ASSERT_NE(nullptr, box);
  box->OnMouseMove(0, CPoint(50, 37));
  const Gdiplus::ARGB two[2] = {0xFF000000, 0xFFFFFFFF};
  box->SetColors(two, 2);
  box->OnLButtonDown(0, CPoint(50, 37));
  EXPECT_TRUE(host.picks.empty());
  EXPECT_EQ(CPoint(-1, -1), box->GetSelectedCell());
}

TEST(CSelectBox, PicturesFillTheirCellsAndAPickNamesTheCellIndex) {
  FreshSystem system;
  const DWORD shades[] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  std::wstring items;
  for (int i = 0; i < 4; ++i) {
    const DWORD shade = shades[i];
    const std::wstring path = TestImageFile::WritePng(
        system.Folder(), L"cell" + std::to_wstring(i) + L".png", 8, 8,
        [shade](int, int) { return 0xFF000000 | shade; });
    ASSERT_FALSE(path.empty());
    items += L"<item image='" + path + L"'/>";
  }
  // The missing file adds nothing to the image count and leaves the fifth cell empty for the last
  // click of the test.
  items += L"<item image='missing.png'/>";
  PickHost host;
  ASSERT_TRUE(host.LoadControls((L"<selectbox name='s' pos='0,0,100,50' col='3' row='2' "
                                 L"crselect='255,255,0'>" +
                                 items + L"</selectbox>")
                                    .c_str()));
  CSelectBox* box = Box(host);
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(box->IsImageMode());
  EXPECT_EQ(4, box->GetImageCount());
  EXPECT_EQ(CSize(8, 8), box->GetImageSize(0));
  EXPECT_THAT(system.Log(), HasSubstr("missing.png"));
  ASSERT_TRUE(host.Draw());
  EXPECT_EQ(shades[1], host.PixelRgb(50, 12));
  EXPECT_EQ(shades[3], host.PixelRgb(16, 37));

  Click(*box, CPoint(16, 37));
  ASSERT_EQ(1u, host.picks.size());
  EXPECT_EQ(TavSelectBoxPickInfo::kPicture, host.picks[0].kind);
  EXPECT_EQ(3, host.picks[0].index) << "row 1, column 0 of three columns";
  EXPECT_EQ(0u, host.picks[0].color);
  EXPECT_EQ(3, box->GetSelectedIndex());
  ASSERT_TRUE(host.Repaint());
  // Cell 3 starts at (0,25) and its content at (1,26). Two pixels of outline cover (1,26) and
  // (2,27), and the picture shows again from (3,28).
  EXPECT_EQ(kOutline, host.PixelRgb(1, 26)) << "a 2-pixel outline in a picture box";
  EXPECT_EQ(kOutline, host.PixelRgb(2, 27));
  EXPECT_EQ(shades[3], host.PixelRgb(3, 28));

  Click(*box, CPoint(50, 37));
  EXPECT_EQ(1u, host.picks.size()) << "the fifth cell has no picture";
}
