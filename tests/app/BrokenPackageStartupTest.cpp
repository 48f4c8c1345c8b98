// The real program started over UI packages broken the ways real ones break, as folders and as
// zip packages: each start ends by itself with its failure told, or opens a window that can be
// seen and ends when that is closed. Never a crash, a hang or a window left behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/BrowserPackageSystem.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestZipWriter.h"

namespace {

// Looked for in the program's stderr and not in its log, because a package without a readable
// index sets up no log.
const char kMissingDialogLine[] = "could not be created; TavrinSurf ends.";
// Longest time the whole table may take; the starts run side by side.
const DWORD kTableTimeoutMs = 40000;

// The cfg entries set up the log that the test reads afterwards, so a package needs this index for
// its log lines to be checked. The extra entries go in just before the root is closed.
std::string Index(const std::string& extra, bool listsMainDialog = true) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
         "<res type=\"cfg\" name=\"logfile\" value=\"TavrinSurf.log\"/>"
         "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"
         "<res type=\"cfg\" name=\"logFileSize\" value=\"1024\"/>" +
         std::string(listsMainDialog ? "<res type=\"xml\" name=\"dlg_main\" file=\"dlg_main.xml\"/>"
                                     : "") +
         extra + "</root>";
}

// With a close button: closing the window closes the dialog through it.
std::string MainDialog(const std::string& size) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg title=\"Broken package\" " + size +
         "><base><button name=\"button.close\" id=\"902\" pos=\"-40,4,-4,24\"/></base>"
         "<body/></dlg>";
}

const std::string kGoodIndex = Index("");
const std::string kGoodDialog = MainDialog("width=\"300\" height=\"200\"");

enum class Outcome {
  kEnds,   // ends by itself, telling that the main dialog could not be made
  kOpens,  // opens a window with a size, and ends when it is closed
};

// The damage counts only in a zip package; a folder gets the plain bytes.
struct PackageFile {
  std::string name;  // with '/' separators
  std::string bytes;
  TestZipWriter::Damage damage = TestZipWriter::Damage::kNone;
};

// Table fills this by position, so the order of the members matters. The cut stays last because
// most rows leave it out.
struct BrokenPackage {
  const char* what;
  bool zipped;
  std::vector<PackageFile> files;
  Outcome outcome;
  const char* logged;  // a line the program's log must hold; null: none (no log is set up)
  // Applied to the zip package's bytes.
  std::string (*cut)(const std::string& zip) = nullptr;
};

// A zip ends with the record that leads to its directory of entries, and the first half has lost
// it. Of 1001 bytes the first 500 stay.
std::string CutInHalf(const std::string& zip) {
  return zip.substr(0, zip.size() / 2);
}

// One start of the program in a folder of its own.
struct ProgramStart {
  // Points into the table, which must outlive the starts and not grow while they are in use.
  const BrokenPackage* package = nullptr;
  // Kept until the results are checked, since stderr.txt and the log are read from it after the
  // program has ended.
  std::unique_ptr<TempFolder> folder;
  PROCESS_INFORMATION process = {};
  // Stays false for a program that had to be terminated; its exitCode then stays STILL_ACTIVE.
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;
  bool windowSeen = false;
  SIZE windowSize = {};
};

// Puts the package where the program will run: as separate files under their own paths, or as the
// single file TavrinSurf.ui.
void LayOut(const BrokenPackage& package, const TempFolder& folder) {
  if (!package.zipped) {
    for (const PackageFile& file : package.files) {
      // Widening byte by byte is right only for ASCII names, which is what the table uses.
      // "xml/dlg_main.xml" becomes "xml\dlg_main.xml".
      std::wstring name(file.name.begin(), file.name.end());
      for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
      }
      folder.Write(name, file.bytes);
    }
    return;
  }
  TestZipWriter zip;
  for (const PackageFile& file : package.files) zip.Add(file.name, file.bytes, file.damage);
  const std::string bytes = zip.Bytes();
  folder.Write(L"TavrinSurf.ui", package.cut ? package.cut(bytes) : bytes);
}

