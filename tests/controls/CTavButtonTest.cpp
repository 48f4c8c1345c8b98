/*
 * Tests CTavButton, and the defaults of its subclass CImageButton, by calling mouse, key, focus
 * and timer methods directly and reading back pixels, messages and log lines. The test host keeps
 * two records: Messages() holds what a button sent to its parent, Updates() the redraws it asked
 * for. Tests clear them just before the step they measure, so earlier steps do not count. The face
 * pictures are strips of four frames whose colours name the states, red for normal, green for
 * hover, blue for pressed and yellow for disabled, so one pixel tells which state was drawn.
 */
#include "controls/standard/CTavButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/standard/CImageButton.h"
#include "core/CLogger.h"
#include "core/CTavHandler.h"
#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const DWORD kWhite = 0xFFFFFF;
const DWORD kBlack = 0x000000;
const DWORD kRed = 0xFF0000;
const DWORD kGreen = 0x00FF00;
const DWORD kBlue = 0x0000FF;
const DWORD kYellow = 0xFFFF00;

using TestSystem = FreshSystem;

// Saves a strip of four square frames in the colours normal red, hover green, pressed blue,
// disabled yellow, and returns its path ("" on failure). With a hollow centre, each frame is
// coloured only in its 4-pixel nine-grid border, so the background shows in the middle.
std::wstring WriteStrip(const TempFolder& folder, LPCWSTR name, int frameSize, bool hollow) {
  const Gdiplus::ARGB colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  Gdiplus::Bitmap bitmap(4 * frameSize, frameSize, PixelFormat32bppARGB);
  for (int frame = 0; frame < 4; ++frame) {
    for (int y = 0; y < frameSize; ++y) {
      for (int x = 0; x < frameSize; ++x) {
        // In a frame of 12 the border is 0 to 3 and 8 to 11 in each direction, which leaves a
        // middle of 4 x 4 pixels. A frame of 8 or less is all border, so hollow would change
        // nothing in it.
        const bool border = x < 4 || y < 4 || x >= frameSize - 4 || y >= frameSize - 4;
        // An ARGB value of 0 is fully transparent rather than black, so whatever lies behind the
        // button shows through.
        const Gdiplus::Color colour(hollow && !border ? 0 : colours[frame]);
        bitmap.SetPixel(frame * frameSize + x, y, colour);
      }
    }
  }
  // GDI+ has to be running, and it wants two calls here: the first gives the number of encoders
  // and the size of the block in bytes, the second fills the block. That size is more than count
  // structures, because the strings they point to lie in the same block, so the buffer has to live
  // until the save is done.
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return L"";
  for (UINT i = 0; i < count; ++i) {
    // A save that fails does not leave the loop; the empty string then comes back at the end, and
    // the tests assert on it before they use the path.
    if (std::wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    std::wstring path = folder.File(name);
    if (bitmap.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok) return path;
  }
  return L"";
}

// An image button passes this cast too, since its class derives from CTavButton. A control of
// another type gives null.
CTavButton* Button(ControlTestHost& host, LPCWSTR name = L"b") {
  return dynamic_cast<CTavButton*>(host.FindControl(name));
}

std::vector<UINT> Codes(const ControlTestHost& host) {
  std::vector<UINT> codes;
  for (const ControlTestHost::Message& message : host.Messages()) codes.push_back(message.code);
  return codes;
}

class RecordingHandler : public CTavHandler {
 public:
  // Name and code are joined into one string, such as ok:1, so a single comparison covers the
  // name, the code and the order of the calls.
  LRESULT OnTavMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
    calls.push_back(std::wstring(name.GetString()) + L":" + std::to_wstring(msg));
    return 0;
  }
  std::vector<std::wstring> calls;
};

// Three nearly equal channels count as grey. The limit of 200 on red keeps the white background
// out, while black and dark text pixels do count.
bool IsGrey(DWORD rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return std::abs(r - g) < 24 && std::abs(g - b) < 24 && r < 200;
}
// The limits are wide enough to accept red text pixels that smoothing has mixed slightly with
// white, up to 89 in green and blue.
bool IsStrongRed(DWORD rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r > 180 && g < 90 && b < 90;
}

// How many pixels of the rectangle pass the test.
template <typename Test>
int CountPixels(const ControlTestHost& host, CRect rect, Test test) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) count += test(host.PixelRgb(x, y)) ? 1 : 0;
  }
  return count;
}

}  // namespace

