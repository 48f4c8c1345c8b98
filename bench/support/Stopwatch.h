#pragma once
#include <windows.h>

// Wall-clock time from the performance counter: under Wine much of the framework's work happens
// in the Wine server, which a CPU-time clock of this process would not see.
class Stopwatch {
 public:
  Stopwatch();

  void Restart();
  double Seconds() const;

 private:
  static LONGLONG Frequency();

  LARGE_INTEGER m_start = {};
};
