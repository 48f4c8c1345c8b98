// Clicks on real buttons in a real dialog under the test display, one for each kind of action
// string: what the action says happens (through a recorder where something would be started),
// and a button without an action reaches its handler, its ancestor's, then the registered ones.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ProcessLauncher.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/DialogTestHandler.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordedLaunches.h"
#include "tests/support/ScheduledCall.h"
#include "tests/support/SentMouse.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"

using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const UINT kTemplate = 102;
// Differs from the results the tests expect (IDOK, IDCANCEL, IDYES and IDNO are small positive
// numbers), so a run ended by the watchdog cannot look like a success.
const int kTimedOut = -99;

using DialogPtr = std::unique_ptr<CDlgBase>;

// The table maps the name dlg_second to a file, and the second entry is that file. Actions use the
// name, so both entries are needed for the dialog to open.
std::vector<DialogTestSystem::File> Package() {
  return {{L"xml\\resource.xml", R"(<?xml version="1.0" encoding="utf-8"?><root>
             <res type="xml" name="dlg_second" file="dlg_second.xml"/></root>)"},
          {L"xml\\dlg_second.xml", R"(<?xml version="1.0" encoding="utf-8"?>
             <dlg title="Second" width="120" height="60"/>)"}};
}

// A dialog with one button at (10, 10, 90, 40) carrying the action.
std::wstring ButtonDialog(const std::wstring& name, const std::wstring& action) {
  // Both strings go into XML attributes as they are, so they must not hold quotes, ampersands or
  // angle brackets. An empty action leaves the attribute in place with nothing in it, and such a
  // button behaves as one without an action.
  return L"<?xml version=\"1.0\"?><dlg width=\"200\" height=\"100\"><body><button name=\"" + name +
         L"\" action=\"" + action + L"\" pos=\"10,10,90,40\"/></body></dlg>";
}

// The last argument decides who owns the dialog. With FALSE the caller does and wraps it in a
// DialogPtr; with TRUE the system's list does, and the caller must not delete it.
CDlgBase* Make(const std::wstring& xml, LPCWSTR name, BOOL listed) {
  CDlgBase* dialog =
      TavSystem::CreateXmlDialog(xml.c_str(), nullptr, name, FALSE, kTemplate, listed);
  AsideDialog::Move(dialog, {40, 560});
  return dialog;
}

// The default point is the middle of the button at (10, 10, 90, 40): (10 + 90) / 2 = 50 and (10 +
// 40) / 2 = 25.
void Click(CDlgBase& dialog, int x = 50, int y = 25) {
  SentMouse::Click(dialog.GetSafeHwnd(), x, y);
}

// The clicks that reached the handler, without the background questions every dialog asks.
std::vector<std::wstring> ClickedNames(const DialogTestHandler& handler) {
  std::vector<std::wstring> names;
  for (const DialogTestHandler::Call& call : handler.calls) {
    // A handler records calls with other codes too. Counting just the release of the button gives
    // one name for each click.
    if (call.code == NOTIFY_BUTTON_UP) names.push_back(call.name);
  }
  return names;
}

}  // namespace

TEST(DialogActions, DlgOpensTheNamedDialogModallyOverTheClickedOne) {
  DialogTestSystem system(Package());
  // Not listed, so the opened dialog is the only one the system counts, and the count of 0 at the
  // end means that it was removed.
  DialogPtr dialog(Make(ButtonDialog(L"open", L"dlg:dlg_second"), L"", FALSE));
  ASSERT_TRUE(dialog);
  std::wstring openedTitle;
  BOOL ownerDisabled = FALSE;
  // Scheduled before the click, because the click does not return while the opened dialog runs.
  // The call is made from inside that modal run.
  ScheduledCall inside(200, [&] {
    TavSystem* tav = TavSystem::Instance();
    // A new dialog is added at the end of the list, here at index 0. Had none been opened, the
    // index would be -1, which gives null.
    CDlgBase* opened = tav->GetDialog(tav->GetDialogCount() - 1);
    if (!opened) return;
    CString title;
    opened->GetWindowText(title);
    openedTitle = title.GetString();
    // Has to be read here, while the opened dialog is still running, since the owner is held back
    // only for that time.
    ownerDisabled = !::IsWindowEnabled(dialog->GetSafeHwnd());
    // Ends the modal run. Without it the click below would keep waiting.
    opened->DoOK();
  });
  Click(*dialog);  // returns when the opened dialog has ended
  EXPECT_TRUE(inside.HasRun());
  EXPECT_EQ(L"Second", openedTitle);
  EXPECT_TRUE(ownerDisabled) << "modal over the dialog of the button";
  EXPECT_EQ(0, TavSystem::Instance()->GetDialogCount()) << "removed when it ended";
}

