/*
 * Checks the check box and the radio button, which share CCheckControl: their defaults, the
 * "check" attribute, the frame shown in each state, and toggling by mouse and by key. Controls are
 * built from layout strings in a test host, input handlers are called directly, and the results
 * are read from the control's getters, the host's recorded messages and drawn pixels. The frames
 * of the box image each have their own colour, so one pixel tells which state was drawn. A mouse
 * toggle is reported with code 2 and a keyboard toggle with code 4.
 */
#include "controls/standard/CCheckButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/standard/CTavRadioButton.h"
#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TestImageFile.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// The six box frames, each 10 x 10 in its own colour: normal, hover, checked, disabled,
// checked and hover, checked and disabled.
const DWORD kFrameColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};

// Column x belongs to frame x / 10, so x = 25 falls in frame 2, the blue one. The top byte makes
// each pixel opaque, so a drawn frame shows exactly its table colour. Callers check for an empty
// path, which means that the file was not written.
std::wstring WriteBoxStrip(const TempFolder& folder) {
  return TestImageFile::WritePng(folder, L"box.png", 60, 10,
                                 [](int x, int) { return 0xFF000000 | kFrameColours[x / 10]; });
}

// Keeps the order of the messages but drops their parameters; tests that need those read
// host.Messages() themselves.
std::vector<UINT> Codes(const ControlTestHost& host) {
  std::vector<UINT> codes;
  for (const ControlTestHost::Message& message : host.Messages()) codes.push_back(message.code);
  return codes;
}

CCheckButton* Box(ControlTestHost& host) {
  return dynamic_cast<CCheckButton*>(host.FindControl(L"c"));
}

// Smoothed letter edges mix the text colour with the white behind them, so only pixels close to
// full red count. A grey has equal channels and can't pass both the red and the green limit.
bool IsStrongRed(DWORD rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r > 180 && g < 90 && b < 90;
}

// Starts at x = 14, to the right of the 10 pixel wide box, because the box's normal frame is red
// itself and would be counted as title.
int CountRedTitlePixels(const ControlTestHost& host) {
  int count = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 14; x < 100; ++x) count += IsStrongRed(host.PixelRgb(x, y)) ? 1 : 0;
  }
  return count;
}

}  // namespace

// Both types run through the same checks as CCheckControl, so a default changed for only one of
// them shows up here.
TEST(CCheckButton, FactoryMakesBothTypesWithTheirDefaults) {
  FreshSystem system;
  for (LPCWSTR type : {L"chkbtn", L"radiobtn"}) {
    SCOPED_TRACE(testing::PrintToString(type));
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls((L"<" + std::wstring(type) + L" name='c'/>").c_str()));
    auto* control = dynamic_cast<CCheckControl*>(host.FindControl(L"c"));
    ASSERT_NE(nullptr, control);
    EXPECT_TRUE(control->IsClass(type));
    // Each type answers to its own name only, although they share a base class.
    EXPECT_FALSE(control->IsClass(std::wstring(type) == L"chkbtn" ? L"radiobtn" : L"chkbtn"));
    EXPECT_STREQ(type, control->GetClassName());
    EXPECT_EQ(nullptr, control->GetBaseClassName());
    EXPECT_TRUE(control->GetTabStop());
    EXPECT_FALSE(control->GetCheck());
    EXPECT_EQ(CCheckControl::kNormal, control->GetState());
    EXPECT_TRUE(control->GetShowFocus());
    EXPECT_EQ(6u, control->GetFrameCount());
    EXPECT_EQ(CControlBaseFont::kAlignMiddle, control->GetVAlign());
    EXPECT_EQ(Gdiplus::Color::MakeARGB(254, 0, 0, 0), control->GetTextColor());
  }
}

// A non-empty value other than "true" is accepted with result 1 and still leaves the control
// unchecked; an empty one is refused. Each case gets a new host, so a check from the case before
// can't carry over.
TEST(CCheckButton, OnlyExactlyTrueChecks) {
  FreshSystem system;
  const struct {
    LPCWSTR value;
    HRESULT result;
    BOOL check;
  } cases[] = {{L"true", 1, TRUE},  {L"1", 1, FALSE},     {L"TRUE", 1, FALSE},
               {L"True", 1, FALSE}, {L"false", 1, FALSE}, {L"", E_FAIL, FALSE}};
  for (LPCWSTR type : {L"chkbtn", L"radiobtn"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(type) + L" " + c.value));
      ControlTestHost host;
      ASSERT_TRUE(host.LoadControls((L"<" + std::wstring(type) + L" name='c'/>").c_str()));
      auto* control = dynamic_cast<CCheckControl*>(host.FindControl(L"c"));
      ASSERT_NE(nullptr, control);
      EXPECT_EQ(c.result, control->SetAttribute(L"check", c.value, TRUE));
      EXPECT_EQ(c.check, control->GetCheck());
    }
  }
}