// Both types share the defaults checked in the loop and differ in the fade: a plain button has
// none, an image button fades over 10 steps. IsClass accepts an image button under both names, but
// a plain button only under its own.
TEST(CTavButton, FactoryMakesBothTypesWithTheirDefaults) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<button name='b'/><imgbtn name='i'/>"));
  CTavButton* button = Button(host, L"b");
  CTavButton* image = Button(host, L"i");
  ASSERT_NE(nullptr, button);
  ASSERT_NE(nullptr, image);
  ASSERT_NE(nullptr, dynamic_cast<CImageButton*>(image));

  EXPECT_STREQ(L"button", button->GetClassName());
  EXPECT_EQ(nullptr, button->GetBaseClassName());
  EXPECT_TRUE(button->IsClass(L"button"));
  EXPECT_FALSE(button->IsClass(L"imgbtn"));
  EXPECT_STREQ(L"imgbtn", image->GetClassName());
  EXPECT_STREQ(L"button", image->GetBaseClassName());
  EXPECT_TRUE(image->IsClass(L"imgbtn"));
  EXPECT_TRUE(image->IsClass(L"button"));

  for (CTavButton* made : {button, image}) {
    EXPECT_TRUE(made->GetTabStop());
    EXPECT_EQ(CControlBaseFont::kAlignCenter, made->GetHAlign());
    EXPECT_EQ(CControlBaseFont::kAlignMiddle, made->GetVAlign());
    EXPECT_EQ(Gdiplus::Color::MakeARGB(255, 0, 0, 0), made->GetTextColor());
    EXPECT_TRUE(made->GetShowFocus());
    EXPECT_FALSE(made->GetFocused());
    EXPECT_EQ(CTavButton::kNormal, made->GetState());
    EXPECT_EQ(4u, made->GetFrameCount());
    EXPECT_EQ(0, made->GetFadeStep());
    EXPECT_EQ(nullptr, made->GetBtnImage());
  }
  EXPECT_FALSE(button->GetAnimate());
  EXPECT_EQ(0, button->GetFadeStepCount());
  EXPECT_TRUE(image->GetAnimate());
  EXPECT_EQ(10, image->GetFadeStepCount());

  // Parts built by code: the default face at 12 pixels, a softer text colour.
  CTavButton part(nullptr, nullptr, 7, CRect(0, 0, 20, 10), L"Go");
  EXPECT_EQ(7u, part.GetID());
  EXPECT_EQ(L"Go", part.GetTitle());
  EXPECT_EQ(TavSystem::GetDefaultFont(L""), part.GetFontFace());
  EXPECT_EQ(12, part.GetFontSize());
  EXPECT_EQ(Gdiplus::Color::MakeARGB(225, 64, 64, 64), part.GetTextColor());
  // The FALSE turns the fade off yet leaves its step count at 10, so the switch and the count are
  // separate settings.
  CImageButton arrow(nullptr, nullptr, 1, CRect(0, 0, 16, 16), FALSE, L"");
  EXPECT_FALSE(arrow.GetAnimate());
  EXPECT_EQ(10, arrow.GetFadeStepCount());
  // Made disabled, a button shows its disabled face at once.
  CTavButton off(nullptr, nullptr, 8, CRect(0, 0, 20, 10), L"", TRUE, TRUE);
  EXPECT_TRUE(off.GetDisable());
  EXPECT_EQ(CTavButton::kDisabled, off.GetState());
}

