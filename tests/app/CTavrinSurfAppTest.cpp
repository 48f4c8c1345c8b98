/*
 * Checks the application class in-process and then the built program as a real process. The
 * in-process tests cover picking the hand-over text out of a command line, command routing, and a
 * start-up that fails for want of a main dialog. The last test starts the program through a helper
 * that collects its standard error and exit code, while a second thread waits for the window,
 * starts the program again and closes the first. The program's log is then searched for its start
 * and end lines.
 */
#include "app/CTavrinSurfApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/TavSystem.h"
#include "tests/support/BrowserPackageSystem.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TempFolder.h"

namespace {

std::vector<std::wstring> g_steps;
void RecordStep(LPCWSTR step) {
  g_steps.push_back(step);
}

struct ProgramRun {
  // Stays STILL_ACTIVE if the program could not be started, and reads the same if it outlives the
  // wait, so a check for 0 fails in both cases.
  DWORD exitCode = STILL_ACTIVE;
  std::string errorOutput;
};

// Runs the program with its standard error on a pipe and waits for it to end; its process id
// goes to startedId, when given, as soon as it runs.
ProgramRun RunProgram(const std::wstring& program, std::atomic<DWORD>* startedId = nullptr) {
  ProgramRun run;
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  // Both ends were created inheritable; the child needs only the write end.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process = {};
  // Quoted so that a path with spaces stays one argument, and held in a string because
  // CreateProcessW may write into the buffer.
  std::wstring commandLine = L"\"" + program + L"\"";
  BOOL started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0,
                                nullptr, nullptr, &startup, &process);
  // The parent's copy must go before the read loop: ReadFile reports the end of the pipe only once
  // every write handle is closed.
  CloseHandle(writeEnd);
  // Published after the write end is closed, so a start made by a thread waiting for this id
  // cannot inherit that handle and keep the pipe open.
  if (started && startedId) *startedId = process.dwProcessId;
  if (started) {
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
      run.errorOutput.append(buffer, got);
    }
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  return run;
}

}  // namespace

TEST(CTavrinSurfApp, HandsOverTheFirstArgumentOnly) {
  struct Case {
    LPCWSTR commandLine;
    LPCWSTR text;
  } cases[] = {
      {L"TavrinSurf.exe", L""},
      {L"TavrinSurf.exe a b", L"a"},
      {L"\"C:\\Program Files\\TavrinSurf.exe\" \"http://host/a b\" c", L"http://host/a b"},
      {L"TavrinSurf.exe   spaced", L"spaced"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.text, CTavrinSurfApp::GetHandOverText(c.commandLine)) << c.commandLine;
  }
  // EXPECT_STREQ tells null from empty, so a null command line must still yield a real empty
  // string.
  EXPECT_STREQ(L"", CTavrinSurfApp::GetHandOverText(nullptr));
}

TEST(CTavrinSurfApp, HelpCommandIsRoutedAndOthersAreNot) {
  CTavrinSurfApp app;
  EXPECT_EQ(57670, ID_HELP);
  EXPECT_TRUE(app.OnCmdMsg(ID_HELP));
  EXPECT_FALSE(app.OnCmdMsg(1234));
}

TEST(CTavrinSurfApp, WithoutAMainDialogStartUpEndsAndReleasesTheSystem) {
  TempFolder folder;  // no package there, and nothing written beside the tests
  TavSystem::SetExePath(folder.Path().c_str());
  CTavrinSurfApp app;
  TavSystem::SetLifecycleObserver(&RecordStep);
  EXPECT_FALSE(app.InitInstance());
  TavSystem::SetLifecycleObserver(nullptr);
  TavSystem::SetExePath(L"");
  EXPECT_FALSE(TavSystem::HasInstance());
  ASSERT_FALSE(g_steps.empty());
  EXPECT_EQ(L"gdiplus-start", g_steps.front());
  EXPECT_EQ(L"gdiplus-shutdown", g_steps.back());
}

TEST(TavrinSurfProgram, OpensItsMainWindowHandsALaterStartOverAndEndsWhenItIsClosed) {
  std::wstring program = BrowserPackageSystem::BesideTests(L"TavrinSurf.exe");
  std::wstring log = program.substr(0, program.rfind(L'\\') + 1) + L"TavrinSurf.log";
  DeleteFileW(log.c_str());
  // Once the window is there, a second start hands over to it and ends by itself, and the
  // window stays; closing it the way the system does (WM_CLOSE) then ends the program.
  ProgramRun second;
  bool stayed = false;
  std::atomic<DWORD> first{0};
  std::thread closer([&] {
    // Up to 300 polls with 100 ms sleeps, about 30 seconds for the window to appear.
    for (int i = 0; i < 300; ++i) {
      HWND window = first ? ProgramWindows::Visible(first, L"TavrinSurf") : nullptr;
      if (window) {
        second = RunProgram(program);
        // Read after the second program has ended and before WM_CLOSE is posted, so only the
        // hand-over can have affected the window.
        stayed = IsWindow(window) != FALSE;
        PostMessageW(window, WM_CLOSE, 0, 0);
        return;
      }
      Sleep(100);
    }
  });
  ProgramRun run = RunProgram(program, &first);
  // The thread writes second and stayed without a lock; they may be read only after this join.
  closer.join();
  EXPECT_EQ(0u, run.exitCode) << run.errorOutput;
  EXPECT_EQ(0u, second.exitCode) << "the second start ended by itself: " << second.errorOutput;
  EXPECT_TRUE(stayed) << "the first window is still there after the hand-over";

  // The package beside the program switches the log on: this run's lines are the last ones.
  std::ifstream file(log.c_str(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t start = text.rfind("------------------TavrinSurf-0.1 Start-------------------");
  ASSERT_NE(std::string::npos, start) << text;
  EXPECT_NE(std::string::npos, text.find("------------------End-------------------", start))
      << text;
  EXPECT_EQ(std::string::npos, text.find("could not be created", start)) << text;
}
