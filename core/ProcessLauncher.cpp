/*
 * Starts documents through the shell, and programs through CreateProcessW or, when elevation is
 * asked for, ShellExecuteExW. Launch hands the request to the installed seam if there is one, else
 * picks the route by its kind; RunProgram goes through TavSystem::ExecuteProcess, which comes back
 * to Execute here. Execute first has ResolveProgram turn the name into a path and starts nothing
 * when that comes back empty.
 */
#include "core/ProcessLauncher.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <utility>

#include "core/OwnedHandle.h"
#include "core/TavSystem.h"

namespace {
ProcessLauncher::Seam& CurrentSeam() {
  static ProcessLauncher::Seam seam;  // UI thread only
  return seam;
}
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
  // ShellExecuteW's result is no real handle: a value above 32 means success, and 32 or less is an
  // error code.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

BOOL ProcessLauncher::RunProgram(const LaunchRequest& request) {
  return TavSystem::ExecuteProcess(request.target, request.parameters, request.asAdministrator,
                                   request.wait);
}

CString ProcessLauncher::ResolveProgram(const CString& file) {
  if (file.IsEmpty()) return CString();
  // A drive and its root, or a share: absolute. A root without a drive is the current drive's.
  const BOOL rootedWithoutDrive =
      (file[0] == L'\\' || file[0] == L'/') && !(file.GetLength() > 1 && file[1] == file[0]);
  // "\tools\a.exe" has a root but no drive, so it would depend on the current drive and is not
  // taken as absolute. "\\server\share\a.exe" begins with two equal separators and is returned as
  // it is.
  if (!PathIsRelativeW(file) && !rootedWithoutDrive) return file;
  if (file.Find(L"..") >= 0 || rootedWithoutDrive || file[0] == L'\\' || file[0] == L'/') {
    TavSystem::LogEvent(4, L"Program %s refused: a relative name must stay below its folder",
                        file);
    return CString();
  }
  wchar_t system[MAX_PATH] = {};
  // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
  // more means that no path was written.
  const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
  const CString folders[] = {
      TavSystem::GetExePath(),
      systemLength > 0 && systemLength < MAX_PATH ? CString(system) + L"\\" : CString()};
  for (const CString& folder : folders) {
    // With an empty folder the path would be the bare name again, which the current directory
    // could resolve.
    if (folder.IsEmpty()) continue;
    const CString path = folder + file;
    if (PathFileExistsW(path)) return path;
  }
  TavSystem::LogEvent(4, L"Program %s not found in the program's or the system's folder", file);
  return CString();
}

BOOL ProcessLauncher::Execute(const CString& file, const CString& parameters,
                              BOOL asAdministrator, BOOL wait) {
  // Never a name the current directory would resolve: another program of that name there
  // must not be the one started.
  const CString path = ResolveProgram(file);
  if (path.IsEmpty()) return FALSE;
  HANDLE process = nullptr;
  if (asAdministrator) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = path;
    info.lpParameters = parameters.IsEmpty() ? nullptr : parameters.GetString();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return FALSE;
    process = info.hProcess;  // may be null even on success
  } else {
    // The program's own quoted name comes first on its command line, so its first parameter
    // is not taken as its name.
    CString commandLine = L"\"" + path + L"\"";
    // For C:\a\b.exe and the parameters -x the command line is "C:\a\b.exe" -x.
    if (!parameters.IsEmpty()) commandLine += L" " + parameters;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION created = {};
    // CreateProcessW may write into the command line it is given, so it gets the string's own
    // writable buffer and not a constant.
    const BOOL started =
        CreateProcessW(path, commandLine.GetBuffer(commandLine.GetLength()), nullptr, nullptr,
                       FALSE, 0, nullptr, nullptr, &startup, &created);
    commandLine.ReleaseBuffer();
    if (!started) {
      TavSystem::LogEvent(4, L"Program %s could not be started, error %u", path,
                          static_cast<unsigned>(GetLastError()));
      return FALSE;
    }
    // A new process comes with two handles to close. The thread's is not needed and goes at once;
    // the process's passes to the OwnedHandle below.
    CloseHandle(created.hThread);
    process = created.hProcess;
  }
  const OwnedHandle owner(process);
  // The wait blocks the calling thread without a time limit until the program ends. Without a
  // process handle there is nothing to wait on, and the start still counts as a success.
  if (wait && owner.IsOpen()) WaitForSingleObject(owner.get(), INFINITE);
  return TRUE;
}
