/*
 * Drives one hidebtn control through a table of mouse moves, a press, a release and a disable,
 * checking after each the frame number it reports and the colours it paints. The steps share one
 * button, so each row starts from the state the row above left behind and their order matters.
 */
#include "controls/standard/CHideButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/NearColour.h"

namespace {

int Count(const ControlTestHost& host, CRect rect, DWORD colour) {
  return NearColour::CountIn([&host](int x, int y) { return host.PixelRgb(x, y); }, rect, colour,
                             40);
}

}  // namespace

TEST(CHideButton, ShowsItsTitleOnlyWhileThePointerIsInside) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 300, 40));
  ASSERT_TRUE(host.LoadControls(
      L"<hidebtn name='h' pos='0,0,300,30' text='Label' title='Title' fontwidth='16' "
      L"crtip='255,0,0' crtext='0,160,0' crhover='0,0,255' crpush='255,0,255' "
      L"crdisable='255,160,0'/>"));
  auto* button = dynamic_cast<CHideButton*>(host.FindControl(L"h"));
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(Gdiplus::Color::MakeARGB(255, 255, 0, 0), button->GetTipColor());
  ASSERT_TRUE(host.Repaint());
  const CRect title = button->GetTitleRect();
  ASSERT_FALSE(title.IsRectEmpty());
  // Ends where the title starts, so that the label and title colours are counted in separate
  // areas.
  const CRect label(0, 0, title.left, 30);
  const CPoint overLabel(5, 5);
  // In the row "left", the point (5, 35) lies below the 30-pixel-high control but still inside the
  // 40-pixel-high host.
  const struct {
    const char* what;
    std::function<void()> act;
    int frame;
    DWORD titleColour;  // 0: no title shown
    DWORD labelColour;
  } steps[] = {
      {"outside", [] {}, 0, 0, 0xFF0000},
      {"over the label", [&] { button->OnMouseMove(0, overLabel); }, 1, 0x00A000, 0xFF0000},
      {"over the title", [&] { button->OnMouseMove(0, title.CenterPoint()); }, 2, 0x0000FF,
       0xFF0000},
      {"pressed on the title", [&] { button->OnLButtonDown(0, title.CenterPoint()); }, 3, 0xFF00FF,
       0xFF0000},
      {"released", [&] { button->OnLButtonUp(0, title.CenterPoint()); }, 2, 0x0000FF, 0xFF0000},
      {"left", [&] { button->OnMouseMove(0, CPoint(5, 35)); }, 0, 0, 0xFF0000},
      {"disabled", [&] { button->SetDisable(TRUE); }, CHideButton::kDisabledFrame, 0, 0xFFA000},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(step.frame, button->GetPaintFrame());
    ASSERT_TRUE(host.Repaint());
    EXPECT_GT(Count(host, label, step.labelColour), 10);
    // Looks for all three title colours at every step: a titleColour of 0 equals none of them, so
    // such a row requires that all three are absent.
    for (DWORD colour : {0x00A000u, 0x0000FFu, 0xFF00FFu}) {
      const int count = Count(host, title, colour);
      if (colour == step.titleColour) {
        EXPECT_GT(count, 10) << std::hex << colour;
      } else {
        EXPECT_EQ(0, count) << std::hex << colour;
      }
    }
  }
  EXPECT_FALSE(button->OnMouseMove(0, title.CenterPoint())) << "disabled, it ignores the mouse";
}
