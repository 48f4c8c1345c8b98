#pragma once
#include <windows.h>

#include <string>

// A program of the benchmarks' folder started for a measurement, with its handles closed with
// the object; the process is ended first when it is still running.
class LaunchedProgram {
 public:
  explicit LaunchedProgram(const std::wstring& program);
  ~LaunchedProgram();
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;

  bool IsStarted() const { return m_started; }
  DWORD GetId() const { return m_process.dwProcessId; }
  // The first window of the process that is visible with an empty update region (its first
  // WM_PAINT has been handled), waiting up to the given time; null when none came.
  HWND WaitForPaintedWindow(double timeoutSeconds) const;
  // Asks the window to close and waits for the process to end; FALSE when it did not.
  BOOL Close(HWND hWnd) const;

 private:
  PROCESS_INFORMATION m_process = {};
  bool m_started = false;
};
