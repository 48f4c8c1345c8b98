#pragma once
#include <windows.h>

#include <cstddef>

// What a later start leaves in shared memory for the running instance. The layout is a format
// shared between processes: little-endian, UTF-16 strings ending in a zero, the rest zero.
struct InstanceMessageInfo {
  static constexpr int kNameUnits = 128;
  static constexpr int kControlNameUnits = 64;
  static constexpr int kCommandLineUnits = 10240;

  wchar_t appName[kNameUnits];
  DWORD controlId;
  wchar_t controlName[kControlNameUnits];
  DWORD message;
  DWORD wParam;
  DWORD lParam;
  wchar_t commandLine[kCommandLineUnits];
  DWORD reserved;
};

static_assert(sizeof(wchar_t) == 2, "the record holds UTF-16 units");
static_assert(sizeof(InstanceMessageInfo) == 20884, "the shared record's size");
static_assert(offsetof(InstanceMessageInfo, controlId) == 256, "record layout");
static_assert(offsetof(InstanceMessageInfo, controlName) == 260, "record layout");
static_assert(offsetof(InstanceMessageInfo, message) == 388, "record layout");
static_assert(offsetof(InstanceMessageInfo, wParam) == 392, "record layout");
static_assert(offsetof(InstanceMessageInfo, lParam) == 396, "record layout");
static_assert(offsetof(InstanceMessageInfo, commandLine) == 400, "record layout");
static_assert(offsetof(InstanceMessageInfo, reserved) == 20880, "record layout");