TEST(DialogActions, LinksAndProgramsGoThroughTheLauncher) {
  DialogTestSystem system(Package());
  // Has to exist before the clicks: it takes the launch requests, so that no browser or program is
  // started by the test.
  RecordedLaunches recorded;
  DialogPtr link(Make(ButtonDialog(L"link", L"link:https://example.invalid/page"), L"", FALSE));
  wchar_t program[MAX_PATH] = {};  // a program that exists: this one
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  // The bar separates the program from its parameters. The space and the capitals in the
  // parameters show that they arrive whole and with their case kept.
  DialogPtr run(
      Make(ButtonDialog(L"run", L"run:" + std::wstring(program) + L"|--Mixed Case"), L"", FALSE));
  ASSERT_TRUE(link && run);
  Click(*link);
  Click(*run);
  // Stops the test if a request is missing, because the lines below index the list. The requests
  // come in the order of the clicks.
  ASSERT_EQ(2u, recorded.launches.size());
  EXPECT_EQ(LaunchRequest::Kind::kOpenDocument, recorded.launches[0].kind);
  EXPECT_STREQ(L"https://example.invalid/page", recorded.launches[0].target);
  EXPECT_EQ(LaunchRequest::Kind::kRunProgram, recorded.launches[1].kind);
  EXPECT_STREQ(program, recorded.launches[1].target);
  EXPECT_STREQ(L"--Mixed Case", recorded.launches[1].parameters);
}

TEST(DialogActions, CloseWindowEndsTheNamedDialogOnly) {
  DialogTestSystem system(Package());
  CDlgBase* clicked = Make(ButtonDialog(L"close", L"close-window:tool.window"), L"main", TRUE);
  CDlgBase* named = Make(ButtonDialog(L"idle", L""), L"tool.window", TRUE);
  ASSERT_TRUE(clicked && named);
  // RunModalLoop below blocks, so the click is scheduled to arrive while it runs.
  ScheduledCall click(50, [clicked] { Click(*clicked); });
  // If the action does not close the dialog, this ends the run after five seconds, and the test
  // fails on the result instead of hanging.
  ScheduledCall watchdog(5000, [named] { named->EndModalLoop(kTimedOut); });
  EXPECT_EQ(IDCANCEL, named->RunModalLoop(0));
  EXPECT_TRUE(clicked->IsWindowVisible()) << "the dialog of the button stays";
}

TEST(DialogActions, StandardButtonsEndTheModalRunWithTheirResult) {
  struct Case {
    LPCWSTR name;
    int result;
  };
  // The buttons have an empty action, so the result can only come from the button's name.
  const Case cases[] = {{L"button.ok", IDOK},
                        {L"button.cancel", IDCANCEL},
                        {L"button.yes", IDYES},
                        {L"button.no", IDNO}};
  for (const Case& c : cases) {
    // Each case gets a system of its own, and the dialog declared after it is destroyed first, so
    // nothing is carried over to the next case.
    DialogTestSystem system(Package());
    DialogPtr dialog(Make(ButtonDialog(c.name, L""), L"", FALSE));
    ASSERT_TRUE(dialog);
    ScheduledCall click(50, [&dialog] { Click(*dialog); });
    ScheduledCall watchdog(5000, [&dialog] { dialog->EndModalLoop(kTimedOut); });
    EXPECT_EQ(c.result, dialog->RunModalLoop(0)) << c.name;
  }
}

