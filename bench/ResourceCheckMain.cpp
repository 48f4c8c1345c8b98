// The resource check: one dialog of the benchmarks' package (eight buttons with their strip
// images, the browser's button size) opened, painted and closed, 500 times by default (the
// first argument overrides it). With "tabs" first, a round is a tab switch instead: in one open
// dialog a tab is added from the tab-page file, shown and painted, then closed again, 100 times
// by default. With "browser" first, a round is the browser's tab cycle on both kinds of page:
// in one main dialog with the browser's own handler, 50 tabs (the second argument overrides
// it) opened through its new-tab path on the wke engine, loaded, painted and closed through
// its tab-close path, then the same on the system browser; 20 rounds by default. After the
// 10th and after the last round it prints the process's GDI and USER objects, window handles
// and private memory. Under Wine GetGuiResources gives 0, so before each report a marker line
// goes to the error stream, followed by one brush made and deleted: the live GDI handle count
// is on that brush's line of Wine's GDI trace (WINEDEBUG=trace+gdi, "allocated ... N/65536"),
// N counting the brush itself. scripts/resource-check.sh reads it.
#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/CTavHandlerMain.h"
#include "app/RegistryHelper.h"
#include "app/WkeViewFactory.h"
#include "bench/support/BenchDialog.h"
#include "bench/support/BenchSystem.h"
#include "bench/support/MessagePump.h"
#include "bench/support/ScratchRegistryKey.h"
#include "controls/base/CTavPanel.h"
#include "controls/base/CTavTabCtrl.h"
#include "controls/base/TabItemInfo.h"
#include "controls/hosted/CTavWebBrowserCtrl.h"
#include "controls/hosted/CTavWkeView.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

