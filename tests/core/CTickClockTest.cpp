#include "core/CTickClock.h"

#include <gtest/gtest.h>

TEST(CTickClock, TheNextTickKeepsThePhaseOfTheStart) {
  struct Case {
    ULONGLONG origin, period, now, due;
  };
  const ULONGLONG kNever = ~0ULL;
  const Case cases[] = {
      {1000, 30000, 1000, 31000},     // at the start: one period later
      {1000, 30000, 30999, 31000},    // just before the first tick
      {1000, 30000, 31000, 61000},    // a tick that is due now is past: the one after
      {1000, 30000, 100000, 121000},  // after a rest, the next point of the old grid
      {1000, 30000, 500, 31000},      // a clock read before the start
      {1000, 0, 5000, kNever},        // no period, no tick
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.due, CTickClock::NextDue(c.origin, c.period, c.now))
        << c.origin << " + k * " << c.period << " after " << c.now;
  }
}

TEST(CTickClock, TheClockNeverGoesBack) {
  ULONGLONG last = CTickClock::NowUs();
  for (int i = 0; i < 1000; ++i) {
    const ULONGLONG now = CTickClock::NowUs();
    ASSERT_GE(now, last);
    last = now;
  }
  Sleep(50);
  EXPECT_GE(CTickClock::NowUs() - last, 40000u) << "microseconds";
}