TEST(CTavButton, AttributesTakeTheirValueForms) {
  TestSystem system;
  // Colours without an alpha get 255, so FF8000 becomes 0xFFFF8000; with four numbers the alpha
  // comes first, so 128,0,0,255 becomes 0x800000FF. The result is 0 for crtext, animate, maxindex
  // and showfocus, and 1 for title and for an icon that loads. An unknown name gives E_FAIL and
  // has to leave the colour at its default black.
  const struct {
    const wchar_t* name;
    const wchar_t* value;
    HRESULT result;
    std::function<bool(CTavButton&)> check;
  } cases[] = {
      {L"crtext", L"FF8000", 0, [](auto& b) { return b.GetTextColor() == 0xFFFF8000; }},
      {L"crtext", L"0,0,255", 0, [](auto& b) { return b.GetTextColor() == 0xFF0000FF; }},
      {L"crtext", L"128,0,0,255", 0, [](auto& b) { return b.GetTextColor() == 0x800000FF; }},
      // Any non-zero number turns the fade on; "true" is not a number.
      {L"animate", L"1", 0, [](auto& b) { return b.GetAnimate(); }},
      {L"animate", L"-1", 0, [](auto& b) { return b.GetAnimate(); }},
      {L"animate", L"true", 0, [](auto& b) { return !b.GetAnimate(); }},
      {L"animate", L"0", 0, [](auto& b) { return !b.GetAnimate(); }},
      {L"maxindex", L"6", 0, [](auto& b) { return b.GetFadeStepCount() == 6; }},
      {L"maxindex", L"-3", 0, [](auto& b) { return b.GetFadeStepCount() == 0; }},
      // Every step is a frame of the button's size in its cache: at most three seconds' worth.
      {L"maxindex", L"100", 0, [](auto& b) { return b.GetFadeStepCount() == 100; }},
      {L"maxindex", L"2147483647", 0, [](auto& b) { return b.GetFadeStepCount() == 100; }},
      {L"showfocus", L"0", 0, [](auto& b) { return !b.GetShowFocus(); }},
      {L"showfocus", L"True", 0, [](auto& b) { return !b.GetShowFocus(); }},
      {L"showfocus", L"true", 0, [](auto& b) { return b.GetShowFocus(); }},
      {L"img-btn", L"201", 1, [](auto& b) { return b.GetBtnImageSize() == CSize(32, 8); }},
      {L"img-btn", L"202", 1, [](auto& b) { return b.GetBtnImageSize() == CSize(32, 8); }},
      // The font base's attributes come first; names are exact.
      {L"title", L"OK", 1, [](auto& b) { return b.GetTitle() == L"OK"; }},
      {L"CrText", L"FF0000", E_FAIL, [](auto& b) { return b.GetTextColor() == 0xFF000000; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name) + L"=" + c.value));
    // Each row gets a new button, so no row sees a value set by an earlier one.
    CTavButton button(nullptr, nullptr);
    EXPECT_EQ(c.result, button.SetAttribute(c.name, c.value, TRUE));
    EXPECT_TRUE(c.check(button));
  }
  EXPECT_THAT(system.Log(), HasSubstr("maxindex=\"-3\""));
}

TEST(CTavButton, DrawsTheFrameOfEachStateFromTheStrip) {
  TestSystem system;
  const std::wstring strip = WriteStrip(system.Folder(), L"strip.png", 12, false);
  ASSERT_FALSE(strip.empty());
  // The fixture's 8-pixel frames are all border, so only their corners reach a larger button.
  const struct {
    std::wstring image;
    CPoint probe;
  } strips[] = {{strip, CPoint(20, 10)}, {L"201", CPoint(1, 1)}, {L"201", CPoint(38, 18)}};
  for (const auto& s : strips) {
    SCOPED_TRACE(testing::PrintToString(s.image));
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(
        (L"<button name='b' pos='0,0,40,20' image='" + s.image + L"'/>").c_str()));
    CTavButton* button = Button(host);
    ASSERT_NE(nullptr, button);
    // The lambda repaints before it reads, so each expectation below sees the state that was just
    // set. It uses EXPECT_TRUE because a failing ASSERT returns without a value, which does not
    // compile in a lambda that returns a colour.
    auto shown = [&]() {
      EXPECT_TRUE(host.Repaint());
      // Nothing is drawn outside the button.
      EXPECT_EQ(kWhite, host.PixelRgb(45, 10));
      return host.PixelRgb(s.probe.x, s.probe.y);
    };
    EXPECT_EQ(kRed, shown());
    EXPECT_TRUE(button->OnMouseMove(0, CPoint(20, 10)));
    EXPECT_EQ(kGreen, shown());
    EXPECT_TRUE(button->OnLButtonDown(0, CPoint(20, 10)));
    EXPECT_EQ(kBlue, shown());
    // The release happens over the button, so the face goes back to hover; it takes the move to x
    // = 60, beyond the width of 40, to bring back normal.
    EXPECT_TRUE(button->OnLButtonUp(0, CPoint(20, 10)));
    EXPECT_EQ(kGreen, shown());
    EXPECT_TRUE(button->OnMouseMove(0, CPoint(60, 10)));
    EXPECT_EQ(kRed, shown());
    button->SetDisable(TRUE);
    EXPECT_EQ(kYellow, shown());
    // Moves and presses leave the disabled face alone.
    EXPECT_FALSE(button->OnMouseMove(0, CPoint(20, 10)));
    EXPECT_FALSE(button->OnLButtonDown(0, CPoint(20, 10)));
    EXPECT_EQ(kYellow, shown());
    // Enabling starts from the normal face: the move made while the button was disabled has left
    // no hover behind.
    button->SetDisable(FALSE);
    EXPECT_EQ(kRed, shown());
  }
}

