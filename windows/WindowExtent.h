#pragma once
#include <windows.h>

// The largest width or height a dialog or popup takes from its description: the desktop's
// extent on that axis, within kMaxWindowExtent. A window larger than every screen together
// can never be seen whole, and it holds paint surfaces of its size at 4 bytes a pixel, which a
// hostile size would make gigabytes; mouse messages carry coordinates in 16 signed bits.
constexpr int kMaxWindowExtent = 16384;

inline int MaxWindowExtent(bool horizontal) {
  const int desktop = GetSystemMetrics(horizontal ? SM_CXVIRTUALSCREEN : SM_CYVIRTUALSCREEN);
  return desktop > 0 && desktop < kMaxWindowExtent ? desktop : kMaxWindowExtent;
}
