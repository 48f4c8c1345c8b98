#pragma once
#include <windows.h>

#include <string>

// A registry key of one test's own under the current user's "Software\TavrinSurfTests", made
// empty and deleted with everything below it at the end, so that tests of settings never read
// or write the program's real ones.
class TestRegistryKey {
 public:
  TestRegistryKey();
  ~TestRegistryKey();
  TestRegistryKey(const TestRegistryKey&) = delete;
  TestRegistryKey& operator=(const TestRegistryKey&) = delete;

  // Open with every right; null when it could not be made.
  HKEY Get() const { return m_key; }
  // The path below HKEY_CURRENT_USER.
  const std::wstring& Path() const { return m_path; }
  // Raw values, as another program or an older version may have left them.
  bool SetRaw(LPCWSTR subkey, LPCWSTR name, DWORD type, const void* data, DWORD size) const;
  bool SetString(LPCWSTR subkey, LPCWSTR name, const std::wstring& text) const;
  bool SetDword(LPCWSTR subkey, LPCWSTR name, DWORD value) const;
  bool Exists(LPCWSTR subkey) const;
  // The stored type and bytes; false when the value is missing.
  bool Read(LPCWSTR subkey, LPCWSTR name, DWORD& type, std::wstring& text, DWORD& number) const;

 private:
  std::wstring m_path;
  HKEY m_key = nullptr;
};