// Walks one box through all six frames. The steps build on each other: the check made by the click
// must last through the first disabling to reach frame 5, and must be cleared before the second to
// reach frame 3.
TEST(CCheckButton, EachStateShowsItsFrameAndDisabledTitlesAreGrey) {
  FreshSystem system;
  const std::wstring strip = WriteBoxStrip(system.Folder());
  ASSERT_FALSE(strip.empty());
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls((L"<chkbtn name='c' pos='0,0,100,20' title='Remember me' "
                                 L"crtext='255,255,0,0' image='" +
                                 strip + L"'/>")
                                    .c_str()));
  CCheckButton* box = Box(host);
  ASSERT_NE(nullptr, box);
  // Draws again before it reads, because the pixel comes from the host's last picture and a state
  // change alone does not alter that.
  auto shown = [&]() {
    EXPECT_TRUE(host.Repaint());
    return host.PixelRgb(5, 10);  // the box sits centred at the left: (0, 5) to (10, 15)
  };
  EXPECT_EQ(kFrameColours[0], shown());
  EXPECT_EQ(0xFFFFFFu, host.PixelRgb(5, 2)) << "the background above the box";
  EXPECT_GT(CountRedTitlePixels(host), 0) << "the title in its colour";
  EXPECT_TRUE(box->OnMouseMove(0, CPoint(50, 10)));
  EXPECT_EQ(kFrameColours[1], shown());
  // A click: pressed shows hover, the release checks and stays over it.
  EXPECT_FALSE(box->OnLButtonDown(0, CPoint(50, 10)));
  EXPECT_TRUE(box->OnLButtonUp(0, CPoint(50, 10)));
  EXPECT_EQ(kFrameColours[4], shown());
  // x = 150 is outside the 100 pixel wide box. The hover ends while the check stays, which moves
  // the picture from frame 4 to frame 2.
  EXPECT_TRUE(box->OnMouseMove(0, CPoint(150, 10)));
  EXPECT_EQ(kFrameColours[2], shown());
  box->SetDisable(TRUE);
  EXPECT_EQ(kFrameColours[5], shown());
  EXPECT_EQ(0, CountRedTitlePixels(host)) << "grey, whatever crtext says";
  box->SetDisable(FALSE);
  // The box is still checked when this is called, so the FALSE that comes back is not the previous
  // check.
  EXPECT_TRUE(box->SetCheck(FALSE) == FALSE);
  box->SetDisable(TRUE);
  EXPECT_EQ(kFrameColours[3], shown());
  EXPECT_EQ(0, CountRedTitlePixels(host));
  EXPECT_FALSE(box->OnMouseMove(0, CPoint(50, 10))) << "a disabled box ignores the mouse";
  // The move over the disabled box left no hover behind, so the box comes back in the normal frame
  // and not in frame 1.
  box->SetDisable(FALSE);
  EXPECT_EQ(kFrameColours[0], shown());
  EXPECT_GT(CountRedTitlePixels(host), 0);
}

// A toggle needs both the press and the release inside the box. Only then is a message sent, so
// the two failing cases expect an empty list.
TEST(CCheckButton, ClickTogglesOnlyAfterAPressInside) {
  FreshSystem system;
  const struct {
    const char* what;
    CPoint down;
    CPoint up;
    BOOL check;
    std::vector<UINT> codes;
  } cases[] = {
      {"press and release inside", CPoint(10, 10), CPoint(20, 10), TRUE, {2}},
      {"release outside", CPoint(10, 10), CPoint(200, 10), FALSE, {}},
      {"release without a press", CPoint(300, 300), CPoint(10, 10), FALSE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(L"<chkbtn name='c' pos='0,0,100,20'/>"));
    CCheckButton* box = Box(host);
    box->OnLButtonDown(0, c.down);
    // Moves do not change the state while pressed.
    const int pressed = box->GetState();
    // This point is outside the box. In the first case the release at (20, 10) still toggles
    // afterwards, so leaving the box while the button is down doesn't cancel the click. In the
    // last case nothing is pressed, and the box simply stays as it was.
    box->OnMouseMove(0, CPoint(150, 10));
    EXPECT_EQ(pressed, box->GetState());
    box->OnLButtonUp(0, c.up);
    EXPECT_EQ(c.check, box->GetCheck());
    EXPECT_THAT(Codes(host), ElementsAreArray(c.codes));
  }
}

