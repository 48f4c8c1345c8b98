// The resource check: one dialog of the benchmarks' package (eight buttons with their strip
// images, the browser's button size) opened, painted and closed again, 500 times by default (the
// first argument overrides it). With "tabs" first, a round is a tab switch instead: in one open
// dialog a tab is added from the tab-page file, shown and painted, then closed again, 100 times
// by default. After the 10th and after the last round it prints the process's GDI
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
#include <cstring>
#include <functional>

#include "bench/support/BenchDialog.h"
#include "bench/support/BenchSystem.h"
#include "bench/support/MessagePump.h"
#include "controls/base/CTavTabCtrl.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

namespace {

const int kDefaultRounds = 500;
const int kDefaultTabRounds = 100;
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

// One round: a dialog opened, painted and closed.
bool OpenAndClose(const CString& name) {
  {
    BenchDialog dialog(name);
    if (!dialog.IsOpen()) {
      std::fprintf(stderr, "resource-check: the dialog could not be made\n");
      return false;
    }
    MessagePump::Drain();
    dialog.Paint();
  }
  MessagePump::Drain();
  return true;
}

// One round: a tab added from the tab-page file, shown and painted, then the first tab shown
// again and the new one closed (a tab's name must be free for the file to add it again).
bool SwitchTab(BenchDialog& dialog, CTavTabCtrl& tabs) {
  tabs.LoadTabXml(L"bench_tab_page");
  tabs.SetSelectItem(tabs.GetItemCount() - 1);
  MessagePump::Drain();
  dialog.Paint();
  tabs.SetSelectItem(0);
  tabs.DeleteItem(tabs.GetItemCount() - 1);
  MessagePump::Drain();
  dialog.Paint();
  if (tabs.GetItemCount() == 1) return true;
  std::fprintf(stderr, "resource-check: %d tabs after a switch, not 1\n", tabs.GetItemCount());
  return false;
}

int RunRounds(int rounds, const std::function<bool()>& round) {
  for (int done = 1; done <= rounds; ++done) {
    if (!round()) return 1;
    if (done == kFirstReport || done == rounds) Report(done);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool tabMode = argc > 1 && std::strcmp(argv[1], "tabs") == 0;
  const int argument = tabMode ? 2 : 1;
  const int rounds =
      argc > argument ? std::atoi(argv[argument]) : (tabMode ? kDefaultTabRounds : kDefaultRounds);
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
    if (result == 0 && !tabMode) {
      const CString name = system.SmallDialogName();
      result = RunRounds(rounds, [&] { return OpenAndClose(name); });
    } else if (result == 0) {
      BenchDialog dialog(L"bench_tabs");
      auto* tabs = dynamic_cast<CTavTabCtrl*>(dialog.IsOpen() ? dialog.Get()->FindControl(L"tabs")
                                                              : nullptr);
      if (!tabs) {
        std::fprintf(stderr, "resource-check: the tab dialog could not be made\n");
        result = 1;
      } else {
        result = RunRounds(rounds, [&] { return SwitchTab(dialog, *tabs); });
      }
    }
  }
  OleUninitialize();
  return result;
}
