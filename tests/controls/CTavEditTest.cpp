// The edit control without a window: how its pictures are cut into frames, broken and hostile
// attribute values, the inner button's notifications, and what its idle drawing shows.
#include "controls/standard/CTavEdit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestImageFile.h"

using testing::HasSubstr;

namespace {

// A name that finds another kind of control gives null through the cast, so the tests that keep
// the pointer assert it before they use it.
CTavEdit* Edit(ControlTestHost& host, LPCWSTR name = L"e") {
  return dynamic_cast<CTavEdit*>(host.FindControl(name));
}

// Each message becomes {code, wParam, lParam} in the order the host recorded it, so a whole click
// sequence compares in one check, order and number included.
std::vector<std::vector<UINT>> Notifications(const ControlTestHost& host) {
  std::vector<std::vector<UINT>> seen;
  for (const ControlTestHost::Message& message : host.Messages()) {
    seen.push_back(
        {message.code, static_cast<UINT>(message.wParam), static_cast<UINT>(message.lParam)});
  }
  return seen;
}

// Even and odd columns get different colours, but the tests here depend on the size alone, since
// width and height decide how a picture is cut.
std::wstring WritePicture(const TempFolder& folder, const std::wstring& name, int width,
                          int height) {
  return TestImageFile::WritePng(folder, name, width, height,
                                 [](int x, int) { return x % 2 ? 0xFF0000FFu : 0xFFFF0000u; });
}

// The pixels of the text box that differ from the white background.
std::vector<DWORD> TextPixels(ControlTestHost& host, CRect box) {
  // Every pixel of the box goes in, row by row, without the right and bottom edges. Two boxes of
  // the same size therefore give lists that match position by position.
  std::vector<DWORD> pixels;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) pixels.push_back(host.PixelRgb(x, y));
  }
  return pixels;
}

}  // namespace

