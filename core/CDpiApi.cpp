#include "core/CDpiApi.h"

namespace {

// user32 is loaded in every process that has windows, so asking for its handle loads nothing.
template <typename Fn>
Fn FindUser32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

void CDpiApi::SetProcessDPIAware() {
  using Fn = BOOL(WINAPI*)();
  if (Fn setAware = FindUser32Function<Fn>("SetProcessDPIAware")) setAware();
}

BOOL CDpiApi::LogicalToPhysicalPoint(HWND hWnd, LPPOINT lpPoint) {
  using Fn = BOOL(WINAPI*)(HWND, LPPOINT);
  Fn convert = FindUser32Function<Fn>("LogicalToPhysicalPoint");
  if (!convert || !lpPoint) return FALSE;
  return convert(hWnd, lpPoint);
}
