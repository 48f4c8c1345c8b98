#pragma once
#include <windows.h>

#include "platform/mfc/CString.h"

// Describes one attribute an object understands.
struct TavObjectAttributeInfo {
  CString name;
  DWORD value1 = 0;
  DWORD value2 = 0;
  DWORD value3 = 0;
  DWORD value4 = 0;
};