TEST(CTavButton, ButtonsNamingOneSkinFileShareItsPictureAndEachStillDrawsItAlone) {
  TestSystem system;
  const std::wstring strip = WriteStrip(system.Folder(), L"strip.png", 12, false);
  ASSERT_FALSE(strip.empty());
  const std::wstring button = L"pos='0,0,40,20' image='" + strip + L"' img-btn='" + strip + L"'";
  // The first host is held by a unique_ptr so that it can be destroyed halfway through, while the
  // second one still has to draw.
  auto first = std::make_unique<ControlTestHost>();
  ASSERT_TRUE(first->LoadControls((L"<button name='b' " + button + L"/>").c_str()));
  ControlTestHost second;
  ASSERT_TRUE(second.LoadControls((L"<button name='b' " + button + L"/>"
                                   L"<button name='own' pos='0,30,40,50' image='201'/>")
                                      .c_str()));
  CTavButton* kept = Button(second);
  ASSERT_NE(nullptr, kept);
  ASSERT_NE(nullptr, kept->GetImage());
  // Pointers are compared here, not pixels: two loads of one file in two hosts have to end in the
  // same object, for the face and for the icon alike.
  EXPECT_EQ(Button(*first)->GetImage(), kept->GetImage()) << "one picture of one content";
  EXPECT_EQ(Button(*first)->GetBtnImage(), kept->GetBtnImage());
  EXPECT_NE(kept->GetImage(), Button(second, L"own")->GetImage()) << "another content";

  // Neither the first holder going nor the system's cache emptying takes the picture away.
  first.reset();
  TavSystem::Instance()->GetDecodedImages().Clear();
  ASSERT_TRUE(second.Draw());
  // The strip is the icon as well, 48 x 12 pixels centred in a button 20 high, so the icon starts
  // at y = (20 - 12) / 2 = 4. Row 1 lies above it and shows the colour of the face.
  EXPECT_EQ(kRed, second.PixelRgb(20, 1));
  EXPECT_TRUE(kept->OnLButtonDown(0, CPoint(20, 10)));
  ASSERT_TRUE(second.Draw());
  EXPECT_EQ(kBlue, second.PixelRgb(20, 1));
}

// The hollow strip makes the age of the cache visible, because its transparent middle shows the
// background from the moment the frames were drawn. The background goes from white to black
// between repaints: a white middle means that ready frames were copied, a black one that they were
// drawn again.
TEST(CTavButton, StateChangeCopiesAnotherFrameAndContentChangeRedrawsTheCache) {
  TestSystem system;
  const std::wstring strip = WriteStrip(system.Folder(), L"hollow.png", 12, true);
  ASSERT_FALSE(strip.empty());
  ControlTestHost host;
  ASSERT_TRUE(
      host.LoadControls((L"<button name='b' pos='0,0,60,40' image='" + strip + L"'/>").c_str()));
  CTavButton* button = Button(host);
  ASSERT_NE(nullptr, button);
  // The frames carry the background the parent had drawn when the cache was made.
  ASSERT_TRUE(host.Repaint(RGB(255, 255, 255)));
  EXPECT_TRUE(button->IsUpdateValid());
  // (1,1) lies in the 4-pixel border, which carries the colour of the state; (8,8) lies past the
  // border, in the transparent middle.
  EXPECT_EQ(kRed, host.PixelRgb(1, 1));
  EXPECT_EQ(kWhite, host.PixelRgb(8, 8));

  host.ClearRecords();
  ASSERT_TRUE(button->OnMouseMove(0, CPoint(30, 20)));
  ASSERT_EQ(1u, host.Updates().size());
  // A request with update false only asks for another ready frame to be copied. With true the
  // content has changed and the frames have to be drawn again.
  EXPECT_FALSE(host.Updates()[0].update);
  EXPECT_TRUE(button->IsUpdateValid());
  ASSERT_TRUE(host.Repaint(RGB(0, 0, 0)));
  EXPECT_EQ(kGreen, host.PixelRgb(1, 1));
  EXPECT_EQ(kWhite, host.PixelRgb(8, 8));  // the old background: the cache was not redrawn

  host.ClearRecords();
  button->SetControlTitle(L"x");
  ASSERT_EQ(1u, host.Updates().size());
  EXPECT_TRUE(host.Updates()[0].update);
  // The new title makes the cache invalid at once, but the frames are redrawn only in the next
  // repaint. The state is untouched by this, so the border stays green.
  EXPECT_FALSE(button->IsUpdateValid());
  ASSERT_TRUE(host.Repaint(RGB(0, 0, 0)));
  EXPECT_TRUE(button->IsUpdateValid());
  EXPECT_EQ(kGreen, host.PixelRgb(1, 1));
  EXPECT_EQ(kBlack, host.PixelRgb(8, 8));
}

