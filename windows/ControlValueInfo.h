#pragma once
#include "platform/mfc/CString.h"

// A control attribute queued on a dialog before its window exists, applied at initialisation.
struct ControlValueInfo {
  CString controlName;
  CString attribute;
  CString value;
};
