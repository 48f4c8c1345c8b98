#pragma once
#include <windows.h>

// An unzipped package entry held in memory. The buffer is owned by the system's file cache.
struct MemFileInfo {
  BYTE* buffer = nullptr;
  DWORD size = 0;
};