// Each start runs a copy of the program in its own folder, which is also its working directory, so
// starts running side by side do not share a package or a log. False means that a copy, the stderr
// file or the process could not be made.
bool Launch(ProgramStart& start) {
  const std::wstring program = start.folder->File(L"TavrinSurf.exe");
  const std::wstring built = BrowserPackageSystem::BesideTests(L"TavrinSurf.exe");
  if (!CopyFileW(built.c_str(), program.c_str(), FALSE)) return false;
  // The web engine the program imports goes with it.
  if (!CopyFileW(BrowserPackageSystem::BesideTests(L"wke.dll").c_str(),
                 start.folder->File(L"wke.dll").c_str(), FALSE)) {
    return false;
  }
  // The handle must be inheritable, and CreateProcessW must be told to pass handles on; without
  // both, the program could not write to stderr.txt.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE errors = CreateFileW(start.folder->File(L"stderr.txt").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  if (errors == INVALID_HANDLE_VALUE) return false;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = errors;
  // The quotes keep a path with spaces together as one argument. The string is a local copy
  // because CreateProcessW may write into the buffer it is given.
  std::wstring commandLine = L"\"" + program + L"\"";
  const BOOL started =
      CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                     start.folder->Path().c_str(), &startup, &start.process);
  // The program has its own inherited handle by now. Left open, this one would also be inherited
  // by the programs launched next.
  CloseHandle(errors);
  return started != FALSE;
}

// Watches every start until it ends, closing the window that one opens.
void RunAll(std::vector<ProgramStart>& starts) {
  const DWORD began = GetTickCount();
  for (;;) {
    bool running = false;
    for (ProgramStart& start : starts) {
      if (start.ended || !start.process.hProcess) continue;
      // A timeout of 0 only asks, so one hanging program does not hold up the watch over the
      // others.
      if (WaitForSingleObject(start.process.hProcess, 0) == WAIT_OBJECT_0) {
        GetExitCodeProcess(start.process.hProcess, &start.exitCode);
        start.ended = true;
        continue;
      }
      running = true;
      // The window has been measured and asked to close already; from here on only the end of the
      // process matters.
      if (start.windowSeen) continue;
      if (HWND window = ProgramWindows::Visible(start.process.dwProcessId)) {
        RECT rect = {};
        GetWindowRect(window, &rect);
        start.windowSeen = true;
        start.windowSize = {rect.right - rect.left, rect.bottom - rect.top};
        // Posted and not sent, so a program that no longer handles messages cannot block this
        // loop. The size is taken first because the window may be gone soon after.
        PostMessageW(window, WM_CLOSE, 0, 0);
      }
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    if (!running || GetTickCount() - began > kTableTimeoutMs) break;
    Sleep(20);
  }
  for (ProgramStart& start : starts) {
    if (!start.process.hProcess) continue;
    // The start keeps ended == false, by which the test reports it as still running.
    if (!start.ended) TerminateProcess(start.process.hProcess, 99);
    // TerminateProcess returns before the process is gone, so this waits for it before its files
    // are read. For a process that has ended it returns at once.
    WaitForSingleObject(start.process.hProcess, 5000);
    CloseHandle(start.process.hThread);
    CloseHandle(start.process.hProcess);
  }
}

std::vector<BrokenPackage> Table() {
  using Damage = TestZipWriter::Damage;
  std::vector<BrokenPackage> table;
  // Adds the same package twice, as a folder and as a zip, with the same outcome and log line
  // expected of both.
  auto both = [&table](const char* what, std::vector<PackageFile> files, Outcome outcome,
                       const char* logged) {
    table.push_back({what, false, files, outcome, logged});
    table.push_back({what, true, files, outcome, logged});
  };
  // For faults that only a zip can have. All of them keep the main dialog from being made, so the
  // outcome is fixed.
  auto zipped = [&table](const char* what, std::vector<PackageFile> files, const char* logged,
                         std::string (*cut)(const std::string&) = nullptr) {
    table.push_back({what, true, files, Outcome::kEnds, logged, cut});
  };
  both("a good package", {{"xml/resource.xml", kGoodIndex}, {"xml/dlg_main.xml", kGoodDialog}},
       Outcome::kOpens, "------------------End---");
  // Without a readable index no cfg entry takes effect, so there is no log to look into and only
  // stderr tells of the failure.
  both("no index", {{"xml/dlg_main.xml", kGoodDialog}}, Outcome::kEnds, nullptr);
  both("a malformed index", {{"xml/resource.xml", "<root><res type=\"cfg\" name="}}, Outcome::kEnds,
       nullptr);
  both("an index without the main dialog",
       {{"xml/resource.xml", Index("", false)}, {"xml/dlg_main.xml", kGoodDialog}}, Outcome::kEnds,
       "no dialog is named dlg_main");
  both("no main dialog file", {{"xml/resource.xml", kGoodIndex}}, Outcome::kEnds,
       "cannot be read; its window is not made");
  both("a malformed main dialog",
       {{"xml/resource.xml", kGoodIndex}, {"xml/dlg_main.xml", "<dlg width=\"300\" <body"}},
       Outcome::kEnds, "cannot be read; its window is not made");
  // A file that is there but has no bytes must be reported just like a missing or malformed one.
  both("an empty main dialog", {{"xml/resource.xml", kGoodIndex}, {"xml/dlg_main.xml", ""}},
       Outcome::kEnds, "cannot be read; its window is not made");
  both("a main dialog of another root",
       {{"xml/resource.xml", kGoodIndex},
        {"xml/dlg_main.xml", "<popup width=\"300\" height=\"200\"/>"}},
       Outcome::kEnds, "has no <dlg> element");
  zipped("a cut package", {{"xml/resource.xml", kGoodIndex}, {"xml/dlg_main.xml", kGoodDialog}},
         nullptr, &CutInHalf);
  // Only the dialog is damaged here and in the next two rows. The index stays readable, so the log
  // is set up and can name the failed unzipping.
  zipped("a main dialog with a bad CRC",
         {{"xml/resource.xml", kGoodIndex}, {"xml/dlg_main.xml", kGoodDialog, Damage::kBadCrc}},
         "could not unzip file");
  zipped("an encrypted main dialog",
         {{"xml/resource.xml", kGoodIndex}, {"xml/dlg_main.xml", kGoodDialog, Damage::kEncrypted}},
         "could not unzip file");
  zipped(
      "a main dialog whose header lies outside the package",
      {{"xml/resource.xml", kGoodIndex}, {"xml/dlg_main.xml", kGoodDialog, Damage::kHeaderOutside}},
      "could not unzip file");
  // The index names its own file as a further index. The program must notice this, log it and
  // still open the dialog.
  both("an index that includes itself",
       {{"xml/resource.xml", Index("<res type=\"res\" file=\"xml\\resource.xml\"/>")},
        {"xml/dlg_main.xml", kGoodDialog}},
       Outcome::kOpens, "the index includes itself");
  // The size is refused in the log, yet a window must open, and the test asks that it be wider and
  // higher than 0.
  both("a main dialog of width 0",
       {{"xml/resource.xml", kGoodIndex},
        {"xml/dlg_main.xml", MainDialog("width=\"0\" height=\"200\"")}},
       Outcome::kOpens, "has width 0, which cannot be shown");
  both("a main dialog of height -5",
       {{"xml/resource.xml", kGoodIndex},
        {"xml/dlg_main.xml", MainDialog("width=\"300\" height=\"-5\"")}},
       Outcome::kOpens, "has height -5, which cannot be shown");
  return table;
}

}  // namespace

