#pragma once
#include <windows.h>

#include <string>

// The CPU time another process has used so far, read from outside it: the sum of the kernel
// and user times of its threads, from the system's process list. (Under Wine GetProcessTimes
// answers with the caller's own times for any process; the thread times of the process list
// are the process's own.)
class ProcessCpuTime {
 public:
  // Seconds of CPU time of the process's live threads; FALSE (and the error set) when the list
  // cannot be read or the process is not in it.
  static BOOL Read(DWORD processId, double& seconds, std::string& error);
};
