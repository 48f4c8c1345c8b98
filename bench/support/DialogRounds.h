#pragma once
#include <windows.h>

#include <string>

#include "bench/support/BenchSystem.h"
#include "bench/support/ThreadWindow.h"
#include "platform/mfc/CString.h"

// The benchmarks' dialog of some number of buttons built again and again, as any dialog but
// the program's first is: its XML in the package cache and the strip decoded by one untimed
// build, another window of the thread open as the program's main window is. Each round times
// the build (to the end of the first paint when asked) as the iteration's time under the
// sampling profiler, closes the dialog, then times the floor: the pugixml parse and walk of
// the same XML.
class DialogRounds {
 public:
  // phase: the benchmark's name, to which the profiler's phase adds "/<count>".
  DialogRounds(const char* phase, int count);
  DialogRounds(const DialogRounds&) = delete;
  DialogRounds& operator=(const DialogRounds&) = delete;

  // Null when the rounds can run, else why not.
  const char* Error() const { return m_error; }
  const BenchSystem& System() const { return m_system; }
  // One round; the seconds of the timed part, or a negative number with Error() set.
  double Run(bool paint);
  // Summed over the rounds run: to the end of the initialisation, and the floor.
  double BuildSeconds() const { return m_build; }
  double FloorSeconds() const { return m_floor; }

 private:
  BenchSystem m_system;
  ThreadWindow m_mainWindow;
  const char* m_error = nullptr;
  CString m_name;
  std::string m_phase;
  const BYTE* m_xml = nullptr;  // in the package cache
  DWORD m_xmlSize = 0;
  double m_build = 0;
  double m_floor = 0;
};
