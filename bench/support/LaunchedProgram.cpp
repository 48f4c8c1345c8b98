/*
 * Starts a program from the folder TavSystem reports, polls the top-level windows until one of
 * that process has nothing left to paint, and ends the process by WM_CLOSE or, in the destructor,
 * by force.
 */
#include "bench/support/LaunchedProgram.h"

#include "bench/support/Stopwatch.h"
#include "core/TavSystem.h"

namespace {

const DWORD kCloseWaitMs = 10000;

struct Search {
  DWORD processId;
  HWND painted;
};

BOOL CALLBACK FindPainted(HWND hWnd, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(hWnd, &owner);
  // TRUE goes on to the next window and FALSE ends the enumeration, so the first match is the one
  // kept.
  if (owner != search->processId || !IsWindowVisible(hWnd)) return TRUE;
  if (GetUpdateRect(hWnd, nullptr, FALSE)) return TRUE;
  search->painted = hWnd;
  return FALSE;
}

}  // namespace

LaunchedProgram::LaunchedProgram(const std::wstring& program) {
  const std::wstring folder = TavSystem::GetExePath().GetString();
  // The quotes keep a path with spaces in one piece, and CreateProcessW needs a command line
  // buffer it may write to.
  std::wstring commandLine = L"\"" + folder + program + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  m_started = CreateProcessW((folder + program).c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                             0, nullptr, folder.c_str(), &startup, &m_process) != FALSE;
}

LaunchedProgram::~LaunchedProgram() {
  if (!m_started) return;
  if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(m_process.hProcess, 1);
    // TerminateProcess only starts the ending, so the wait lets the process go before its handles
    // are closed.
    WaitForSingleObject(m_process.hProcess, kCloseWaitMs);
  }
  CloseHandle(m_process.hThread);
  CloseHandle(m_process.hProcess);
}

HWND LaunchedProgram::WaitForPaintedWindow(double timeoutSeconds) const {
  if (!m_started) return nullptr;
  Stopwatch watch;
  Search search = {m_process.dwProcessId, nullptr};
  while (!search.painted && watch.Seconds() < timeoutSeconds) {
    EnumWindows(&FindPainted, reinterpret_cast<LPARAM>(&search));
    if (!search.painted) Sleep(1);
  }
  return search.painted;
}

BOOL LaunchedProgram::Close(HWND hWnd) const {
  PostMessageW(hWnd, WM_CLOSE, 0, 0);
  return WaitForSingleObject(m_process.hProcess, kCloseWaitMs) == WAIT_OBJECT_0;
}