// Space acts only with the focus and without a modifier, while a shortcut needs no focus.
// Ctrl+Space therefore does nothing until it is set as the shortcut. Disabling blocks both ways.
TEST(CCheckButton, SpaceAndShortcutToggleOnlyAnEnabledBox) {
  FreshSystem system;
  const UINT kCtrl = VK_CONTROL;
  const struct {
    const char* what;
    LPCWSTR shortcut;
    bool focused;
    bool disabled;
    UINT key;
    UINT modifier;
    bool acts;
  } cases[] = {
      {"space on the focused box", L"", true, false, VK_SPACE, 0, true},
      {"space without focus", L"", false, false, VK_SPACE, 0, false},
      {"ctrl+space", L"", true, false, VK_SPACE, kCtrl, false},
      {"ctrl+space as the shortcut", L"ctrl+space", true, false, VK_SPACE, kCtrl, true},
      {"shortcut", L"ctrl+k", false, false, 'K', kCtrl, true},
      {"shortcut while disabled", L"ctrl+k", false, true, 'K', kCtrl, false},
      {"space while disabled after the focus", L"", true, true, VK_SPACE, 0, false},
      {"another key", L"", true, false, 'A', 0, false},
  };
  for (LPCWSTR type : {L"chkbtn", L"radiobtn"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(type)) + " " + c.what);
      ControlTestHost host;
      const std::wstring xml =
          L"<" + std::wstring(type) + L" name='c' pos='0,0,100,20'" +
          (*c.shortcut ? L" shortcut='" + std::wstring(c.shortcut) + L"'" : std::wstring()) + L"/>";
      ASSERT_TRUE(host.LoadControls(xml.c_str()));
      auto* control = dynamic_cast<CCheckControl*>(host.FindControl(L"c"));
      if (c.focused) {
        EXPECT_TRUE(control->SetControlFocus(TRUE));
      }
      // Comes after the focus, so that a case can have a box that is focused and disabled at once.
      // The records are then cleared, so that the messages counted below come from the key alone.
      control->SetDisable(c.disabled);
      host.ClearRecords();
      // The comparison with FALSE turns the BOOL into a bool that can be matched with the expected
      // value.
      EXPECT_EQ(c.acts, control->OnKeyDown(c.key, 1, c.modifier) != FALSE);
      EXPECT_EQ(c.acts ? TRUE : FALSE, control->GetCheck());
      if (c.acts) {
        ASSERT_EQ(1u, host.Messages().size());
        EXPECT_EQ(4u, host.Messages()[0].code);
        EXPECT_EQ(0u, host.Messages()[0].wParam);
        // The last parameter carries the new check: 1 here, and 0 when the box is unchecked
        // further down.
        EXPECT_EQ(1, host.Messages()[0].lParam);
      } else {
        EXPECT_THAT(host.Messages(), IsEmpty()) << "a control that changes nothing says nothing";
      }
    }
  }
  // The check box toggles back; the radio button stays checked.
  ControlTestHost host;
  // Starts checked, so that one press of Space has to clear the check instead of setting it.
  ASSERT_TRUE(host.LoadControls(L"<chkbtn name='c' pos='0,0,100,20' check='true'/>"));
  CCheckButton* box = Box(host);
  box->SetControlFocus(TRUE);
  EXPECT_TRUE(box->OnKeyDown(VK_SPACE, 1, 0));
  EXPECT_FALSE(box->GetCheck());
  ASSERT_EQ(1u, host.Messages().size());
  EXPECT_EQ(0, host.Messages()[0].lParam);
}

// A disabled box answers FALSE when it loses the focus but must still take note of it. Otherwise
// it would react to Space once enabled again, although the focus had moved on.
TEST(CCheckButton, FocusLostWhileDisabledStillCounts) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<chkbtn name='c' pos='0,0,100,20' title='x'/>"));
  CCheckButton* box = Box(host);
  EXPECT_TRUE(box->SetControlFocus(TRUE));
  box->SetDisable(TRUE);
  EXPECT_FALSE(box->SetControlFocus(FALSE));
  EXPECT_FALSE(box->GetFocused());
  box->SetDisable(FALSE);
  EXPECT_FALSE(box->OnKeyDown(VK_SPACE, 1, 0)) << "another control has the focus now";
  EXPECT_FALSE(box->GetCheck());
  box->SetVisible(FALSE);
  EXPECT_FALSE(box->SetControlFocus(TRUE)) << "a hidden box takes no focus";
}
