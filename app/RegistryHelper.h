#pragma once
#include <windows.h>

#include "platform/mfc/CString.h"

// Reads and writes single values under a root key (the current user's in the program; a key
// of their own in tests). Reads never create a key and answer the default, with a log line,
// for a missing key or value, a value of another type or a string past kMaxStringLength;
// strings of any length up to that are read whole. Writes create the key when it is missing
// and report whether the value was stored. The key opened last stays open until the next
// operation or the helper's end.
class RegistryHelper {
 public:
  // Longer strings are no setting of this program: they are refused on reading and writing.
  static constexpr DWORD kMaxStringLength = 1024 * 1024;

  explicit RegistryHelper(HKEY root);
  ~RegistryHelper();
  RegistryHelper(const RegistryHelper&) = delete;
  RegistryHelper& operator=(const RegistryHelper&) = delete;

  CString GetStringValue(LPCWSTR subkey, LPCWSTR name, LPCWSTR defaultValue);
  DWORD GetDWORDValue(LPCWSTR subkey, LPCWSTR name, DWORD defaultValue);
  // createRoot: where a missing subkey is created.
  BOOL SetStringValue(HKEY createRoot, LPCWSTR subkey, LPCWSTR name, const CString& text);
  BOOL SetDWORDValue(HKEY createRoot, LPCWSTR subkey, LPCWSTR name, DWORD value);

 private:
  BOOL OpenForReading(LPCWSTR subkey, LPCWSTR name);
  BOOL OpenForWriting(HKEY createRoot, LPCWSTR subkey, LPCWSTR name);
  BOOL WriteValue(LPCWSTR subkey, LPCWSTR name, DWORD type, const BYTE* data, DWORD size);
  void Close();

  HKEY m_root;           // not owned
  HKEY m_key = nullptr;  // owned: the key opened last
};
