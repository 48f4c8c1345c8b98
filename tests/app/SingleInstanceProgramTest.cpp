/*
 * Runs the start-up logic in real processes to check that a later start hands its text to the
 * first one and ends. Each HostStart launches the host program on a shared temporary folder and
 * application name, and the first one stays up for the whole test. The test follows it through
 * exit codes and the lines it adds to report.txt, and waits for each step's line before taking the
 * next. Records built in the test process then check which ones the first program accepts.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "app/OtherInstance.h"
#include "core/InstanceHandOver.h"
#include "core/TavSystem.h"
#include "core/TextConvert.h"
#include "tests/support/BrowserPackageSystem.h"
#include "tests/support/TempFolder.h"

namespace {
// The exit code of a start that handed its text to the running program.
const DWORD kHandedOver = 7;

// One start of the host program, the browser's start-up logic on its own package.
class HostStart {
 public:
  // A null text starts the program without a third argument, which is different from passing an
  // empty one. The name goes in unquoted and so must contain no spaces.
  HostStart(const TempFolder& folder, const std::wstring& appMutex, const std::wstring* text) {
    const std::wstring program = BrowserPackageSystem::BesideTests(L"instance_host.exe");
    // Without its last backslash, which would escape the closing quote.
    std::wstring path = folder.Path();
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    std::wstring commandLine = L"\"" + program + L"\" \"" + path + L"\" " + appMutex;
    if (text) commandLine += L" \"" + *text + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    m_started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &m_process) != FALSE;
  }
  ~HostStart() {
    if (!m_started) return;
    // Gives the program ten seconds to end by itself, so that a failed test leaves no process
    // running.
    if (WaitForSingleObject(m_process.hProcess, 10000) != WAIT_OBJECT_0) {
      TerminateProcess(m_process.hProcess, 99);  // ours, started above
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
  }
  HostStart(const HostStart&) = delete;
  HostStart& operator=(const HostStart&) = delete;

  bool Started() const { return m_started; }
  // The exit code once it ended within the time; STILL_ACTIVE otherwise.
  DWORD Ended(DWORD timeoutMs) const {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(m_process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
      GetExitCodeProcess(m_process.hProcess, &code);
    }
    return code;
  }

 private:
  PROCESS_INFORMATION m_process{};
  bool m_started = false;
};

std::string Utf8(const std::wstring& text) {
  std::string bytes;
  WideToUtf8(text, bytes);
  return bytes;
}

// Polls for about ten seconds, 200 times 50 ms. It counts matches from the start of the report on
// every pass, so count includes those of earlier steps, and line may be just the beginning of a
// longer line.
bool WaitForReport(const TempFolder& folder, const std::string& line, int count = 1) {
  for (int i = 0; i < 200; ++i) {
    const std::string report = folder.Read(L"report.txt");
    int found = 0;
    for (size_t at = report.find(line); at != std::string::npos; at = report.find(line, at + 1)) {
      ++found;
    }
    if (found >= count) return true;
    Sleep(50);
  }
  return false;
}

// Needs the "ready " line, so wait for it first; without it the result is null. The window handle
// is the decimal number after those six characters.
HWND ReadyWindow(const TempFolder& folder) {
  const std::string report = folder.Read(L"report.txt");
  const size_t at = report.find("ready ");
  if (at == std::string::npos) return nullptr;
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(report.substr(at + 6))));
}
}  // namespace

TEST(SingleInstanceProgram, ALaterStartHandsItsTextOverAndEndsAndForgedRecordsAreIgnored) {
  TempFolder folder;
  ASSERT_TRUE(CopyFileW(BrowserPackageSystem::BesideTests(L"TavrinSurf.ui").c_str(),
                        folder.File(L"TavrinSurf.ui").c_str(), FALSE));
  // A name of this run alone: other runs beside it hand nothing to this one.
  const std::wstring appMutex = L"tav-instance-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount());
  // Declared after the folder and so destroyed before it: the program has ended by the time the
  // folder goes.
  HostStart first(folder, appMutex, nullptr);
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(WaitForReport(folder, "ready ")) << folder.Read(L"report.txt");
  const HWND mainWindow = ReadyWindow(folder);
  ASSERT_TRUE(IsWindow(mainWindow));
  // The main window starts minimised, which gives the later "iconic 0" its meaning.
  EXPECT_TRUE(IsIconic(mainWindow));

  const std::wstring text = L"http://example.test/a b";
  {
    HostStart second(folder, appMutex, &text);
    EXPECT_EQ(kHandedOver, second.Ended(10000));
  }
  EXPECT_TRUE(
      WaitForReport(folder, "shown " + Utf8(OtherInstance::MessageText(text.c_str()).GetString())))
      << folder.Read(L"report.txt");
  // The window is still minimised after a hand-over with text. Waiting here also keeps the third
  // start from overlapping the message box.
  ASSERT_TRUE(WaitForReport(folder, "done iconic 1")) << "the box was clicked away";

  {
    HostStart third(folder, appMutex, nullptr);
    EXPECT_EQ(kHandedOver, third.Ended(10000));
  }
  ASSERT_TRUE(WaitForReport(folder, "handed 0")) << folder.Read(L"report.txt");
  EXPECT_TRUE(WaitForReport(folder, "done iconic 0")) << "the main window came back";

  // Forged records from this process: another application's name, and a name with no
  // terminator in its field, are ignored; a text with none arrives cut at its field's end.
  auto other = InstanceHandOver::BuildRecord(0, BrowserPackageSystem::kAppId, 1, L"other", L"x");
  // True only means that the record was sent; the receiver ignores this one all the same.
  EXPECT_TRUE(InstanceHandOver::Send(*other));
  auto unterminated =
      InstanceHandOver::BuildRecord(0, BrowserPackageSystem::kAppId, 1, appMutex.c_str(), L"x");
  std::fill(std::begin(unterminated->appName), std::end(unterminated->appName), L'a');
  EXPECT_TRUE(InstanceHandOver::Send(*unterminated));
  auto endless =
      InstanceHandOver::BuildRecord(0, BrowserPackageSystem::kAppId, 1, appMutex.c_str(), L"");
  std::fill(std::begin(endless->commandLine), std::end(endless->commandLine), L'z');
  EXPECT_TRUE(InstanceHandOver::Send(*endless));
  // This record goes out last, so its report is awaited before the hand-overs are counted.
  EXPECT_TRUE(WaitForReport(folder, "handed 10239")) << folder.Read(L"report.txt");
  EXPECT_TRUE(WaitForReport(folder, "done iconic", 3));
  const std::string report = folder.Read(L"report.txt");
  size_t handed = 0;
  for (size_t at = report.find("handed "); at != std::string::npos;
       at = report.find("handed ", at + 1)) {
    ++handed;
  }
  // The second start, the third start and the endless text make three; the two ignored records add
  // none.
  EXPECT_EQ(3u, handed) << report;
  const std::string log = folder.Read(L"TavrinSurf.log");
  EXPECT_NE(std::string::npos, log.find("Instance message ignored: it is for other")) << log;
  EXPECT_NE(std::string::npos, log.find("Instance message ignored: it is for aaaa")) << log;

  PostMessageW(mainWindow, 0x405, IDCANCEL, 0);
  // A normal end gives 0, unlike the 7 of a start that handed over.
  EXPECT_EQ(0u, first.Ended(10000));
}
