#pragma once
#include <climits>

// A sum or product of coordinates worked out in 64 bits, brought back into an int at the
// nearest end of its range.
inline int ClampToInt(long long value) {
  if (value < INT_MIN) return INT_MIN;
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
