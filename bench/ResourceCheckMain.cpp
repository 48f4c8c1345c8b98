// The resource check: one dialog of the benchmarks' package (eight buttons with their strip
// images, the browser's button size) opened, painted and closed again, 500 times by default (the
// first argument overrides it). After the 10th and after the last round it prints the process's GDI
// and USER objects, window handles and private memory. Under Wine GetGuiResources gives 0, so
// before each report a marker line goes to the error stream, followed by one brush made and
// deleted: the live GDI handle count is on that brush's line of Wine's GDI trace
// (WINEDEBUG=trace+gdi, "allocated ... N/65536"), N counting the brush itself.
// scripts/resource-check.sh reads it.
#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>

#include "bench/support/BenchDialog.h"
#include "bench/support/BenchSystem.h"
#include "bench/support/MessagePump.h"

namespace {

const int kDefaultRounds = 500;
const int kFirstReport = 10;

BOOL CALLBACK CountWindow(HWND hWnd, LPARAM lParam) {
  auto* count = reinterpret_cast<int*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(hWnd, &owner);
  if (owner != GetCurrentProcessId()) return TRUE;
  ++*count;
  EnumChildWindows(hWnd, &CountWindow, lParam);
  return TRUE;
}

int CountOwnWindows() {
  int count = 0;
  EnumWindows(&CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

SIZE_T PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof(counters))) {
    return 0;
  }
  // Wine leaves PrivateUsage out and fills PagefileUsage, which Windows defines as the same
  // commit charge.
  return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

void Report(int round) {
  std::fprintf(stderr, "resource-check: marker round %d\n", round);
  std::fflush(stderr);
  HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
  if (probe) DeleteObject(probe);
  std::printf("round %d: gdi %lu user %lu windows %d private %lu KB\n", round,
              GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
              GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), CountOwnWindows(),
              static_cast<unsigned long>(PrivateBytes() / 1024));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
  if (rounds < kFirstReport) {
    std::fprintf(stderr, "resource-check: at least %d rounds are needed\n", kFirstReport);
    return 2;
  }
  OleInitialize(nullptr);
  SetCursorPos(0, 0);  // off the dialogs: the real pointer's moves would reach them
  int result = 0;
  {
    BenchSystem system;
    if (!system.IsReady()) {
      std::fprintf(stderr, "resource-check: bench.ui is missing beside the program\n");
      result = 1;
    }
    const CString name = system.SmallDialogName();
    for (int round = 1; result == 0 && round <= rounds; ++round) {
      {
        BenchDialog dialog(name);
        if (!dialog.IsOpen()) {
          std::fprintf(stderr, "resource-check: the dialog could not be made\n");
          result = 1;
          break;
        }
        MessagePump::Drain();
        dialog.Paint();
      }
      MessagePump::Drain();
      if (round == kFirstReport || round == rounds) Report(round);
    }
  }
  OleUninitialize();
  return result;
}