// The table holds the cases where the two ways of cutting compete: 48x16 would make three squares
// but is cut into four frames 12 wide, while 32x16 stays two squares of 16. A picture narrower
// than its height, 10x16, is still usable, with a square frame and a count of 0.
TEST(CTavEdit, PicturesAreCutBySquaresOrFourFramesAndAPictureWithoutPixelsHasNone) {
  struct Case {
    int width, height;
    BOOL usable;
    CSize frame;
    int count;
    BOOL four;
  };
  const Case cases[] = {
      {64, 16, TRUE, CSize(16, 16), 4, TRUE},  {32, 16, TRUE, CSize(16, 16), 2, FALSE},
      {48, 16, TRUE, CSize(12, 16), 4, TRUE},  {16, 16, TRUE, CSize(16, 16), 1, FALSE},
      {10, 16, TRUE, CSize(16, 16), 0, FALSE}, {0, 0, FALSE, CSize(0, 0), 0, FALSE},
      {16, 0, FALSE, CSize(0, 0), 0, FALSE},   {0, 16, FALSE, CSize(0, 0), 0, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // The outputs start at values no case expects, so the rows with a missing width or height also
    // prove that a refusal writes zeros instead of leaving the variables alone.
    CSize frame(-1, -1);
    int count = -1;
    BOOL four = -1;
    EXPECT_EQ(c.usable, CTavEdit::SplitImage(c.width, c.height, frame, count, four));
    EXPECT_EQ(c.frame, frame);
    EXPECT_EQ(c.count, count);
    EXPECT_EQ(c.four, four);
  }
}

TEST(CTavEdit, TheSmallPictureIsAButtonOnlyWhenCutInFourAndMovesTheTextRectangle) {
  FreshSystem system;
  TempFolder folder;
  const std::wstring four = WritePicture(folder, L"four.png", 64, 16);
  const std::wstring two = WritePicture(folder, L"two.png", 32, 16);
  ASSERT_FALSE(four.empty() || two.empty());
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<edit name='e' pos='0,0,200,30'/>"));
  CTavEdit* edit = Edit(host);
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(CRect(6, 4, 197, 26), edit->GetTextRect());

  // The 16x16 frame sits 2 pixels from the right edge, 182 to 198 of 200, and is centred in the
  // height: (30 - 16) / 2 = 7. The text now ends at 181 instead of 197, one pixel before the
  // picture.
  ASSERT_TRUE(edit->SetSmallImageFile(four.c_str()));
  EXPECT_TRUE(edit->IsSmallButton());
  EXPECT_EQ(CSize(16, 16), edit->GetSmallFrameSize());
  EXPECT_EQ(CRect(182, 7, 198, 23), edit->GetSmallImageRect());
  EXPECT_EQ(CRect(6, 4, 181, 26), edit->GetTextRect());

  // Records from loading are dropped, so the list holds the two clicks only. x 190 lies in the
  // picture and x 50 in the text: wParam is 1 for the picture and 2 for the text, lParam is 1 for
  // the press and 2 for the release.
  host.ClearRecords();
  edit->OnControlLButtonDown(0, CPoint(190, 15));
  edit->OnControlLButtonUp(0, CPoint(190, 15));
  edit->OnControlLButtonDown(0, CPoint(50, 15));
  edit->OnControlLButtonUp(0, CPoint(50, 15));
  EXPECT_EQ((std::vector<std::vector<UINT>>{{NOTIFY_INNER_BUTTON, 1, 1},
                                            {NOTIFY_INNER_BUTTON, 1, 2},
                                            {NOTIFY_INNER_BUTTON, 2, 1},
                                            {NOTIFY_INNER_BUTTON, 2, 2}}),
            Notifications(host));

  ASSERT_TRUE(edit->SetSmallImageFile(two.c_str()));
  EXPECT_FALSE(edit->IsSmallButton());
  EXPECT_EQ(2, edit->GetSmallFrameCount());
  host.ClearRecords();
  edit->OnControlLButtonDown(0, CPoint(190, 15));
  EXPECT_EQ((std::vector<std::vector<UINT>>{{NOTIFY_INNER_BUTTON, 2, 1}}), Notifications(host))
      << "a picture of squares is no button: a press on it is one in the text";
}

TEST(CTavEdit, BrokenPicturesAreRefusedWithALogLineAndTheEditStillDraws) {
  FreshSystem system;
  TempFolder folder;
  // This file begins like a PNG but has no image behind the signature, and the next has no bytes
  // at all. With the missing name in the list below, that covers three ways for a file to fail.
  folder.Write(L"broken.png", "\x89PNG not really");
  folder.Write(L"empty.png", "");
  const std::wstring good = WritePicture(folder, L"good.png", 64, 16);
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<edit name='e' pos='0,0,200,30' title='x'/>"));
  CTavEdit* edit = Edit(host);
  ASSERT_NE(nullptr, edit);
  for (const wchar_t* name :
       {L"broken.png", L"empty.png", L"missing.png", L"", L"skin:nothing", L"12345"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    // The good picture is loaded again on each pass, so every bad value starts from a working
    // four-frame button and the checks can tell a cleared picture from a kept one.
    ASSERT_TRUE(edit->SetSmallImageFile(good.c_str()));
    const std::wstring path = *name ? folder.File(name) : L"";
    // Names with a dot become full paths in the test's folder. The empty value, the skin reference
    // and the bare number are passed as they stand.
    const std::wstring value = std::wstring(name).find(L'.') == std::wstring::npos ? name : path;
    EXPECT_EQ(E_FAIL, edit->SetAttribute(L"small-image", value.c_str(), FALSE));
    EXPECT_EQ(E_FAIL, edit->SetAttribute(L"left-image", value.c_str(), FALSE));
    // Nothing is loaded for a reference that names no picture: the one before stays.
    const bool attempted = *name && std::wstring(name).find(L"skin:") != 0;
    // Both sides are conditions: after an attempted load the picture must be gone, otherwise it
    // must still be there. "12345" counts as attempted, although it is neither a path nor a skin
    // name.
    EXPECT_EQ(attempted, edit->GetSmallImage() == nullptr) << "a failed load leaves no picture";
    EXPECT_EQ(!attempted, edit->IsSmallButton() == TRUE);
    // No left picture is ever loaded successfully here, so its frame size stays zero for every
    // value.
    EXPECT_EQ(CSize(0, 0), edit->GetLeftFrameSize());
    EXPECT_TRUE(host.Draw());
  }
  EXPECT_THAT(system.Log(), HasSubstr("small-image"));
}

TEST(CTavEdit, HostileAttributeValuesAreClampedOrRefusedAndTheEditStillWorks) {
  FreshSystem system;
  // A million digits tests length as well as range; the trace below prints only the first 20
  // characters of a value.
  const std::wstring huge(1000000, L'9');
  const std::vector<std::wstring> values = {L"",           L"garbage", L"-1",  L"-2147483648",
                                            L"2147483647", L"1e308",   L"nan", huge};
  const LPCWSTR names[] = {L"password",    L"multiline",   L"wantreturn", L"autohscroll",
                           L"autovscroll", L"hscroll",     L"vscroll",    L"number",
                           L"readonly",    L"maxchar",     L"crtext",     L"crback",
                           L"crtip",       L"align",       L"valign",     L"fontwidth",
                           L"left-image",  L"small-image", L"title",      L"tip"};
  for (const std::wstring& value : values) {
    SCOPED_TRACE(testing::PrintToString(value.substr(0, 20)));
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(L"<edit name='e' pos='0,0,200,30'/>"));
    CTavEdit* edit = Edit(host);
    ASSERT_NE(nullptr, edit);
    // The results are ignored because some pairs are valid and others are not. One edit collects
    // all the attributes, so the checks after this see their combined effect, while each value
    // starts with a new edit.
    for (LPCWSTR name : names) edit->SetAttribute(name, value.c_str(), FALSE);
    EXPECT_LE(edit->GetEditFontHeight(), 1000);
    EXPECT_GE(edit->GetEditFontHeight(), -1000);
    // The rectangle must not turn inside out, whatever the alignment, font and picture attributes
    // were given.
    const CRect text = edit->GetTextRect();
    EXPECT_LE(text.left, text.right);
    EXPECT_LE(text.top, text.bottom);
    EXPECT_TRUE(host.Draw());
    edit->OnControlMouseMove(0, CPoint(10, 10));
    edit->SetControlFocus(TRUE);
    edit->SetControlFocus(FALSE);
    EXPECT_EQ(nullptr, edit->GetNativeEdit()) << "no host window, no native edit";
  }
  EXPECT_THAT(system.Log(), HasSubstr("maxchar=\"-2147483648\" is negative"));
}

TEST(CTavEdit, APasswordDrawsOneStarPerCharacterAndAnEmptyEditItsTipInTheTipColour) {
  FreshSystem system;
  ControlTestHost host;
  // The boxes are all 200 by 30, so their pixels can be compared directly. "abc" and "***" have
  // three characters each, and the first edit also has a tip, which must not show beside its text.
  ASSERT_TRUE(host.LoadControls(
      L"<edit name='secret' pos='0,0,200,30' password='1' multiline='1' title='abc' tip='tip'/>"
      L"<edit name='stars' pos='0,40,200,70' title='***'/>"
      L"<edit name='tip' pos='0,80,200,110' tip='hint' crtip='255,0,200,0'/>"
      L"<edit name='text' pos='0,120,200,150' title='hint' crtip='255,0,200,0'/>"));
  ASSERT_TRUE(host.Draw());
  EXPECT_FALSE(Edit(host, L"secret")->IsMultiline()) << "a password is always one line";
  const CRect box(0, 0, 200, 30);
  EXPECT_EQ(TextPixels(host, box), TextPixels(host, CRect(0, 40, 200, 70)))
      << "the secret shows as stars";
  auto greenPixels = [&](CRect rect) {
    int count = 0;
    for (DWORD rgb : TextPixels(host, rect)) {
      const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      // White and grey pixels have equal components and can't pass, since green must exceed 120
      // while red and blue stay below 100. The margins leave room for the blended edges of
      // letters.
      count += g > 120 && r < 100 && b < 100 ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(greenPixels(CRect(0, 80, 200, 110)), 0) << "the tip in its colour";
  EXPECT_EQ(0, greenPixels(CRect(0, 120, 200, 150))) << "a text hides the tip";
}
