#pragma once
#include <windows.h>

// The number of live GDI objects of the process, up to a constant, for checks that a repeated
// action leaves no object behind.
class GdiObjectCount {
 public:
  // -1 when the count cannot be taken.
  static int Live();
};
