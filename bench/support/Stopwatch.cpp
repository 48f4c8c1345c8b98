/*
 * Measures elapsed time as a difference of performance counter ticks, divided by a frequency that
 * is queried once.
 */
#include "bench/support/Stopwatch.h"

Stopwatch::Stopwatch() {
  Restart();
}

void Stopwatch::Restart() {
  QueryPerformanceCounter(&m_start);
}

double Stopwatch::Seconds() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart - m_start.QuadPart) / static_cast<double>(Frequency());
}

LONGLONG Stopwatch::Frequency() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    // The fallback of 1 keeps Seconds from dividing by zero.
    return value.QuadPart > 0 ? value.QuadPart : 1;
  }();
  return frequency;
}
