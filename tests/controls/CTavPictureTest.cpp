/*
 * Places picture controls in a test host, draws them over a chosen background colour and compares
 * single pixels with the expected ones. The images are small PNG files written into the test's own
 * folder, coloured so that a probe shows which part of the image landed where. A typical test
 * writes an image, loads a control from markup or builds it in code, draws the host and then hands
 * a probe list to ExpectPixels. The remaining tests check return values, getters and the log,
 * above all where a setter must refuse a value or must leave the drawn cache alone.
 */
#include "controls/standard/CTavPicture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TestImageFile.h"

using testing::HasSubstr;

namespace {

// Red is in the high byte here, as PixelRgb reports it. The RGB() macro that fills the argument of
// Draw puts red in the low byte, so the two forms can't be mixed: RGB(255, 0, 0) is 0x0000FF,
// which would read as kBlue.
const DWORD kWhite = 0xFFFFFF;
const DWORD kRed = 0xFF0000;
const DWORD kBlue = 0x0000FF;
const DWORD kGreen = 0x00FF00;

// Image pixels carry alpha in the top byte. With 0xFF there they cover the background completely,
// so a pixel of 0xFFFF0000 reads back as exactly kRed.
const Gdiplus::ARGB kOpaqueRed = 0xFFFF0000;
const Gdiplus::ARGB kOpaqueBlue = 0xFF0000FF;

// The cast gives null for a control of another class, so callers assert on the result before they
// use it.
CTavPicture* Picture(ControlTestHost& host, LPCWSTR name = L"p") {
  return dynamic_cast<CTavPicture*>(host.FindControl(name));
}

// Positions are the host's. The pictures tested here start at 0,0, so they count from the
// picture's corner as well.
struct Probe {
  int x, y;
  DWORD rgb;
};

void ExpectPixels(const ControlTestHost& host, const std::vector<Probe>& probes) {
  for (const Probe& probe : probes) {
    // A failed expectation doesn't end the loop, so one run reports every wrong pixel of a case,
    // each with its position.
    EXPECT_EQ(probe.rgb, host.PixelRgb(probe.x, probe.y)) << "at " << probe.x << "," << probe.y;
  }
}

// A 10 x 10 picture, red on its left half and blue on its right half.
std::wstring WriteHalves(const TempFolder& folder) {
  // Columns 0 to 4 are red and 5 to 9 blue. As the two ends differ, a probe can tell the first
  // column of a tile from its last, which a plain image could not show.
  return TestImageFile::WritePng(folder, L"halves.png", 10, 10,
                                 [](int x, int) { return x < 5 ? kOpaqueRed : kOpaqueBlue; });
}

// A 12 x 12 frame: a red border of 3 pixels round a transparent centre.
std::wstring WriteHollowFrame(const TempFolder& folder) {
  return TestImageFile::WritePng(folder, L"frame.png", 12, 12, [](int x, int y) {
    // The far border starts at 12 - 3 = 9, which leaves columns and rows 3 to 8 as the hollow
    // centre.
    const bool border = x < 3 || y < 3 || x >= 9 || y >= 9;
    return border ? kOpaqueRed : Gdiplus::ARGB(0);
  });
}

}  // namespace

TEST(CTavPicture, FactoryMakesItWithItsDefaults) {
  // Declared before the host and so destroyed after it: the host never outlives the system it runs
  // in.
  FreshSystem system;
  ControlTestHost host;
  // Neither an image nor a mode is given, so the values below are the control's own. The frame
  // border is 3 even though the mode is not the frame mode.
  ASSERT_TRUE(host.LoadControls(L"<img name='p'/>"));
  CTavPicture* picture = Picture(host);
  ASSERT_NE(nullptr, picture);
  EXPECT_STREQ(L"img", picture->GetClassName());
  EXPECT_EQ(nullptr, picture->GetBaseClassName());
  EXPECT_TRUE(picture->IsClass(L"img"));
  EXPECT_EQ(CTavPicture::kNormal, picture->GetShowMode());
  EXPECT_EQ(3, picture->GetFrameBorder());
  EXPECT_EQ(1u, picture->GetFrameCount());
}