TEST(DialogActions, AClickWithoutActionGoesToTheButtonTheAncestorOrEveryHandler) {
  DialogTestSystem system(Package());
  const std::wstring xml =
      L"<?xml version=\"1.0\"?><dlg width=\"200\" height=\"100\"><body>"
      L"<testctl name=\"group\" pos=\"0,0,200,100\"><button name=\"inner\" pos=\"10,10,90,40\"/>"
      L"</testctl></body></dlg>";
  // It is listed before the other handlers, so if the order of the list decided who gets a click,
  // it would take all three.
  auto* everyone = new DialogTestHandler;  // owned by the system, listed first
  TavSystem::Instance()->AddHandler(everyone);

  DialogPtr plain(Make(xml, L"", FALSE));
  ASSERT_TRUE(plain);
  Click(*plain);
  EXPECT_EQ(std::vector<std::wstring>{L"inner"}, ClickedNames(*everyone));

  DialogPtr grouped(Make(xml, L"", FALSE));
  auto* ancestor = new DialogTestHandler;  // owned by the system
  // The handler sits on the group and the click lands on the button inside it, so the click has to
  // climb one level to find it.
  ASSERT_TRUE(TavSystem::RegisterHandler(grouped.get(), ancestor, L"group", FALSE));
  Click(*grouped);
  EXPECT_EQ(std::vector<std::wstring>{L"inner"}, ClickedNames(*ancestor));

  DialogPtr own(Make(xml, L"", FALSE));
  auto* button = new DialogTestHandler;  // owned by the system
  auto* unused = new DialogTestHandler;
  ASSERT_TRUE(TavSystem::RegisterHandler(own.get(), button, L"inner", FALSE));
  ASSERT_TRUE(TavSystem::RegisterHandler(own.get(), unused, L"group", FALSE));
  Click(*own);
  EXPECT_EQ(std::vector<std::wstring>{L"inner"}, ClickedNames(*button));
  EXPECT_THAT(ClickedNames(*unused), IsEmpty()) << "the nearest handler takes it";
  // Of the three clicks just the first found no handler on its way up. The other two were taken by
  // one and did not reach the list.
  EXPECT_EQ(1u, ClickedNames(*everyone).size()) << "only the click without handlers";
}

TEST(DialogActions, BadActionsAreLoggedAndStartNothing) {
  struct Case {
    std::wstring action;
    const char* logged;
  };
  // Each action is paired with a part of the message it has to leave in the log. Some fail on
  // their form, as with an unknown word or an empty name, others because what they name does not
  // exist.
  const Case cases[] = {
      {L"jump:somewhere", "is not known"},     {L"dlg:", "names no dialog"},
      {L"dlg:dlg_none", "has no such dialog"}, {L"run:no_such_program.exe", "does not exist"},
      {L"link:", "names nothing to open"},     {L"menu:menu_main", "is not in the package"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action.begin(), c.action.end()));
    DialogTestSystem system(Package());
    RecordedLaunches recorded;
    DialogPtr dialog(Make(ButtonDialog(L"bad", c.action), L"", FALSE));
    ASSERT_TRUE(dialog);
    Click(*dialog);
    // Lets posted messages run first, so that something started late would still be seen by the
    // checks.
    MessagePump::Drain();
    EXPECT_THAT(recorded.launches, IsEmpty());
    EXPECT_EQ(0, TavSystem::Instance()->GetDialogCount());
    EXPECT_THAT(system.Log(), HasSubstr(c.logged));
    EXPECT_TRUE(dialog->IsWindowVisible());
  }
}

TEST(DialogActions, AClickInAPopupClimbsThroughTheObjectThatOpenedIt) {
  DialogTestSystem system(Package());
  DialogPtr dialog(Make(ButtonDialog(L"idle", L""), L"", FALSE));
  ASSERT_TRUE(dialog);
  auto* handler = new DialogTestHandler;  // owned by the system
  // The empty name attaches the handler to the dialog itself, the last stop for a click that
  // climbs from the popup.
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  auto* popup = new CDlgPopup;  // its own owner once it is created
  popup->SetAutoClose(FALSE);
  popup->SetParentObject(dialog.get());
  popup->LoadXmlText(
      LR"(<?xml version="1.0"?><popup width="100" height="50">
      <button name="in.popup" pos="10,10,90,40"/></popup>)");
  ASSERT_TRUE(dialog->OpenDlgPopup(popup, CRect(0, 0, 100, 50), 1044, TRUE));
  // The messages go straight to the popup's window, at the middle of its button. SendMessage
  // returns when each has been handled, so the handler has its call by the time it is checked.
  const HWND window = popup->GetSafeHwnd();
  ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(50, 25));
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 25));
  ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(50, 25));
  EXPECT_EQ(std::vector<std::wstring>{L"in.popup"}, ClickedNames(*handler));
  dialog->CloseDlgPopup();
  EXPECT_TRUE(MessagePump::RunUntil([popup] { return !CDlgPopup::IsAlive(popup); }));
}