// Code 1 reports the press and code 2 the release that completes a click. Code 2 needs both halves
// inside the button: a press outside and a release inside send nothing, and a release outside
// leaves the 1 without its 2.
TEST(CTavButton, ClickSendsDownThenUpToTheParent) {
  TestSystem system;
  const CPoint in(20, 10);
  const CPoint out(80, 10);
  const struct {
    const char* what;
    bool disabled;
    std::vector<std::pair<bool, CPoint>> presses;  // (down, point)
    std::vector<UINT> codes;
  } cases[] = {
      {"press and release inside", false, {{true, in}, {false, in}}, {1, 2}},
      {"release outside", false, {{true, in}, {false, out}}, {1}},
      {"release without a press", false, {{false, in}}, {}},
      {"press outside", false, {{true, out}, {false, in}}, {}},
      {"disabled", true, {{true, in}, {false, in}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(L"<button name='b' pos='0,0,40,20'/>"));
    CTavButton* button = Button(host);
    ASSERT_NE(nullptr, button);
    // This comes before ClearRecords, so nothing that disabling itself may record is counted with
    // the presses.
    button->SetDisable(c.disabled);
    host.ClearRecords();
    for (const auto& press : c.presses) {
      if (press.first) {
        button->OnLButtonDown(0, press.second);
      } else {
        button->OnLButtonUp(0, press.second);
      }
    }
    EXPECT_THAT(Codes(host), ElementsAreArray(c.codes));
    for (const ControlTestHost::Message& message : host.Messages()) {
      EXPECT_EQ(button->GetID(), message.id);
      EXPECT_EQ(0u, message.wParam);
      EXPECT_EQ(0, message.lParam);
    }
  }
}

// The handler gets the same two codes as the parent, in the same order, together with the
// control's name from the markup.
TEST(CTavButton, ClickReachesTheHandler) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<button name='ok' pos='0,0,40,20'/>"));
  CTavButton* button = Button(host, L"ok");
  ASSERT_NE(nullptr, button);
  RecordingHandler handler;  // outlives the host's use of it
  button->RegisterHandler(&handler);
  button->OnLButtonDown(0, CPoint(5, 5));
  button->OnLButtonUp(0, CPoint(5, 5));
  EXPECT_THAT(handler.calls, ElementsAre(L"ok:1", L"ok:2"));
}