TEST(CTavPicture, ShowModesPlaceTheImage) {
  FreshSystem system;
  const std::wstring image = WriteHalves(system.Folder());
  ASSERT_FALSE(image.empty());
  // Most cases pair a pixel just inside the image with a neighbour just outside it, so a shift by
  // one pixel fails. Right and bottom alignment puts the 10 x 10 image at 30 - 10 = 20 and 20 - 10
  // = 10; centring puts it at 20 / 2 = 10 and 10 / 2 = 5.
  const struct {
    std::wstring attributes;  // over white
    // In the 34 x 15 tile case the last tile has only columns 30 to 33. Cut from the image's left
    // they are all red, while a tile squeezed into 4 columns would show blue at 33.
    std::vector<Probe> probes;
  } cases[] = {
      {L"pos='0,0,30,20'",
       {{0, 0, kRed}, {9, 9, kBlue}, {10, 0, kWhite}, {0, 10, kWhite}, {29, 19, kWhite}}},
      {L"pos='0,0,30,20' align='right' valign='bottom'",
       {{20, 10, kRed}, {29, 19, kBlue}, {19, 10, kWhite}, {29, 9, kWhite}, {0, 0, kWhite}}},
      {L"pos='0,0,30,20' align='center' valign='middle'",
       {{10, 5, kRed}, {19, 14, kBlue}, {9, 5, kWhite}, {10, 4, kWhite}, {20, 15, kWhite}}},
      // Stretched three times: probes away from where the halves blend.
      {L"pos='0,0,30,20' mode='extrude'",
       {{0, 0, kRed}, {10, 10, kRed}, {20, 10, kBlue}, {29, 19, kBlue}}},
      // Whole tiles only: no empty column or row after them.
      {L"pos='0,0,30,20' mode='tile'",
       {{0, 0, kRed},
        {9, 0, kBlue},
        {20, 9, kRed},
        {29, 0, kBlue},
        {0, 10, kRed},
        {29, 19, kBlue}}},
      // Edge tiles are cut from the image's left and top, not scaled.
      {L"pos='0,0,34,15' mode='tile'",
       {{30, 0, kRed}, {33, 14, kRed}, {34, 0, kWhite}, {5, 14, kBlue}, {0, 15, kWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.attributes));
    // A new host for each case, so nothing drawn for one case can be seen in the next.
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(
        (L"<img name='p' image='" + image + L"' " + c.attributes + L"/>").c_str()));
    ASSERT_NE(nullptr, Picture(host));
    ASSERT_TRUE(host.Draw(RGB(255, 255, 255)));
    ExpectPixels(host, c.probes);
  }
}

TEST(CTavPicture, FrameAndNineGridKeepTheBordersAndShowTheBackgroundInside) {
  FreshSystem system;
  const std::wstring image = WriteHollowFrame(system.Folder());
  ASSERT_FALSE(image.empty());
  // On 60 x 40 a border of 3 puts the right edge at 57 and the bottom edge at 37. The image's 6
  // centre pixels are stretched over the 54 columns between, 9 for each, so the nearest white
  // probe is at 3 + 9 = 12.
  const struct {
    std::wstring attributes;  // on a 60 x 40 picture over white
    std::vector<Probe> probes;
  } cases[] = {
      // The stretched centre is probed away from its edges, where scaling blends in the border.
      {L"mode='frame'",
       {{0, 0, kRed},
        {2, 20, kRed},
        {30, 2, kRed},
        {57, 20, kRed},
        {30, 37, kRed},
        {59, 39, kRed},
        {12, 20, kWhite},
        {30, 12, kWhite},
        {47, 27, kWhite}}},
      // A border of 1 takes one pixel of the image's 3-pixel border; the rest is stretched.
      {L"mode='frame' framesize='1'", {{0, 0, kRed}, {0, 20, kRed}, {30, 20, kWhite}}},
      {L"mode='mid' width-lt='3' height-lt='3' width-rb='3' height-rb='3'",
       {{2, 20, kRed},
        {57, 20, kRed},
        {30, 2, kRed},
        {30, 37, kRed},
        {12, 20, kWhite},
        {47, 20, kWhite},
        {30, 20, kWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.attributes));
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(
        (L"<img name='p' pos='0,0,60,40' image='" + image + L"' " + c.attributes + L"/>").c_str()));
    ASSERT_TRUE(host.Draw(RGB(255, 255, 255)));
    ExpectPixels(host, c.probes);
  }
}

