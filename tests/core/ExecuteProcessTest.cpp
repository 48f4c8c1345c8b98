/*
 * Starts a small child program through TavSystem::ExecuteProcess and checks the arguments it
 * received, then checks which program names are turned down. The child finds its report file
 * through an environment variable, which it inherits, so ReportVariable must exist before the
 * launch. ReadReport may read the file only after a launch that waited for the child. Names that
 * are not started are checked by the return value and, where one is expected, by the log text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/ProcessLauncher.h"
#include "core/TavSystem.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"

using testing::HasSubstr;

namespace {
// The child's report: UTF-16 lines.
std::wstring ReadReport(const TempFolder& folder) {
  const std::string bytes = folder.Read(L"argv.txt");
  // A wchar_t takes two bytes on Windows, hence the halved length; an odd last byte would be
  // dropped.
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

// Points the child at a report file of the folder for as long as it lives.
class ReportVariable {
 public:
  explicit ReportVariable(const std::wstring& path) {
    SetEnvironmentVariableW(L"TAV_ARGV_REPORT", path.c_str());
  }
  // A null value removes the variable, so children started by later tests do not inherit it.
  ~ReportVariable() { SetEnvironmentVariableW(L"TAV_ARGV_REPORT", nullptr); }
};
}  // namespace

TEST(ExecuteProcess, TheChildGetsEachArgumentAfterItsOwnNameAndTheWaitLastsUntilItEnds) {
  FreshSystem system;  // the tests' folder is the program's folder, where the child is
  TempFolder folder;
  ReportVariable variable(folder.File(L"argv.txt"));
  const struct {
    LPCWSTR file;
    LPCWSTR parameters;
    LPCWSTR expected;
  } kCases[] = {
      {L"argv_child.exe", L"a b", L"count 3\na\nb\nend\n"},
      {L"argv_child.exe", L"\"one two\" three", L"count 3\none two\nthree\nend\n"},
      {L"argv_child.exe", L"", L"count 1\nend\n"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(test.parameters)));
    // Without this, the report of the case before could pass for that of a child that never ran.
    DeleteFileW(folder.File(L"argv.txt").c_str());
    EXPECT_TRUE(TavSystem::ExecuteProcess(test.file, test.parameters, FALSE, TRUE));
    // The child writes "end" last, after a pause: it is there only if the wait lasted.
    EXPECT_EQ(std::wstring(test.expected), ReadReport(folder));
  }
  // A full path into the program's own folder is accepted as well as a bare name. The expected
  // count of 2 is the child's own name plus x.
  const std::wstring absolute =
      TavSystem::GetExePath().GetString() + std::wstring(L"argv_child.exe");
  DeleteFileW(folder.File(L"argv.txt").c_str());
  EXPECT_TRUE(TavSystem::ExecuteProcess(absolute.c_str(), L"x", FALSE, TRUE));
  EXPECT_EQ(std::wstring(L"count 2\nx\nend\n"), ReadReport(folder));
}

TEST(ExecuteProcess, NamesOutsideTheProgramsAndSystemFoldersAreNotStarted) {
  FreshSystem system;
  const struct {
    LPCWSTR file;
    const char* logged;
  } kCases[] = {
      {L"no_such_program.exe", "Program no_such_program.exe not found"},
      {L"..\\argv_child.exe", "Program ..\\argv_child.exe refused"},
      {L"\\argv_child.exe", "Program \\argv_child.exe refused"},
      {L"", nullptr},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(test.file)));
    EXPECT_FALSE(TavSystem::ExecuteProcess(test.file, L"", FALSE, FALSE));
    // The empty name has no expected log text, so only its false return is checked.
    if (test.logged) {
      EXPECT_THAT(system.Log(), HasSubstr(test.logged));
    }
  }
  wchar_t folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  // Expects the full path in the system folder, compared as text; nothing is started here.
  EXPECT_STREQ((CString(folder) + L"\\cmd.exe").GetString(),
               ProcessLauncher::ResolveProgram(L"cmd.exe").GetString())
      << "a bare name not beside the program is the system's";
}
