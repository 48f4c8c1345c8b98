#pragma once
#include <windows.h>

// One parsed item of a position text ("pos", "menupos", "tabbtnpos", "div-pos"): how the
// number is measured and the number itself. The field order and sizes are part of the record.
struct PositionItemInfo {
  enum Kind {
    kPlain = 0,    // from the near edge, or from the far edge with the minus flag
    kCentre = 1,   // written with a leading '|': from the middle of the extent
    kPercent = 2,  // written with a leading '%': a share of the extent, at most the far edge
  };

  int kind = kPlain;
  BOOL minus = FALSE;  // '-' written straight after the kind character
  float value = 0.0f;
};
