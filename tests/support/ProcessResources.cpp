#include "tests/support/ProcessResources.h"

#include <psapi.h>

#include <algorithm>
#include <vector>

// The number of live GDI objects of the process, up to a constant.
//
// GetGuiResources answers 0 under Wine, so there the count comes from the handle table: Wine
// puts an object in a slot of a per-process table whose index is the low 16 bits of the
// handle, and a new object takes a freed slot while there is one and only then the next
// never-used slot. Making n probe objects, with n larger than the number of freed slots F, so
// fills every freed slot and n - F fresh ones; with L live objects before the probe, slots
// 0 .. L + F - 1 had been used, so the highest index among the probes is L + n - 1, and
// L = highest - n + 1. The probes are deleted again at once, which leaves at least n freed
// slots, so every probe is made larger than the highest slot ever seen. The count is taken
// twice with different n, which must agree: that shows the table behaves as assumed here.
int LiveGdiObjects() {
  const DWORD reported = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  if (reported != 0) return static_cast<int>(reported);
  static int highestSeen = 0;
  auto countWith = [](int probes) {
    std::vector<HRGN> regions;
    int highest = -1;
    for (int i = 0; i < probes; ++i) {
      HRGN region = ::CreateRectRgn(0, 0, 1, 1);
      if (!region) break;
      regions.push_back(region);
      highest = (std::max)(highest, static_cast<int>(reinterpret_cast<UINT_PTR>(region) & 0xFFFF));
    }
    for (HRGN region : regions) ::DeleteObject(region);
    highestSeen = (std::max)(highestSeen, highest);
    return static_cast<int>(regions.size()) == probes ? highest - probes + 1 : -1;
  };
  const int first = countWith(highestSeen + 1000);
  const int second = countWith(highestSeen + 1000);
  return first == second ? first : -1;
}

// Private memory of the process. Wine reports a PrivateUsage of 0; its PagefileUsage, the
// process's anonymous memory as Wine counts it, stands in for it there.
SIZE_T PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof(counters);
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof(counters))) {
    return 0;
  }
  return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

namespace {

BOOL CALLBACK CountIfOwn(HWND hWnd, LPARAM count) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(hWnd, &process);
  if (process == ::GetCurrentProcessId()) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

}  // namespace

int OwnTopLevelWindows() {
  int count = 0;
  ::EnumWindows(&CountIfOwn, reinterpret_cast<LPARAM>(&count));
  return count;
}
