// Start-up: from the start of a process to the first paint of its window, for the browser
// (TavrinSurf.exe) against a bare program that starts GDI+ and paints one window
// (startup_floor.exe). A window counts as painted once it is visible and its update region is
// empty: its first WM_PAINT has been handled.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/BenchTable.h"
#include "bench/support/Stopwatch.h"
#include "core/TavSystem.h"

namespace {

const char* const kName = "Startup";
const int kIterations = 5;
const double kTimeoutSeconds = 30;
const DWORD kCloseWaitMs = 10000;

// The handles of a started process, closed with the object; the process is ended first when it
// is still running.
class Launched {
 public:
  explicit Launched(const std::wstring& program) {
    const std::wstring folder = TavSystem::GetExePath().GetString();
    std::wstring commandLine = L"\"" + folder + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    m_started = CreateProcessW((folder + program).c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                               0, nullptr, folder.c_str(), &startup, &m_process) != FALSE;
  }
  ~Launched() {
    if (!m_started) return;
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(m_process.hProcess, 1);
      WaitForSingleObject(m_process.hProcess, kCloseWaitMs);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
  }
  Launched(const Launched&) = delete;
  Launched& operator=(const Launched&) = delete;

  bool IsStarted() const { return m_started; }
  DWORD GetId() const { return m_process.dwProcessId; }
  // Asks the window to close and waits for the process to end; FALSE when it did not.
  BOOL Close(HWND hWnd) const {
    PostMessageW(hWnd, WM_CLOSE, 0, 0);
    return WaitForSingleObject(m_process.hProcess, kCloseWaitMs) == WAIT_OBJECT_0;
  }

 private:
  PROCESS_INFORMATION m_process = {};
  bool m_started = false;
};

struct Search {
  DWORD processId;
  HWND painted;
};

BOOL CALLBACK FindPainted(HWND hWnd, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(hWnd, &owner);
  if (owner != search->processId || !IsWindowVisible(hWnd)) return TRUE;
  if (GetUpdateRect(hWnd, nullptr, FALSE)) return TRUE;
  search->painted = hWnd;
  return FALSE;
}

// Seconds from the start of the program to its first painted window; 0 (and the error set)
// when it could not be measured.
double StartUntilPainted(const wchar_t* program, std::string& error) {
  Stopwatch watch;
  Launched process(program);
  if (!process.IsStarted()) {
    error = "the program could not be started";
    return 0;
  }
  Search search = {process.GetId(), nullptr};
  while (!search.painted && watch.Seconds() < kTimeoutSeconds) {
    EnumWindows(&FindPainted, reinterpret_cast<LPARAM>(&search));
    if (!search.painted) Sleep(1);
  }
  const double seconds = watch.Seconds();
  if (!search.painted) {
    error = "no window was painted within 30 s";
    return 0;
  }
  if (!process.Close(search.painted)) {
    error = "the program did not end when its window was closed";
    return 0;
  }
  return seconds;
}

// The two programs alternate, so that both meet the same state of the Wine server.
void Startup(benchmark::State& state) {
  state.SetLabel("first paint");
  double floor = 0;
  std::string error;
  for (auto _ : state) {
    const double framework = StartUntilPainted(L"TavrinSurf.exe", error);
    if (framework <= 0) return state.SkipWithError(("TavrinSurf.exe: " + error).c_str());
    state.SetIterationTime(framework);
    const double bare = StartUntilPainted(L"startup_floor.exe", error);
    if (bare <= 0) return state.SkipWithError(("startup_floor.exe: " + error).c_str());
    floor += bare;
  }
  state.counters["floor"] = BenchTable::Side(floor);
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark(kName, &Startup)
      ->Iterations(kIterations)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  BenchTable::AddNote(kName,
                      "from CreateProcess to a visible window with an empty update region; "
                      "framework: TavrinSurf.exe, floor: startup_floor.exe (GDI+ started, one "
                      "window painted)");
  return true;
}();

}  // namespace
