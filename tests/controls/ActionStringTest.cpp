/*
 * Checks how an action text is split into a kind and a rest, how the rest of a "run:" action
 * becomes a launch request, and which notifications carry an action out. The first two tests call
 * the parser directly. The others send notifications to controls in a test host and read what
 * RecordedLaunches collected or what a registered handler was told. Tests that use the TavSystem
 * singleton release it at both ends, so that no handler or setting passes from one test to the
 * next.
 */
#include "controls/base/ActionString.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/base/CControlBase.h"
#include "core/CTavHandler.h"
#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/RecordedLaunches.h"

namespace {

// The expected targets put a file name straight after this, so the path has to end with its
// backslash.
CString ExeFolder() {
  return TavSystem::GetExePath();
}

// A control without a window. Its action is set through SetAttribute, and an empty action makes it
// a plain control whose clicks go to the handlers.
class ActionControl : public CControlBase {
 public:
  explicit ActionControl(CTavObject* parent, LPCWSTR action) : CControlBase(nullptr, parent) {
    SetAttribute(L"action", action, TRUE);
  }
};

}  // namespace

TEST(ActionString, PrefixesCountOnlyAtTheStart) {
  struct Case {
    LPCWSTR action;
    ActionString::Kind kind;
    LPCWSTR rest;
  } cases[] = {{L"dlg:dlg_option", ActionString::Kind::kDialog, L"dlg_option"},
               {L"popup:x", ActionString::Kind::kPopup, L"x"},
               {L"menu:menu_main", ActionString::Kind::kMenu, L"menu_main"},
               {L"link:http://host/", ActionString::Kind::kLink, L"http://host/"},
               {L"run:a.exe", ActionString::Kind::kRun, L"a.exe"},
               {L"close-window:dlg_main", ActionString::Kind::kCloseWindow, L"dlg_main"},
               {L"go run:a.exe", ActionString::Kind::kNone, L""},
               {L"RUN:a.exe", ActionString::Kind::kNone, L""},
               {L"", ActionString::Kind::kNone, L""}};
  for (const Case& c : cases) {
    // Filled beforehand so that a text without a known prefix must be seen to empty it: "go
    // run:a.exe" gives kNone and "", not "stale".
    CString rest = L"stale";
    EXPECT_EQ(c.kind, ActionString::Parse(c.action, rest)) << c.action;
    EXPECT_STREQ(c.rest, rest) << c.action;
  }
}

// A bare file name gets the program's folder in front, and "{platpath}" in either case stands for
// that folder. "ADMIN@" asks for administrator rights and "|" starts the parameters. One "&" at
// the end means wait and is dropped, so "calc.exe&" runs calc.exe; "a.exe&b&" has an earlier "&"
// too and stays whole, without waiting.
TEST(ActionString, RunKeepsNamesAndParametersAsWritten) {
  TavSystem::Release();
  const CString exe = ExeFolder();
  struct Case {
    LPCWSTR rest;
    BOOL runs;
    CString target;
    LPCWSTR parameters;
    BOOL admin;
    BOOL wait;
  } cases[] = {
      {L"Notepad.EXE", TRUE, exe + L"Notepad.EXE", L"", FALSE, FALSE},
      {L"calc.exe&", TRUE, exe + L"calc.exe", L"", FALSE, TRUE},
      {L"a.exe&b&", TRUE, exe + L"a.exe&b&", L"", FALSE, FALSE},
      {L"{platpath}tool.exe|-x", TRUE, exe + L"tool.exe", L"-x", FALSE, FALSE},
      {L"{PLATPATH}Tool.exe|/Open \"C:\\My File\"", TRUE, exe + L"Tool.exe",
       L"/Open \"C:\\My File\"", FALSE, FALSE},
      {L"ADMIN@C:\\Tools\\Setup.exe|/S", TRUE, L"C:\\Tools\\Setup.exe", L"/S", TRUE, FALSE},
      {L"C:\\a\\..\\b\\run.exe", TRUE, L"C:\\b\\run.exe", L"", FALSE, FALSE},
      {L"no_such_string_entry", FALSE, L"", L"", FALSE, FALSE},
      {L"", FALSE, L"", L"", FALSE, FALSE},
  };
  for (const Case& c : cases) {
    LaunchRequest request;
    EXPECT_EQ(c.runs, ActionString::ParseRun(c.rest, request)) << c.rest;
    // A refused text makes no promise about the request's fields, so they are not compared.
    if (!c.runs) continue;
    EXPECT_STREQ(c.target, request.target) << c.rest;
    EXPECT_STREQ(c.parameters, request.parameters) << c.rest;
    EXPECT_EQ(c.admin, request.asAdministrator) << c.rest;
    EXPECT_EQ(c.wait, request.wait) << c.rest;
  }
  TavSystem::Release();
}