namespace {

const int kDefaultRounds = 500;
const int kDefaultTabRounds = 100;
const int kDefaultBrowserRounds = 20;
const int kDefaultBrowserTabs = 50;
const int kFirstReport = 10;
const DWORD kLoadMs = 10000;
// A page beside the program: both kinds of page load it without a network.
const wchar_t kBrowserPage[] = L"file://resource-page.htm";
const wchar_t kEngines[][4] = {L"wke", L"ie"};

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

// Whether the tab's page has loaded: the wke view's engine is done, the system browser is no
// longer busy. A page without a browser has nothing to wait for.
bool PageLoaded(const TabItemInfo* item) {
  if (!item || !item->page) return true;
  for (CControlBase* child : item->page->GetControls()) {
    if (auto* view = dynamic_cast<CTavWkeView*>(child)) {
      return !view->GetView() || !view->GetView()->isLoading();
    }
    if (auto* web = dynamic_cast<CTavWebBrowserCtrl*>(child)) {
      BOOL busy = FALSE;
      return FAILED(web->IsBusy(busy)) || !busy;
    }
  }
  return true;
}

bool WaitLoaded(CTavTabCtrl& tabs) {
  const DWORD start = GetTickCount();
  for (int index = 0; index < tabs.GetItemCount(); ++index) {
    while (!PageLoaded(tabs.GetItemInfo(index))) {
      if (GetTickCount() - start > kLoadMs) {
        std::fprintf(stderr, "resource-check: tab %d has not loaded its page\n", index);
        return false;
      }
      MessagePump::Drain();
      Sleep(1);
    }
  }
  return true;
}

// Tabs opened through the handler as its new-tab button opens them, loaded and painted, then
// closed one after another through its tab-close path, as a click on each close button does.
bool CycleTabs(BenchDialog& dialog, CTavHandlerMain& handler, CTavTabCtrl& tabs, int count) {
  for (int n = 0; n < count; ++n) handler.OpenNewTab(CString(), kBrowserPage);
  if (tabs.GetItemCount() != count) {
    std::fprintf(stderr, "resource-check: %d tabs opened, not %d\n", tabs.GetItemCount(), count);
    return false;
  }
  if (!WaitLoaded(tabs)) return false;
  MessagePump::Drain();
  dialog.Paint();
  while (tabs.GetItemCount() > 0) {
    handler.OnTavMessage(tabs.GetID(), L"tabctrl.main", 6, 0, 0);
  }
  MessagePump::Drain();
  dialog.Paint();
  return true;
}

// One round: the tab cycle on the wke engine, then on the system browser.
bool CycleBothEngines(BenchDialog& dialog, CTavHandlerMain& handler, CTavTabCtrl& tabs,
                      HKEY settings, int count) {
  for (LPCWSTR engine : kEngines) {
    RegistryHelper registry(settings);
    if (!registry.SetStringValue(settings, CTavHandlerMain::kNavixKey, L"WebType", engine)) {
      std::fprintf(stderr, "resource-check: the engine choice cannot be stored\n");
      return false;
    }
    if (!CycleTabs(dialog, handler, tabs, count)) return false;
  }
  return true;
}

int RunRounds(int rounds, const std::function<bool()>& round) {
  for (int done = 1; done <= rounds; ++done) {
    if (!round()) return 1;
    if (done == kFirstReport || done == rounds) Report(done);
  }
  return 0;
}

// The browser's main dialog with the browser's handler (owned by the system once
// registered), its settings under a key of the check's own.
int RunBrowserRounds(int rounds, int count) {
  ScratchRegistryKey settings(L"TavrinSurfResourceCheck");
  TavSystem::Instance()->RegisterControlFactory(CreateWkeViewFactory().release());
  BenchDialog dialog(L"bench_browser");
  CControlBase* found = dialog.IsOpen() ? dialog.Get()->FindControl(L"tabctrl.main") : nullptr;
  auto* tabs = dynamic_cast<CTavTabCtrl*>(found);
  if (!settings.Get() || !tabs) {
    std::fprintf(stderr, "resource-check: the browser dialog or its settings could not be made\n");
    return 1;
  }
  auto* handler = new CTavHandlerMain(settings.Get());
  handler->SetDialog(dialog.Get());
  if (!TavSystem::RegisterHandler(dialog.Get(), handler, L"", FALSE)) {
    delete handler;
    std::fprintf(stderr, "resource-check: the browser's handler could not be registered\n");
    return 1;
  }
  return RunRounds(
      rounds, [&] { return CycleBothEngines(dialog, *handler, *tabs, settings.Get(), count); });
}

enum class Mode { kDialogs, kTabs, kBrowser };

Mode ModeOf(int argc, char** argv) {
  if (argc < 2) return Mode::kDialogs;
  if (std::strcmp(argv[1], "tabs") == 0) return Mode::kTabs;
  if (std::strcmp(argv[1], "browser") == 0) return Mode::kBrowser;
  return Mode::kDialogs;
}

int DefaultRounds(Mode mode) {
  if (mode == Mode::kTabs) return kDefaultTabRounds;
  if (mode == Mode::kBrowser) return kDefaultBrowserRounds;
  return kDefaultRounds;
}

}  // namespace

int main(int argc, char** argv) {
  const Mode mode = ModeOf(argc, argv);
  const int argument = mode == Mode::kDialogs ? 1 : 2;
  const int rounds = argc > argument ? std::atoi(argv[argument]) : DefaultRounds(mode);
  const int tabCount = argc > argument + 1 ? std::atoi(argv[argument + 1]) : kDefaultBrowserTabs;
  if (rounds < kFirstReport || tabCount < 1) {
    std::fprintf(stderr, "resource-check: at least %d rounds and one tab are needed\n",
                 kFirstReport);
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
    if (result == 0 && mode == Mode::kDialogs) {
      const CString name = system.SmallDialogName();
      result = RunRounds(rounds, [&] { return OpenAndClose(name); });
    } else if (result == 0 && mode == Mode::kTabs) {
      BenchDialog dialog(L"bench_tabs");
      auto* tabs = dynamic_cast<CTavTabCtrl*>(dialog.IsOpen() ? dialog.Get()->FindControl(L"tabs")
                                                              : nullptr);
      if (!tabs) {
        std::fprintf(stderr, "resource-check: the tab dialog could not be made\n");
        result = 1;
      } else {
        result = RunRounds(rounds, [&] { return SwitchTab(dialog, *tabs); });
      }
    } else if (result == 0) {
      result = RunBrowserRounds(rounds, tabCount);
    }
  }
  OleUninitialize();
  return result;
}
