/*
 * Loads imgstr controls from XML and checks how a title becomes a row of image cells: each
 * character is looked up in the mask, and its place there picks the cell of the strip. The drawing
 * tests write a strip of ten flat-coloured digits, paint the control and turn the pixels back into
 * digits with CellsAt. A character that the mask lacks reads back as -1. FreshSystem comes first
 * in each test, since its folder holds the strip and its log is read.
 */
#include "controls/standard/CImageString.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TestImageFile.h"

using testing::HasSubstr;

namespace {

const DWORD kWhite = 0xFFFFFF;
const int kCellWidth = 6;
const int kCellHeight = 8;

// The colour of the digit cell d: distinct, opaque, and never white.
DWORD DigitRgb(int digit) {
  // Gives 0x100010 for digit 0 and 0xA05A10 for digit 9; the red part alone already tells the
  // digits apart.
  return static_cast<DWORD>(0x100000 * (digit + 1) + 0x000A00 * digit + 0x10);
}

// Ten 6 x 8 cells side by side, the digits 0 to 9, each a flat colour.
std::wstring WriteDigits(const TempFolder& folder) {
  return TestImageFile::WritePng(folder, L"digits.png", 10 * kCellWidth, kCellHeight,
                                 [](int x, int) { return 0xFF000000 | DigitRgb(x / kCellWidth); });
}

CImageString* Digits(ControlTestHost& host) {
  return dynamic_cast<CImageString*>(host.FindControl(L"s"));
}

// What each cell-wide column of the first row from x shows: a digit, or -1 for the background.
std::vector<int> CellsAt(const ControlTestHost& host, int x, int y, int count) {
  std::vector<int> cells;
  for (int i = 0; i < count; ++i) {
    // Samples the middle column of each cell, 3 pixels in. A colour that is neither white nor a
    // digit's stays -2, so stray paint fails the comparison instead of passing as background.
    const DWORD rgb = host.PixelRgb(x + i * kCellWidth + kCellWidth / 2, y);
    int found = rgb == kWhite ? -1 : -2;
    for (int digit = 0; digit < 10; ++digit) {
      if (rgb == DigitRgb(digit)) found = digit;
    }
    cells.push_back(found);
  }
  return cells;
}

}  // namespace

TEST(CImageString, FactoryMakesItShowingZero) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<imgstr name='s'/>"));
  CImageString* text = Digits(host);
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ(L"imgstr", text->GetClassName());
  EXPECT_EQ(nullptr, text->GetBaseClassName());
  EXPECT_TRUE(text->IsClass(L"imgstr"));
  EXPECT_EQ(CString(L"0"), text->GetTitle());
  EXPECT_TRUE(text->GetMask().IsEmpty());
}

TEST(CImageString, DrawsTheCellsOfTheTitleWithGapsForUnknownCharacters) {
  FreshSystem system;
  const std::wstring strip = WriteDigits(system.Folder());
  ASSERT_FALSE(strip.empty());
  // "12:30" on a 40 x 12 control: a run of five cells, 30 pixels wide.
  const struct {
    // x and y say where the run must start. The control leaves 40 - 30 = 10 spare columns and 12 -
    // 8 = 4 spare rows, so centre and middle give 5, 2, while right and bottom give 10, 4.
    std::wstring attributes;
    int x, y;
  } cases[] = {
      {L"image='" + strip + L"' mask='0123456789'", 0, 0},
      // The mask cuts the strip again when the image comes first or last.
      {L"mask='0123456789' image='" + strip + L"'", 0, 0},
      {L"image='" + strip + L"' mask='0123456789' align='center' valign='middle'", 5, 2},
      {L"image='" + strip + L"' mask='0123456789' align='right' valign='bottom'", 10, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.attributes));
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(
        (L"<imgstr name='s' pos='0,0,40,12' title='12:30' " + c.attributes + L"/>").c_str()));
    CImageString* text = Digits(host);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(CSize(kCellWidth, kCellHeight), text->GetFrameSize());
    ASSERT_TRUE(host.Repaint(RGB(255, 255, 255)));
    // The colon is not in the mask, yet it keeps its cell's width, so 3 and 0 stay in the fourth
    // and fifth places. Reading the first and the last row of the run checks the cell height too.
    EXPECT_EQ((std::vector<int>{1, 2, -1, 3, 0}), CellsAt(host, c.x, c.y, 5));
    EXPECT_EQ((std::vector<int>{1, 2, -1, 3, 0}), CellsAt(host, c.x, c.y + kCellHeight - 1, 5));
    // Nothing outside the run.
    if (c.x > 0) {
      EXPECT_EQ(kWhite, host.PixelRgb(c.x - 1, c.y));
    }
    if (c.y > 0) {
      EXPECT_EQ(kWhite, host.PixelRgb(c.x, c.y - 1));
    }
    EXPECT_EQ(kWhite, host.PixelRgb(c.x + 5 * kCellWidth, c.y));
  }
}