TEST(ActionString, ClicksStartLinksAndProgramsOtherCodesDoNot) {
  TavSystem::Release();
  RecordedLaunches recorded;
  ControlTestHost host;
  auto* link = new ActionControl(&host, L"link:https://example.invalid/page");
  auto* run = new ActionControl(&host, L"run:{platpath}unit_tests.exe|-x");
  host.AddControl(link);
  host.AddControl(run);

  // Neither a press nor a move may launch anything. The list must still be empty here, or the
  // count of two below would not show that the releases did it.
  link->SendMessage(NOTIFY_BUTTON_DOWN, 0, 0);
  run->SendMessage(NOTIFY_MOUSEMOVE, 0, 0);
  EXPECT_TRUE(recorded.launches.empty());

  link->SendMessage(NOTIFY_BUTTON_UP, 0, 0);
  run->SendMessage(NOTIFY_BUTTON_UP, 0, 0);
  // Stops the test when the count is wrong, because the lines below index both entries.
  ASSERT_EQ(2u, recorded.launches.size());
  EXPECT_EQ(LaunchRequest::Kind::kOpenDocument, recorded.launches[0].kind);
  EXPECT_STREQ(L"https://example.invalid/page", recorded.launches[0].target);
  EXPECT_EQ(LaunchRequest::Kind::kRunProgram, recorded.launches[1].kind);
  EXPECT_STREQ(ExeFolder() + L"unit_tests.exe", recorded.launches[1].target);
  EXPECT_STREQ(L"-x", recorded.launches[1].parameters);
  TavSystem::Release();
}

TEST(ActionString, ControlsWithoutActionsReachTheHandlers) {
  TavSystem::Release();
  RecordedLaunches recorded;
  ControlTestHost host;
  struct Recorder : CTavHandler {
    LRESULT OnTavMessage(UINT id, CString name, UINT msg, WPARAM, LPARAM) override {
      calls.push_back({id, msg});
      (void)name;
      return 0;
    }
    std::vector<std::pair<UINT, UINT>> calls;
  };
  auto* handler = new Recorder;  // owned by the system
  TavSystem::Instance()->AddHandler(handler);
  auto* plain = new ActionControl(&host, L"");
  auto* queued = new ActionControl(&host, L"");
  queued->SetAttribute(L"taskmsg", L"1", TRUE);
  host.AddControl(plain);
  host.AddControl(queued);
  plain->SendMessage(NOTIFY_BUTTON_UP, 0, 0);
  // A control with "taskmsg" hands its notifications to the task queue instead.
  queued->SendMessage(NOTIFY_BUTTON_UP, 0, 0);
  // Both controls had a release, so a count of two would mean that the queued one had reached the
  // handler as well.
  ASSERT_EQ(1u, handler->calls.size());
  EXPECT_EQ(plain->GetID(), handler->calls[0].first);
  EXPECT_TRUE(recorded.launches.empty());
  // The system owns the handler, so its calls have to be read before this.
  TavSystem::Release();
}
