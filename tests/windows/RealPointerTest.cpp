// Hover tracking with the real pointer: a window that refreshes its hover state while the
// pointer is elsewhere must still learn when the pointer later leaves it, and an auto-closing
// dialog must still close. These tests move the one pointer of the display, so they run alone
// (the build registers the suite RealPointer to run serially).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/TavSystem.h"
#include "platform/mfc/CWnd.h"
#include "tests/support/DialogTestControl.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"

namespace {

const UINT kTemplate = 102;
const int kLeft = 300;
const int kTop = 300;
// Over no window of this test.
const POINT kElsewhere = {1200, 40};
// Wine looks for the pointer leaving a tracked window about every tenth of a second.
const DWORD kLeaveWaitMs = 2000;

using DialogPtr = std::unique_ptr<CDlgBase>;

DialogPtr OpenDialog() {
  const std::wstring xml =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"200\" height=\"120\"><body>"
      L"<testctl name=\"c\" pos=\"20,20,120,100\"/></body></dlg>";
  DialogPtr dialog(TavSystem::CreateXmlDialog(xml.c_str(), nullptr, L"", FALSE, kTemplate, FALSE));
  if (dialog && dialog->GetSafeHwnd()) {
    ::SetWindowPos(dialog->GetSafeHwnd(), HWND_TOP, kLeft, kTop, 0, 0, SWP_NOSIZE);
  }
  return dialog;
}

// The pointer onto a client point of the window, with the move the system would report.
void PointerInto(HWND window, POINT client) {
  POINT screen = client;
  ::ClientToScreen(window, &screen);
  ::SetCursorPos(screen.x, screen.y);
  ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
}

}  // namespace

TEST(RealPointer, AnAutoClosingDialogHidesThoughItsHoverIsRefreshedWithThePointerOutside) {
  DialogTestSystem system;
  ::SetCursorPos(kElsewhere.x, kElsewhere.y);
  DialogPtr dialog = OpenDialog();
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  MessagePump::Drain();
  dialog->SetAutoClose(200, TRUE);
  // A control shown through the dialog refreshes the hover state at the pointer.
  dialog->SetControlVisible(dialog->FindControl(L"c"), TRUE);
  EXPECT_TRUE(MessagePump::RunUntil([&] { return !dialog->IsWindowVisible(); }, kLeaveWaitMs));
}

TEST(RealPointer, ADialogLearnsThePointerLeftAfterARefreshWithThePointerOutside) {
  DialogTestSystem system;
  ::SetCursorPos(kElsewhere.x, kElsewhere.y);
  DialogPtr dialog = OpenDialog();
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  MessagePump::Drain();
  CControlBase* control = dialog->FindControl(L"c");
  ASSERT_TRUE(control);
  dialog->RefreshHover();

  PointerInto(dialog->GetSafeHwnd(), POINT{50, 50});
  ASSERT_EQ(control, dialog->GetHotControl());
  ::SetCursorPos(kElsewhere.x, kElsewhere.y);
  EXPECT_TRUE(
      MessagePump::RunUntil([&] { return dialog->GetHotControl() == nullptr; }, kLeaveWaitMs));
  EXPECT_TRUE(static_cast<DialogTestControl*>(control)->Saw("move -1,-1"));
}

TEST(RealPointer, APopupLearnsThePointerLeftAfterARefreshWithThePointerOutside) {
  DialogTestSystem system;
  ::SetCursorPos(kElsewhere.x, kElsewhere.y);
  DialogPtr dialog = OpenDialog();
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* popup = new CDlgPopup;  // its own owner once it is created
  popup->SetAutoClose(FALSE);
  popup->LoadXmlText(
      LR"(<?xml version="1.0"?><popup width="120" height="80">
      <testctl name="item" pos="10,10,110,70"/></popup>)");
  ASSERT_TRUE(dialog->OpenDlgPopup(popup, CRect(0, 140, 120, 220), 1044, FALSE));
  popup->ShowWindow(SW_SHOWNOACTIVATE);
  MessagePump::Drain();
  CControlBase* item = popup->FindControl(L"item");
  ASSERT_TRUE(item);
  popup->RefreshHover();

  PointerInto(popup->GetSafeHwnd(), POINT{60, 40});
  ASSERT_EQ(item, popup->GetHotControl());
  ::SetCursorPos(kElsewhere.x, kElsewhere.y);
  EXPECT_TRUE(
      MessagePump::RunUntil([&] { return popup->GetHotControl() == nullptr; }, kLeaveWaitMs));
  dialog->CloseDlgPopup();
  EXPECT_TRUE(MessagePump::RunUntil([popup] { return !CDlgPopup::IsAlive(popup); }));
}
