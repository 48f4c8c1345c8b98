// Keeps Wine's desktop process alive for a whole test run, so that each test program does not
// pay for starting and stopping Wine's background processes. With "--wait" it only waits until
// the keep-alive window of another instance exists.
#include <windows.h>
#include <cwchar>

namespace {
const wchar_t kClassName[] = L"TavWineKeepalive";

int WaitForOtherInstance() {
  for (int i = 0; i < 400; ++i) {
    if (FindWindowW(kClassName, nullptr)) return 0;
    Sleep(50);
  }
  return 1;
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  if (commandLine && std::wcsstr(commandLine, L"--wait")) return WaitForOtherInstance();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  if (!RegisterClassW(&wc)) return 1;
  // Never shown: it only has to exist. Ends on WM_CLOSE or when the wineserver is stopped.
  HWND window = CreateWindowExW(0, kClassName, L"keepalive", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, instance, nullptr);
  if (!window) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
