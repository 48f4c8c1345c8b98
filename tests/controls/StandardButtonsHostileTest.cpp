// The check and radio buttons, the progress bar and the text-drawn buttons given hostile
// attribute values: each is taken or refused, and the control still draws inside its own
// rectangle, answers the mouse, the keys and the tick, and logs rather than fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/base/CControlBase.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/RecordedLaunches.h"

namespace {

// The int limits overflow as soon as something is added or taken away, 1e308 fits a double but not
// a float, the lists hold two and five numbers, and the last value is a million digits long.
std::vector<std::wstring> HostileValues() {
  return {L"",      L"garbage", L"-1",  L"-2147483648",         L"2147483647",
          L"1e308", L"nan",     L"0,0", L"255,255,255,255,255", std::wstring(1000000, L'9')};
}

struct Type {
  LPCWSTR element;
  std::vector<LPCWSTR> attributes;
};

// The tests below pick rows by index, so a row inserted in the middle would give the later tests
// the wrong type.
const Type kTypes[] = {
    {L"chkbtn", {L"check", L"crtext", L"showfocus"}},
    {L"radiobtn", {L"check", L"crtext", L"showfocus", L"group", L"value"}},
    {L"progress",
     {L"value", L"max-value", L"timer-count", L"run", L"img-back", L"img-fore", L"head-len",
      L"crtext", L"show-text"}},
    {L"textbtn", {L"crtext", L"crhover", L"crpush", L"crdisable"}},
    {L"linkbtn", {L"crtext", L"crhover", L"href"}},
    {L"hidebtn", {L"crtext", L"crtip", L"text"}},
};
// The font base's attributes that every one of them draws with.
const LPCWSTR kShared[] = {L"title", L"fontwidth", L"align", L"valign", L"img-count", L"image"};

// The button stays held through four ticks and a repaint before it is released, so drawing and
// timing in the pressed state are covered too. A failed ASSERT returns from this function alone,
// and the caller goes on with its next case.
void Exercise(ControlTestHost& host, CControlBase& control) {
  ASSERT_TRUE(host.Repaint());
  control.SetControlFocus(TRUE);
  control.OnMouseMove(0, CPoint(15, 15));
  control.OnLButtonDown(0, CPoint(15, 15));
  control.OnKeyDown(VK_SPACE, 1, 0);
  for (int tick = 0; tick < 4; ++tick) control.OnTimer();
  ASSERT_TRUE(host.Repaint());
  control.OnLButtonUp(0, CPoint(15, 15));
  control.SetDisable(TRUE);
  ASSERT_TRUE(host.Repaint());
  control.SetDisable(FALSE);
  ASSERT_TRUE(host.Repaint());
  // Whatever it drew stays inside its rectangle.
  const CRect rect = control.GetRect();
  // Samples every fourth pixel and expects white outside the control. PtInRect leaves out the
  // right and bottom edges: at y = 20 in 10,10,110,40 the pixel at x = 108 is skipped and the one
  // at 112 is checked.
  for (int y = 0; y < 100; y += 4) {
    for (int x = 0; x < 200; x += 4) {
      if (rect.PtInRect(CPoint(x, y))) continue;
      ASSERT_EQ(0xFFFFFFu, host.PixelRgb(x, y)) << x << "," << y;
    }
  }
}

// Sets one attribute to one value on a newly loaded control, so a failure belongs to that pair
// alone. The text button has 4 attributes of its own and 6 shared ones, which with 10 values makes
// 100 loads.
void SurviveEveryHostileValue(const Type& type) {
  FreshSystem system;
  RecordedLaunches recorded;  // a hostile "href" is clicked too
  const std::vector<std::wstring> values = HostileValues();
  std::vector<LPCWSTR> attributes = type.attributes;
  attributes.insert(attributes.end(), std::begin(kShared), std::end(kShared));
  for (LPCWSTR attribute : attributes) {
    for (const std::wstring& value : values) {
      // Cut to 24 characters, or the value of a million digits would flood the trace.
      SCOPED_TRACE(testing::PrintToString(std::wstring(type.element) + L" " + attribute + L"=" +
                                          value.substr(0, 24)));
      ControlTestHost host;
      ASSERT_TRUE(host.LoadControls((L"<" + std::wstring(type.element) +
                                     L" name='c' pos='10,10,110,40' title='Title' "
                                     L"text='Label'/>")
                                        .c_str()));
      CControlBase* control = host.FindControl(L"c");
      ASSERT_NE(nullptr, control);
      // The outcome is not checked here, since a refusal is as good as a change; what counts is
      // how the control behaves afterwards.
      control->SetAttribute(attribute, value.c_str(), FALSE);
      Exercise(host, *control);
    }
  }
}

}  // namespace

TEST(StandardButtonsHostile, CheckButton) {
  SurviveEveryHostileValue(kTypes[0]);
}
TEST(StandardButtonsHostile, RadioButton) {
  SurviveEveryHostileValue(kTypes[1]);
}
TEST(StandardButtonsHostile, Progress) {
  SurviveEveryHostileValue(kTypes[2]);
}
TEST(StandardButtonsHostile, TextButton) {
  SurviveEveryHostileValue(kTypes[3]);
}
TEST(StandardButtonsHostile, LinkButton) {
  SurviveEveryHostileValue(kTypes[4]);
}
TEST(StandardButtonsHostile, HideButton) {
  SurviveEveryHostileValue(kTypes[5]);
}

TEST(StandardButtonsHostile, HostileSizesDrawNothingOutside) {
  FreshSystem system;
  RecordedLaunches recorded;
  for (const Type& type : kTypes) {
    // An empty rectangle, a single pixel, one whose right and bottom lie before its left and top,
    // and one reaching the parent's far edges. The mouse point (15, 15) of Exercise misses the
    // first three.
    for (LPCWSTR pos : {L"10,10,10,10", L"10,10,11,11", L"50,30,10,10", L"10,10,-0,-0"}) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(type.element) + L" " + pos));
      ControlTestHost host;
      ASSERT_TRUE(host.LoadControls((L"<" + std::wstring(type.element) + L" name='c' pos='" + pos +
                                     L"' title='Title' text='Label' value='50'/>")
                                        .c_str()));
      CControlBase* control = host.FindControl(L"c");
      ASSERT_NE(nullptr, control);
      Exercise(host, *control);
    }
  }
}