TEST(CImageString, NumberReplacesTheTextAndRedraws) {
  FreshSystem system;
  const std::wstring strip = WriteDigits(system.Folder());
  ASSERT_FALSE(strip.empty());
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(
      (L"<imgstr name='s' pos='0,0,40,12' image='" + strip + L"' mask='0123456789'/>").c_str()));
  CImageString* text = Digits(host);
  ASSERT_NE(nullptr, text);
  ASSERT_TRUE(host.Repaint());
  // The XML sets no title, so the default "0" is drawn.
  EXPECT_EQ((std::vector<int>{0, -1}), CellsAt(host, 0, 0, 2));

  text->SetNumber(907);
  EXPECT_EQ(CString(L"907"), text->GetTitle());
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ((std::vector<int>{9, 0, 7, -1}), CellsAt(host, 0, 0, 4));

  text->SetNumber(-5);
  EXPECT_EQ(CString(L"-5"), text->GetTitle());
  ASSERT_TRUE(host.Repaint());
  // The mask has no minus sign, so -5 paints an empty cell followed by the 5.
  EXPECT_EQ((std::vector<int>{-1, 5, -1}), CellsAt(host, 0, 0, 3));
}

TEST(CImageString, EmptyTitlePaintsOnlyTheBackground) {
  FreshSystem system;
  const std::wstring strip = WriteDigits(system.Folder());
  ASSERT_FALSE(strip.empty());
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(
      (L"<imgstr name='s' pos='0,0,40,12' title='' image='" + strip + L"' mask='0123456789'/>")
          .c_str()));
  ASSERT_NE(nullptr, Digits(host));
  ASSERT_TRUE(host.Repaint(RGB(255, 255, 255)));
  // Steps of 3 are smaller than a 6 x 8 cell, so no drawn cell could slip between the samples.
  for (int y = 0; y < 12; y += 3) {
    for (int x = 0; x < 40; x += 3) ASSERT_EQ(kWhite, host.PixelRgb(x, y)) << x << "," << y;
  }
}

TEST(CImageString, MaskLooksUpTheFirstPlaceOfACharacter) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<imgstr name='s' title='a:b' mask='xbab'/>"));
  CImageString* text = Digits(host);
  ASSERT_NE(nullptr, text);
  // Counts the mask's characters, the repeated b included, although no image is loaded.
  EXPECT_EQ(4u, text->GetFrameCount());
  // The index is a place in the title "a:b". The b stands at 1 and 3 in "xbab" and the first place
  // wins; the colon and the indexes outside the title give -1.
  const struct { int index, cell; } cases[] = {{0, 2}, {1, -1}, {2, 1}, {3, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(c.cell, text->GetMaskIndex(c.index)) << c.index;

  EXPECT_EQ(E_FAIL, text->SetAttribute(L"mask", L"", FALSE));
  EXPECT_EQ(CString(L"xbab"), text->GetMask());
  EXPECT_THAT(system.Log(), HasSubstr("empty mask"));
  // A new mask takes effect at once: a moves from place 2 to place 0.
  EXPECT_EQ(0, text->SetAttribute(L"mask", L"ab", FALSE));
  EXPECT_EQ(0, text->GetMaskIndex(0));
  EXPECT_EQ(2u, text->GetFrameCount());
}
