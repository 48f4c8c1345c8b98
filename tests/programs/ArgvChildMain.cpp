#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {
void Append(HANDLE file, const std::wstring& line) {
  const std::wstring text = line + L"\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
            nullptr);
}
}  // namespace

// Writes its arguments, one a line (UTF-16), into the file that TAV_ARGV_REPORT names, then
// lingers a moment and writes "end" last, so a waiting parent sees whether it waited.
int wmain() {
  wchar_t report[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"TAV_ARGV_REPORT", report, MAX_PATH)) return 2;
  HANDLE file = CreateFileW(report, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  Append(file, L"count " + std::to_wstring(count));
  for (int i = 1; i < count && args; ++i) Append(file, args[i]);
  if (args) LocalFree(args);
  FlushFileBuffers(file);
  Sleep(400);
  Append(file, L"end");
  CloseHandle(file);
  return 0;
}