// Space clicks only with the focus and without a modifier, while a shortcut works without the
// focus and may itself be Ctrl+Space or Enter. One OnKeyDown call sends both codes, so a key click
// does not wait for the key to come up.
TEST(CTavButton, KeysClickOnlyAnEnabledButton) {
  TestSystem system;
  const UINT kCtrl = VK_CONTROL;
  const struct {
    const char* what;
    const wchar_t* shortcut;
    bool focused;
    bool disabled;
    UINT key;
    UINT modifier;
    std::vector<UINT> codes;
  } cases[] = {
      {"space on the focused button", L"", true, false, VK_SPACE, 0, {1, 2}},
      {"space without focus", L"", false, false, VK_SPACE, 0, {}},
      {"ctrl+space is no click", L"", true, false, VK_SPACE, kCtrl, {}},
      {"ctrl+space goes to the shortcut", L"ctrl+space", true, false, VK_SPACE, kCtrl, {1, 2}},
      {"another key", L"", true, false, 'A', 0, {}},
      {"space while disabled", L"", true, true, VK_SPACE, 0, {}},
      {"shortcut", L"ctrl+s", false, false, 'S', kCtrl, {1, 2}},
      {"shortcut while disabled", L"ctrl+s", false, true, 'S', kCtrl, {}},
      {"enter as shortcut", L"RETURN", false, false, VK_RETURN, 0, {1, 2}},
      {"enter as shortcut while disabled", L"RETURN", true, true, VK_RETURN, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlTestHost host;
    const std::wstring shortcut =
        *c.shortcut ? L" shortcut='" + std::wstring(c.shortcut) + L"'" : L"";
    ASSERT_TRUE(
        host.LoadControls((L"<button name='b' pos='0,0,40,20'" + shortcut + L"/>").c_str()));
    CTavButton* button = Button(host);
    ASSERT_NE(nullptr, button);
    // The focus is given before the button is disabled, because a disabled button refuses it; in
    // the other order the disabled rows would test a button without focus.
    if (c.focused) {
      EXPECT_TRUE(button->SetControlFocus(TRUE));
    }
    button->SetDisable(c.disabled);
    host.ClearRecords();
    // OnKeyDown returns TRUE exactly in the rows where a click is sent, so the caller can tell a
    // used key from an ignored one. Comparing with FALSE turns the BOOL into a bool, the type on
    // the other side.
    EXPECT_EQ(!c.codes.empty(), button->OnKeyDown(c.key, 1, c.modifier) != FALSE);
    EXPECT_THAT(Codes(host), ElementsAreArray(c.codes));
  }
}

TEST(CTavButton, FocusDrawsTheDottedRectangleAndItsLossAlwaysCounts) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(
      L"<button name='b' pos='0,0,60,30'/><button name='plain' pos='0,40,60,70' showfocus='0'/>"));
  CTavButton* button = Button(host);
  CTavButton* plain = Button(host, L"plain");
  ASSERT_NE(nullptr, button);
  ASSERT_NE(nullptr, plain);
  auto grey = [](DWORD rgb) { return rgb == 0x808080; };
  // The band is 3 pixels high, so the test does not depend on the exact row of the rectangle's top
  // edge. It is 56 - 3 = 53 pixels wide, which is the count that a solid line of one pixel would
  // reach.
  const CRect topEdge(3, 2, 56, 5);
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(0, CountPixels(host, topEdge, grey));

  host.ClearRecords();
  EXPECT_TRUE(button->SetControlFocus(TRUE));
  EXPECT_TRUE(plain->SetControlFocus(TRUE));
  EXPECT_TRUE(button->GetFocused());
  ASSERT_EQ(2u, host.Updates().size());
  EXPECT_TRUE(host.Updates()[0].update);  // the rectangle is part of the cached frames
  ASSERT_TRUE(host.Repaint());
  const int dots = CountPixels(host, topEdge, grey);
  EXPECT_GT(dots, 10);
  EXPECT_LT(dots, 53);  // dotted, not solid
  // This is the same band 40 pixels lower, on the button with showfocus='0': it has accepted the
  // focus but draws no rectangle.
  EXPECT_EQ(0, CountPixels(host, CRect(3, 42, 56, 45), grey));

  // Hidden or disabled, a button cannot take the focus, but it always gives it up: a flag kept
  // would let Space click it later while another control has the focus.
  button->SetDisable(TRUE);
  // The call returns FALSE although it does clear the flag, so the return value does not tell
  // whether the focus was given up; GetFocused does.
  EXPECT_FALSE(button->SetControlFocus(FALSE));
  EXPECT_FALSE(button->GetFocused());
  EXPECT_FALSE(button->SetControlFocus(TRUE));
  EXPECT_FALSE(button->GetFocused());
  // Once the button is enabled again, the cleared flag is all that keeps Space from clicking it,
  // so a flag left behind would show here.
  button->SetDisable(FALSE);
  host.ClearRecords();
  EXPECT_FALSE(button->OnKeyDown(VK_SPACE, 1, 0));
  EXPECT_THAT(Codes(host), IsEmpty());
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(0, CountPixels(host, topEdge, grey));
  button->SetVisible(FALSE);
  EXPECT_FALSE(button->SetControlFocus(TRUE));
  EXPECT_FALSE(button->GetFocused());
}

