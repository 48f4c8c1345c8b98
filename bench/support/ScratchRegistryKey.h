#pragma once
#include <windows.h>

// A key of the resource check's own under the current user's "Software", standing in for the
// root of the browser's settings: made empty, and deleted with everything below it at the end,
// so that the check never reads or writes the program's real settings.
class ScratchRegistryKey {
 public:
  explicit ScratchRegistryKey(LPCWSTR name);
  ~ScratchRegistryKey();
  ScratchRegistryKey(const ScratchRegistryKey&) = delete;
  ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;

  // Null when it could not be made.
  HKEY Get() const { return m_key; }

 private:
  wchar_t m_path[MAX_PATH] = {};
  HKEY m_key = nullptr;  // owned
};