TEST(CTavPicture, DialogFramePictureMadeFromCode) {
  FreshSystem system;
  const std::wstring image = WriteHollowFrame(system.Folder());
  ASSERT_FALSE(image.empty());
  // Both ways of setting the border have to give the same picture, so they share one list of
  // probes.
  for (bool nineGrid : {false, true}) {
    SCOPED_TRACE(nineGrid ? "nine-grid" : "frame");
    ControlTestHost host(CRect(0, 0, 200, 100));
    auto* frame = new CTavPicture(nullptr, &host, 903, CRect(0, 0, 200, 100), TRUE);
    // The host takes the control over, so the test doesn't delete it.
    host.AddControl(frame);
    EXPECT_EQ(0, frame->OnAttributeImage(image.c_str(), FALSE));
    if (nineGrid) {
      EXPECT_TRUE(frame->SetShowModeMid(3, 3, 3, 3));
    } else {
      EXPECT_TRUE(frame->SetShowMode(CTavPicture::kFrame, 3));
    }
    // A minus sign measures from the host's far edge, so -0 is that edge itself and the picture
    // fills the whole 200 x 100. Taken as plain zeros, the text would give an empty rectangle.
    EXPECT_EQ(0, frame->SetAttribute(L"pos", L"0,0,-0,-0", FALSE));
    EXPECT_EQ(903u, frame->GetID());
    EXPECT_EQ(CRect(0, 0, 200, 100), frame->GetRect());
    ASSERT_TRUE(host.Draw(RGB(0, 255, 0)));
    ExpectPixels(host, {{0, 0, kRed},
                        {2, 50, kRed},
                        {100, 2, kRed},
                        {197, 50, kRed},
                        {199, 99, kRed},
                        {12, 50, kGreen},
                        {100, 50, kGreen},
                        {150, 70, kGreen}});
  }
}