TEST(CTavButton, IconSitsAboveTheTitleAndMovesWhenPressed) {
  TestSystem system;
  // The icon is the fixture's 32 x 8 strip; its left frame is red.
  const struct {
    const wchar_t* title;
    // Without a title the icon is centred: (100 - 32) / 2 = 34 across and (60 - 8) / 2 = 26 down.
    // With a title it has to share the height with the text and moves up by 10 pixels, to 16.
    CPoint icon;  // top-left corner of the icon in the normal frame
  } cases[] = {{L"Go", CPoint(34, 16)}, {L"", CPoint(34, 26)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.title)));
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls((L"<button name='b' pos='0,0,100,60' img-btn='201' title='" +
                                   std::wstring(c.title) + L"'/>")
                                      .c_str()));
    CTavButton* button = Button(host);
    ASSERT_NE(nullptr, button);
    ASSERT_EQ(CSize(32, 8), button->GetBtnImageSize());
    ASSERT_TRUE(host.Repaint());
    EXPECT_EQ(kRed, host.PixelRgb(c.icon.x, c.icon.y));
    EXPECT_EQ(kWhite, host.PixelRgb(c.icon.x - 1, c.icon.y));
    EXPECT_EQ(kWhite, host.PixelRgb(c.icon.x, c.icon.y - 1));
    // The last pixel of the icon is yellow, the colour of the strip's fourth frame: an icon is
    // drawn whole and not cut into one frame per state, as the face picture is.
    EXPECT_EQ(kYellow, host.PixelRgb(c.icon.x + 31, c.icon.y + 7));
    ASSERT_TRUE(button->OnLButtonDown(0, CPoint(5, 5)));
    ASSERT_TRUE(host.Repaint());
    // The pressed icon sits one pixel further right and down, so its old corner shows the
    // background and its red corner is found at (+1,+1).
    EXPECT_EQ(kWhite, host.PixelRgb(c.icon.x, c.icon.y));
    EXPECT_EQ(kRed, host.PixelRgb(c.icon.x + 1, c.icon.y + 1));
  }
}

TEST(CTavButton, FailedIconLoadRemovesTheIcon) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<button name='b' pos='0,0,100,60' img-btn='201'/>"));
  CTavButton* button = Button(host);
  ASSERT_NE(nullptr, button);
  // A load that is tried and fails leaves no icon; a value that names nothing is rejected
  // before anything is replaced.
  const struct {
    const wchar_t* reference;
    bool keepsIcon;
  } cases[] = {{L"missing.png", false}, {L"203", false}, {L"", true}, {L"skin:IDB_NONE", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.reference)));
    // Each row starts with an icon in place; without this, the rows that should keep one would
    // have nothing to keep after a failed load.
    ASSERT_TRUE(button->SetBtnImageResource(201, L"PNG"));
    // All four values return E_FAIL, whether or not the icon survives, so a caller has to ask
    // GetBtnImage to learn which of the two happened.
    EXPECT_EQ(E_FAIL, button->SetAttribute(L"img-btn", c.reference, TRUE));
    EXPECT_EQ(c.keepsIcon, button->GetBtnImage() != nullptr);
    EXPECT_EQ(c.keepsIcon ? CSize(32, 8) : CSize(0, 0), button->GetBtnImageSize());
  }
  EXPECT_THAT(system.Log(), HasSubstr("missing.png"));
  // Taking a drawn icon away is a change of content: the cache is drawn again without it.
  ASSERT_TRUE(host.Repaint());
  // The last row of the table kept its icon, so there is one to draw here, centred at (34,26)
  // because the button has no title.
  EXPECT_EQ(kRed, host.PixelRgb(34, 26));
  host.ClearRecords();
  EXPECT_EQ(E_FAIL, button->SetAttribute(L"img-btn", L"missing.png", TRUE));
  ASSERT_EQ(1u, host.Updates().size());
  EXPECT_TRUE(host.Updates()[0].update);
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(kWhite, host.PixelRgb(34, 26));
}

