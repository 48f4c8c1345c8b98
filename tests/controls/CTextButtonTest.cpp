/*
 * Drives buttons by calling their mouse and key handlers directly, then checks what the test host
 * painted or which message codes it recorded. The first test keeps one button through a run of
 * steps, so a step starts from the state the last one left. The second builds a new host for each
 * pairing of element type and case, so no button state carries over. In both, FreshSystem is set
 * up before the host and so outlives it.
 */
#include "controls/standard/CTextButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/NearColour.h"

using testing::ElementsAreArray;

namespace {

std::vector<UINT> Codes(const ControlTestHost& host) {
  std::vector<UINT> codes;
  for (const ControlTestHost::Message& message : host.Messages()) codes.push_back(message.code);
  return codes;
}

// Pixels of the rectangle close to the colour (text edges are smoothed).
int Count(const ControlTestHost& host, CRect rect, DWORD colour) {
  return NearColour::CountIn([&host](int x, int y) { return host.PixelRgb(x, y); }, rect, colour,
                             40);
}

}  // namespace

TEST(CTextButton, TitleSitsWhereItsAlignmentSaysInEachStatesColour) {
  FreshSystem system;
  ControlTestHost host(CRect(0, 0, 300, 100));
  ASSERT_TRUE(host.LoadControls(
      L"<textbtn name='t' pos='0,0,300,100' title='Go' fontwidth='20' align='right' "
      L"valign='bottom' crtext='255,0,0' crhover='0,160,0' crpush='0,0,255' "
      L"crdisable='255,160,0'/>"));
  auto* button = dynamic_cast<CTextButton*>(host.FindControl(L"t"));
  ASSERT_NE(nullptr, button);
  // The title is expected in this 100 by 40 pixel corner; the areas above it and to its left
  // belong to neither rectangle.
  const CRect bottomRight(200, 60, 300, 100);
  const CRect elsewhere(0, 0, 200, 60);
  // Order matters: the release needs the press before it, and brings back the hover colour because
  // the pointer is still inside. Enabling again gives the normal colour, so disabling has to end
  // the hover.
  const struct {
    const char* what;
    std::function<void()> act;
    DWORD colour;
  } steps[] = {
      {"normal", [] {}, 0xFF0000},
      {"hover", [&] { button->OnMouseMove(0, CPoint(150, 50)); }, 0x00A000},
      {"pressed", [&] { button->OnLButtonDown(0, CPoint(150, 50)); }, 0x0000FF},
      {"released inside", [&] { button->OnLButtonUp(0, CPoint(150, 50)); }, 0x00A000},
      {"disabled", [&] { button->SetDisable(TRUE); }, 0xFFA000},
      {"enabled again", [&] { button->SetDisable(FALSE); }, 0xFF0000},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_TRUE(host.Repaint());
    EXPECT_GT(Count(host, bottomRight, step.colour), 10);
    EXPECT_EQ(0, Count(host, elsewhere, step.colour));
  }
}

// Code 1 comes with the press and 2 with a release inside that follows it, so a release outside
// leaves {1}.
TEST(CTextButton, PressAndReleaseInsideIsAClickAndDisabledIgnoresAll) {
  FreshSystem system;
  const struct {
    const char* what;
    bool disabled;
    CPoint down, up;
    LPCWSTR shortcut;
    std::vector<UINT> codes;
  } cases[] = {
      {"click", false, CPoint(10, 10), CPoint(12, 10), L"", {1, 2}},
      {"released outside", false, CPoint(10, 10), CPoint(120, 10), L"", {1}},
      {"released without a press", false, CPoint(120, 10), CPoint(10, 10), L"", {}},
      {"disabled", true, CPoint(10, 10), CPoint(12, 10), L"", {}},
      {"shortcut", false, CPoint(-1, -1), CPoint(-1, -1), L"alt+g", {1, 2}},
      {"shortcut while disabled", true, CPoint(-1, -1), CPoint(-1, -1), L"alt+g", {}},
  };
  for (LPCWSTR type : {L"textbtn", L"linkbtn", L"hidebtn"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(type)) + " " + c.what);
      ControlTestHost host;
      ASSERT_TRUE(host.LoadControls((L"<" + std::wstring(type) +
                                     L" name='t' pos='0,0,100,20' title='Open' shortcut='" +
                                     c.shortcut + L"'/>")
                                        .c_str()));
      auto* button = dynamic_cast<CTextDrawnButton*>(host.FindControl(L"t"));
      ASSERT_NE(nullptr, button);
      ASSERT_TRUE(host.Repaint()) << "the link and hide buttons hit-test what they drew";
      button->SetDisable(c.disabled);
      // Drops anything recorded during loading, painting and disabling, so only the input below
      // counts.
      host.ClearRecords();
      if (*c.shortcut) {
        // This one call has to give both codes, as a press and release do.
        button->OnKeyDown('G', 1, VK_MENU);
      } else {
        // Over the start of the title, which the three hit-test alike.
        const CPoint title = button->GetTitleRect().IsRectEmpty()
                                 ? c.down
                                 : button->GetTitleRect().TopLeft() + CSize(2, 2);
        // An x of 10 for down or 12 for up marks a point to move onto the title: a title rectangle
        // starting at (5, 3) turns both into (7, 5). Other points, such as x 120 beyond the 100
        // pixel width, stay as they are.
        const CPoint down = c.down.x == 10 ? title : c.down;
        const CPoint up = c.up.x == 12 ? title : c.up;
        button->OnMouseMove(0, down);
        button->OnLButtonDown(0, down);
        button->OnLButtonUp(0, up);
      }
      EXPECT_THAT(Codes(host), ElementsAreArray(c.codes));
    }
  }
}