// Launches the whole table before watching any of it, and checks the results only after RunAll has
// seen each process end or terminated it.
TEST(TavrinSurfProgram, BrokenPackagesEndCleanlyOrOpenAWindowThatCloses) {
  const std::vector<BrokenPackage> table = Table();
  std::vector<ProgramStart> starts(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    starts[i].package = &table[i];
    starts[i].folder = std::make_unique<TempFolder>();
    LayOut(table[i], *starts[i].folder);
    ASSERT_TRUE(Launch(starts[i])) << table[i].what;
  }
  RunAll(starts);
  for (const ProgramStart& start : starts) {
    const BrokenPackage& package = *start.package;
    SCOPED_TRACE(std::string(package.what) + (package.zipped ? " (zip)" : " (folder)"));
    const std::string errors = start.folder->Read(L"stderr.txt");
    const std::string log = start.folder->Read(L"TavrinSurf.log");
    EXPECT_TRUE(start.ended) << "still running when the table's time was over; window seen: "
                             << start.windowSeen << "\n"
                             << errors << "\n"
                             << log;
    // A terminated program has no exit code or finished log worth checking, and its failure is
    // already recorded above.
    if (!start.ended) continue;
    // Holds for both outcomes: a program that cannot make its main dialog also exits with 0, so
    // only stderr and the missing window tell the two apart.
    EXPECT_EQ(0u, start.exitCode);
    if (package.outcome == Outcome::kEnds) {
      EXPECT_FALSE(start.windowSeen) << "a window showed";
      EXPECT_NE(std::string::npos, errors.find(kMissingDialogLine)) << errors;
    } else {
      ASSERT_TRUE(start.windowSeen) << errors;
      EXPECT_GT(start.windowSize.cx, 0);
      EXPECT_GT(start.windowSize.cy, 0);
      EXPECT_EQ(std::string::npos, errors.find(kMissingDialogLine)) << errors;
      // Expected of each package that opens a window, besides the row's own line, so the log must
      // reach its end after the window is closed.
      EXPECT_NE(std::string::npos, log.find("------------------End---")) << log;
    }
    if (package.logged) {
      EXPECT_NE(std::string::npos, log.find(package.logged)) << log;
    }
  }
}