TEST(CTavButton, DisabledTitleIsGreyWhateverItsColour) {
  TestSystem system;
  ControlTestHost host(CRect(0, 0, 160, 50));
  // Large letters with broad strokes give enough pixels in the full text colour; in small text,
  // smoothing would mix more of them with the background and the count of 20 would be less
  // certain.
  ASSERT_TRUE(host.LoadControls(
      L"<button name='b' pos='0,0,160,50' title='MMMM' fontwidth='28' crtext='FF0000'/>"));
  CTavButton* button = Button(host);
  ASSERT_NE(nullptr, button);
  const CRect all(0, 0, 160, 50);
  ASSERT_TRUE(host.Repaint());
  EXPECT_GT(CountPixels(host, all, IsStrongRed), 20);
  button->SetDisable(TRUE);
  ASSERT_TRUE(host.Repaint());
  // Not one strongly red pixel may remain, which shows that grey takes the place of the text
  // colour and is not merely laid over it.
  EXPECT_EQ(0, CountPixels(host, all, IsStrongRed));
  EXPECT_GT(CountPixels(host, all, IsGrey), 20);
}

// Ten sets of attributes meet four rectangles: an ordinary 40 x 20, an empty one, one of 3 x 2
// that is smaller than the frame borders, and one whose edges are swapped. The calls' own results
// are mostly left unchecked, since the test asks only that each repaint succeeds and stays inside
// the button.
TEST(CTavButton, BadInputDrawsSafely) {
  TestSystem system;
  const std::wstring strip = WriteStrip(system.Folder(), L"strip.png", 12, false);
  const std::wstring broken = system.Folder().Write(L"broken.png", "not an image");
  ASSERT_FALSE(strip.empty());
  // The strip is 48 pixels wide, so a count of 9 does not divide it evenly: 48 / 9 is 5 with 3
  // left over. Counts of 0 and -1 cannot serve as a divisor or a number of frames at all.
  const std::wstring cases[] = {
      L"image='missing.png' title='x'",
      L"image='" + broken + L"'",
      L"img-count='0' image='" + strip + L"' animate='1' maxindex='4'",
      L"img-count='-1' image='" + strip + L"' animate='1'",
      L"img-count='9' image='" + strip + L"' animate='1' maxindex='3'",
      L"image='201' title=''",
      L"image='201' maxindex='-5' animate='1'",
      L"image='201' maxindex='100000000' animate='1'",
      L"image='201' maxindex='2147483647' animate='1'",
      L"img-btn='201' title='a title far wider than the button' fontwidth='0'",
  };
  for (const auto& attributes : cases) {
    for (LPCWSTR pos : {L"10,10,50,30", L"10,10,10,10", L"10,10,13,12", L"50,30,10,10"}) {
      SCOPED_TRACE(testing::PrintToString(attributes + L" pos=" + pos));
      ControlTestHost host;
      ASSERT_TRUE(host.LoadControls(
          (L"<button name='b' pos='" + std::wstring(pos) + L"' " + attributes + L"/>").c_str()));
      CTavButton* button = Button(host);
      ASSERT_NE(nullptr, button);
      button->SetControlFocus(TRUE);
      // The second round starts from the state the first one left behind instead of from a new
      // button. OnTimer is called after a change of state so that a running fade moves on between
      // repaints, and the release at (90,90) is outside the button, so the press ends without a
      // click.
      for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(host.Repaint());
        button->OnMouseMove(0, CPoint(11, 11));
        button->OnTimer();
        ASSERT_TRUE(host.Repaint());
        button->OnLButtonDown(0, CPoint(11, 11));
        ASSERT_TRUE(host.Repaint());
        button->OnLButtonUp(0, CPoint(90, 90));
        button->OnTimer();
        ASSERT_TRUE(host.Repaint());
      }
      // Whatever the button drew stays inside its rectangle.
      const CRect rect = button->GetRect();
      // Every third pixel in each direction is sampled, which keeps the 40 combinations quick. An
      // empty rectangle contains no point, so in that case each sample has to be white.
      for (int y = 0; y < 100; y += 3) {
        for (int x = 0; x < 200; x += 3) {
          if (rect.PtInRect(CPoint(x, y))) continue;
          // ASSERT ends the test at the first stray pixel; EXPECT could report up to 67 * 34 =
          // 2278 of them for a single button.
          ASSERT_EQ(kWhite, host.PixelRgb(x, y)) << x << "," << y;
        }
      }
    }
  }
  // The fade steps are cut at the attribute, before a cache too wide could be asked for.
  EXPECT_THAT(system.Log(), HasSubstr("100000000 fade steps are more than 100"));
}
