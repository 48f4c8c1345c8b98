#include "app/CTavrinSurfApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TavSystem.h"

namespace {

std::vector<std::wstring> g_steps;
void RecordStep(LPCWSTR step) {
  g_steps.push_back(step);
}

std::wstring ProgramBesideTests() {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring path(module);
  return path.substr(0, path.rfind(L'\\') + 1) + L"TavrinSurf.exe";
}

struct ProgramRun {
  DWORD exitCode = STILL_ACTIVE;
  std::string errorOutput;
};

// Runs the program with its standard error on a pipe and waits for it to end.
ProgramRun RunProgram(const std::wstring& program) {
  ProgramRun run;
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process = {};
  std::wstring commandLine = L"\"" + program + L"\"";
  BOOL started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0,
                                nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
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
  EXPECT_STREQ(L"", CTavrinSurfApp::GetHandOverText(nullptr));
}

TEST(CTavrinSurfApp, HelpCommandIsRoutedAndOthersAreNot) {
  CTavrinSurfApp app;
  EXPECT_EQ(57670, ID_HELP);
  EXPECT_TRUE(app.OnCmdMsg(ID_HELP));
  EXPECT_FALSE(app.OnCmdMsg(1234));
}

TEST(CTavrinSurfApp, WithoutAMainDialogStartUpEndsAndReleasesTheSystem) {
  CTavrinSurfApp app;
  TavSystem::SetLifecycleObserver(&RecordStep);
  EXPECT_FALSE(app.InitInstance());
  TavSystem::SetLifecycleObserver(nullptr);
  EXPECT_FALSE(TavSystem::HasInstance());
  ASSERT_FALSE(g_steps.empty());
  EXPECT_EQ(L"gdiplus-start", g_steps.front());
  EXPECT_EQ(L"gdiplus-shutdown", g_steps.back());
}

TEST(TavrinSurfProgram, EndsCleanlySayingTheMainDialogIsMissing) {
  ProgramRun run = RunProgram(ProgramBesideTests());
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_NE(std::string::npos, run.errorOutput.find("\"dlg_main\" could not be created"))
      << run.errorOutput;
}
