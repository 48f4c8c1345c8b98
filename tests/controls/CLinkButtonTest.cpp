/*
 * Clicks and key presses are sent to linkbtn controls, and the launches and host messages that
 * follow are compared. The hit area is the title's rectangle, which is empty until the first
 * paint, so a test must repaint before it can click the link. RecordedLaunches collects the launch
 * requests for checking.
 */
#include "controls/standard/CLinkButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/ProcessLauncher.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/RecordedLaunches.h"

namespace {

CLinkButton* Link(ControlTestHost& host) {
  return dynamic_cast<CLinkButton*>(host.FindControl(L"l"));
}

void Click(CControlBase* control, CPoint point) {
  control->OnMouseMove(0, point);
  control->OnLButtonDown(0, point);
  control->OnLButtonUp(0, point);
}

}  // namespace

TEST(CLinkButton, OnlyTheDrawnTitleReactsAndAClickOpensTheHrefFirst) {
  FreshSystem system;
  RecordedLaunches recorded;
  ControlTestHost host;
  ASSERT_TRUE(
      host.LoadControls(L"<linkbtn name='l' pos='10,10,190,40' title='Home page' "
                        L"href='https://example.org/' align='center' valign='middle'/>"));
  CLinkButton* link = Link(host);
  ASSERT_NE(nullptr, link);
  EXPECT_TRUE(link->GetTitleRect().IsRectEmpty());
  // This point is inside the control's own rectangle, so it is the empty title rectangle that
  // keeps the click from counting.
  Click(link, CPoint(15, 25));
  EXPECT_TRUE(host.Messages().empty()) << "before the first paint nothing is hit";

  ASSERT_TRUE(host.Repaint());
  const CRect title = link->GetTitleRect();
  ASSERT_FALSE(title.IsRectEmpty());
  EXPECT_EQ(10, title.left) << "a link sits at the left whatever the alignment";
  EXPECT_NEAR(25, title.CenterPoint().y, 1) << "and as high as the vertical alignment says";
  Click(link, CPoint(title.right + 5, title.CenterPoint().y));
  EXPECT_TRUE(host.Messages().empty()) << "right of the title is not the link";
  EXPECT_TRUE(recorded.launches.empty());

  // The launch comes before the click's notification.
  size_t messagesAtLaunch = 99;
  // This seam records the request as well, and notes how many messages the host had by then. The
  // starting value 99 cannot pass the check below if the launch never happens.
  ProcessLauncher::SetSeam([&](const LaunchRequest& request) {
    recorded.launches.push_back(request);
    messagesAtLaunch = host.Messages().size();
    return TRUE;
  });
  Click(link, title.CenterPoint());
  ASSERT_EQ(1u, recorded.launches.size());
  EXPECT_EQ(LaunchRequest::Kind::kOpenDocument, recorded.launches[0].kind);
  EXPECT_STREQ(L"https://example.org/", recorded.launches[0].target.GetString());
  EXPECT_EQ(1u, messagesAtLaunch) << "code 1 before, code 2 after";
  ASSERT_EQ(2u, host.Messages().size());
  EXPECT_EQ(2u, host.Messages()[1].code);

  // Moved, the hit area follows.
  link->SetControlRect(CRect(60, 60, 240, 90));
  // No repaint comes between the move and this check, so the title rectangle must move with the
  // control.
  EXPECT_EQ(60, link->GetTitleRect().left);
}

TEST(CLinkButton, AnEmptyHrefOrAShortcutOpensNothing) {
  FreshSystem system;
  RecordedLaunches recorded;
  for (LPCWSTR xml :
       {L"<linkbtn name='l' pos='0,0,100,20' title='x'/>",
        L"<linkbtn name='l' pos='0,0,100,20' title='x' href='a.txt' shortcut='F2'/>"}) {
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(xml));
    ASSERT_TRUE(host.Repaint());
    CLinkButton* link = Link(host);
    // The row with a shortcut is triggered by its key, the other by a click. Both must still send
    // their two messages, which shows that the control reacted and only the launch was left out.
    if (link->GetShortcutKey()) {
      EXPECT_TRUE(link->OnKeyDown(VK_F2, 1, 0));
    } else {
      Click(link, link->GetTitleRect().CenterPoint());
    }
    ASSERT_EQ(2u, host.Messages().size());
  }
  EXPECT_TRUE(recorded.launches.empty());
}
