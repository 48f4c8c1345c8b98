/*
 * Reads a file into a vector with a single ReadFile call after checking its size against the
 * limit; an empty file succeeds with no bytes, and a short read counts as failure.
 */
#include "core/FileBytes.h"

BOOL ReadFileBytes(LPCWSTR path, std::vector<BYTE>& bytes, DWORD maxSize) {
  bytes.clear();
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  LARGE_INTEGER length = {};
  DWORD read = 0;
  BOOL ok = GetFileSizeEx(file, &length) && length.QuadPart <= maxSize;
  if (ok && length.QuadPart > 0) {
    bytes.resize(static_cast<size_t>(length.QuadPart));
    ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
         read == bytes.size();
  }
  CloseHandle(file);
  if (!ok) bytes.clear();
  return ok;
}