TEST(CTavPicture, ModeChangesRedrawTheCacheAndOnlyThen) {
  FreshSystem system;
  const std::wstring image = WriteHalves(system.Folder());
  ASSERT_FALSE(image.empty());
  ControlTestHost host;
  ASSERT_TRUE(
      host.LoadControls((L"<img name='p' pos='0,0,30,20' image='" + image + L"'/>").c_str()));
  CTavPicture* picture = Picture(host);
  ASSERT_NE(nullptr, picture);
  ASSERT_TRUE(host.Draw(RGB(255, 255, 255)));
  // This point lies outside the 10 x 10 image in normal mode, so it shows the background.
  // Stretched three times, the image covers it with column 25 / 3 = 8, which is blue; the last
  // draw relies on that.
  EXPECT_EQ(kWhite, host.PixelRgb(25, 15));

  // A paint copies the cache: the background it was drawn over stays.
  ASSERT_TRUE(host.Draw(RGB(0, 0, 0)));
  EXPECT_EQ(kWhite, host.PixelRgb(25, 15));

  // Each step starts from the state the one before it left, so the order matters. A new border
  // counts as a change in frame mode (3 to 4) but not in normal mode (3 to 9), and the unknown
  // mode 7 is refused.
  const struct {
    int mode, border;
    BOOL changes;
  } steps[] = {{CTavPicture::kNormal, 3, FALSE}, {CTavPicture::kNormal, 9, FALSE},
               {CTavPicture::kExtrude, 3, TRUE}, {CTavPicture::kExtrude, 3, FALSE},
               {CTavPicture::kFrame, 3, TRUE},   {CTavPicture::kFrame, 3, FALSE},
               {CTavPicture::kFrame, 4, TRUE},   {7, 4, FALSE}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "mode " << step.mode << ", border " << step.border);
    EXPECT_EQ(step.changes, picture->SetShowMode(step.mode, step.border));
    // Nothing is drawn between the steps, so the cache stays invalid after the first change. A
    // step without a change therefore can't be checked for a valid cache here.
    if (step.changes) {
      EXPECT_FALSE(picture->IsUpdateValid());
    }
  }
  // The refused mode 7 has left both the mode and the border of the step before it in force.
  EXPECT_EQ(CTavPicture::kFrame, picture->GetShowMode());
  EXPECT_EQ(4, picture->GetFrameBorder());
  ASSERT_TRUE(picture->SetShowMode(CTavPicture::kExtrude, 4));
  ASSERT_TRUE(host.Draw(RGB(0, 0, 0)));
  EXPECT_EQ(kBlue, host.PixelRgb(25, 15));
  EXPECT_THAT(system.Log(), HasSubstr("7 is not a show mode"));
}

TEST(CTavPicture, ModeAttributeTakesOnlyTheExactNames) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<img name='p' mode='tile'/>"));
  CTavPicture* picture = Picture(host);
  ASSERT_NE(nullptr, picture);
  EXPECT_EQ(CTavPicture::kTile, picture->GetShowMode());
  // Names are compared with their case, and a refused name keeps the earlier mode instead of
  // falling back to the default.
  for (LPCWSTR wrong : {L"Mid", L"TILE", L"", L"stretch"}) {
    EXPECT_EQ(E_FAIL, picture->SetAttribute(L"mode", wrong, FALSE)) << wrong;
    EXPECT_EQ(CTavPicture::kTile, picture->GetShowMode());
  }
  // In these calls success returns 0 when the last argument is FALSE and 1 when it is TRUE, while
  // a refusal is E_FAIL.
  EXPECT_EQ(0, picture->SetAttribute(L"mode", L"mid", FALSE));
  EXPECT_EQ(CTavPicture::kMid, picture->GetShowMode());
  // The border is stored although the mode is mid at this point.
  EXPECT_EQ(1, picture->SetAttribute(L"framesize", L"6", TRUE));
  EXPECT_EQ(6, picture->GetFrameBorder());
  EXPECT_EQ(E_FAIL, picture->SetAttribute(L"unknown", L"1", TRUE));
}

TEST(CTavPicture, UndecodableImageDrawsOnlyTheBackground) {
  FreshSystem system;
  // The file exists and can be read, so it is the decoding that fails, not the search for the
  // file.
  const std::wstring junk = system.Folder().Write(L"junk.png", "not a picture at all");
  for (LPCWSTR mode : {L"normal", L"tile", L"extrude", L"frame", L"mid"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(mode)));
    ControlTestHost host;
    // A broken image must not make the load fail: the control exists and draws, only without its
    // picture. Every mode is tried, since each places the image in its own way.
    ASSERT_TRUE(host.LoadControls((L"<img name='p' pos='0,0,30,20' mode='" + std::wstring(mode) +
                                   L"' image='" + junk + L"'/>")
                                      .c_str()));
    ASSERT_NE(nullptr, Picture(host));
    ASSERT_TRUE(host.Draw(RGB(255, 255, 255)));
    EXPECT_EQ(kWhite, host.PixelRgb(0, 0));
    EXPECT_EQ(kWhite, host.PixelRgb(15, 10));
  }
}
