#pragma once
#include <windows.h>

#include <vector>

// Reads a whole file, denying other writers while it reads. FALSE (and no bytes) when it cannot
// be opened or read, or is larger than maxSize.
BOOL ReadFileBytes(LPCWSTR path, std::vector<BYTE>& bytes, DWORD maxSize = 0x7FFFFFFE);
