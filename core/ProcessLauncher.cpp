#include "core/ProcessLauncher.h"

#include <shellapi.h>

#include <utility>

namespace {
ProcessLauncher::Seam& CurrentSeam() {
  static ProcessLauncher::Seam seam;  // UI thread only
  return seam;
}

// Owns a process handle until the launch is over.
class ProcessHandle {
 public:
  explicit ProcessHandle(HANDLE handle) : m_handle(handle) {}
  ~ProcessHandle() {
    if (m_handle) CloseHandle(m_handle);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  void Wait() const {
    if (m_handle) WaitForSingleObject(m_handle, INFINITE);
  }

 private:
  HANDLE m_handle;
};
}  // namespace

BOOL ProcessLauncher::Launch(const LaunchRequest& request) {
  if (request.target.IsEmpty()) return FALSE;
  if (CurrentSeam()) return CurrentSeam()(request);
  return request.kind == LaunchRequest::Kind::kOpenDocument ? OpenDocument(request.target)
                                                            : RunProgram(request);
}

void ProcessLauncher::SetSeam(Seam seam) {
  CurrentSeam() = std::move(seam);
}

BOOL ProcessLauncher::OpenDocument(const CString& document) {
  HINSTANCE result = ShellExecuteW(nullptr, L"open", document, nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

BOOL ProcessLauncher::RunProgram(const LaunchRequest& request) {
  HANDLE process = nullptr;
  if (request.asAdministrator) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = request.target;
    info.lpParameters = request.parameters;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return FALSE;
    process = info.hProcess;
  } else {
    // The program's own quoted name comes first on its command line, so its first parameter
    // is not taken as its name.
    CString commandLine = L"\"" + request.target + L"\"";
    if (!request.parameters.IsEmpty()) commandLine += L" " + request.parameters;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION created = {};
    if (!CreateProcessW(request.target, commandLine.GetBuffer(commandLine.GetLength()), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, &startup, &created)) {
      return FALSE;
    }
    CloseHandle(created.hThread);
    process = created.hProcess;
  }
  ProcessHandle owner(process);
  if (request.wait) owner.Wait();
  return TRUE;
}
