/*
 * Reads and writes single string and DWORD registry values, opening the key anew for each
 * operation. A read goes through OpenForReading, then queries the value, and ends in the caller's
 * default on failure. A write goes through OpenForWriting and then WriteValue, which closes the
 * key again. Both openers share m_key and close the previous key first, so one object holds at
 * most one open key and cannot serve two threads at once.
 */
#include "app/RegistryHelper.h"

#include <algorithm>
#include <vector>

#include "core/TavSystem.h"

namespace {

const int kDebug = 1;
const int kError = 4;

const int kShownLength = 100;

CString Text(LPCWSTR text) {
  return CString(text ? text : L"");
}

// Names in log lines, short enough that the line's end is not cut off.
CString Shown(LPCWSTR text) {
  return Text(text).Left(kShownLength);
}

}  // namespace

RegistryHelper::RegistryHelper(HKEY root) : m_root(root) {}

RegistryHelper::~RegistryHelper() {
  Close();
}

void RegistryHelper::Close() {
  // Clearing the handle makes a repeated Close harmless, such as the destructor's after WriteValue
  // has already closed the key.
  if (m_key) RegCloseKey(m_key);
  m_key = nullptr;
}

BOOL RegistryHelper::OpenForReading(LPCWSTR subkey, LPCWSTR name) {
  Close();
  // Reading asks for reading only: a key the user may not change still gives its values.
  const LONG status = RegOpenKeyExW(m_root, subkey, 0, KEY_QUERY_VALUE, &m_key);
  if (status == ERROR_SUCCESS) return TRUE;
  // Null after a failed open, so that the next Close does not pass a stale handle to RegCloseKey.
  m_key = nullptr;
  // A key that was never written is the ordinary first start.
  TavSystem::LogEvent(status == ERROR_FILE_NOT_FOUND ? kDebug : kError,
                      L"RegistryHelper: key \"%s\" for \"%s\" does not open (%ld); the default is "
                      L"used",
                      Shown(subkey), Shown(name), status);
  return FALSE;
}

CString RegistryHelper::GetStringValue(LPCWSTR subkey, LPCWSTR name, LPCWSTR defaultValue) {
  const CString fallback = Text(defaultValue);
  if (!OpenForReading(subkey, name)) return fallback;
  // The value may grow between asking its size and reading it: ask again then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0, size = 0;
    // Without a buffer this call only asks for the type and the size in bytes; the size counts the
    // ending zero if one was stored.
    LONG status = RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) {
      TavSystem::LogEvent(status == ERROR_FILE_NOT_FOUND ? kDebug : kError,
                          L"RegistryHelper: \"%s\\%s\" does not read (%ld); the default is used",
                          Shown(subkey), Shown(name), status);
      return fallback;
    }
    // REG_EXPAND_SZ is accepted but returned as stored: "%TEMP%" stays "%TEMP%".
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      TavSystem::LogEvent(kError,
                          L"RegistryHelper: \"%s\\%s\" is of type %lu, not a string; the default "
                          L"is used",
                          Shown(subkey), Shown(name), type);
      return fallback;
    }
    // The extra character leaves room for the ending zero, so a string of exactly kMaxStringLength
    // characters, 2097154 bytes with its zero, still passes.
    if (size > (kMaxStringLength + 1) * sizeof(wchar_t)) {
      TavSystem::LogEvent(kError,
                          L"RegistryHelper: \"%s\\%s\" holds %lu bytes, more than a setting; the "
                          L"default is used",
                          Shown(subkey), Shown(name), size);
      return fallback;
    }
    // One character more than asked for, so that a value stored without its zero ends anyway.
    const size_t characters = (size + sizeof(wchar_t) - 1) / sizeof(wchar_t);
    std::vector<wchar_t> buffer(characters + 1, L'\0');
    DWORD got = static_cast<DWORD>(characters * sizeof(wchar_t));
    status =
        RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
    // The value outgrew the buffer since its size was asked; the next round measures it again, and
    // after four rounds the default is returned.
    if (status == ERROR_MORE_DATA) continue;
    // The type is tested again because the value may have been replaced between the two queries.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
      TavSystem::LogEvent(kError, L"RegistryHelper: \"%s\\%s\" changed while read (%ld)",
                          Shown(subkey), Shown(name), status);
      return fallback;
    }
    // Ends the text where the data read ends. "abc" stored without its zero is 6 bytes: the buffer
    // has 4 elements and the zero goes to index 3. The minimum keeps the index inside the buffer.
    buffer[(std::min)(static_cast<size_t>(got / sizeof(wchar_t)), buffer.size() - 1)] = L'\0';
    return CString(buffer.data());
  }
  TavSystem::LogEvent(kError, L"RegistryHelper: \"%s\\%s\" kept changing while read", Shown(subkey),
                      Shown(name));
  return fallback;
}

DWORD RegistryHelper::GetDWORDValue(LPCWSTR subkey, LPCWSTR name, DWORD defaultValue) {
  if (!OpenForReading(subkey, name)) return defaultValue;
  DWORD type = 0, value = 0, size = sizeof(value);
  const LONG status =
      RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  // All three tests are needed: four bytes of REG_BINARY would read without an error, and a
  // shorter REG_DWORD would fill only part of the number.
  if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value)) return value;
  if (status == ERROR_FILE_NOT_FOUND) {
    TavSystem::LogEvent(kDebug, L"RegistryHelper: \"%s\\%s\" is not set; the default is used",
                        Shown(subkey), Shown(name));
  } else {
    TavSystem::LogEvent(kError,
                        L"RegistryHelper: \"%s\\%s\" is not a number (type %lu, %ld); the "
                        L"default is used",
                        Shown(subkey), Shown(name), type, status);
  }
  return defaultValue;
}

BOOL RegistryHelper::OpenForWriting(HKEY createRoot, LPCWSTR subkey, LPCWSTR name) {
  Close();
  // An existing key under m_root is used first. Only a key that is not found is created under
  // createRoot, which may be a different root; a key that refuses writing is an error and is not
  // created elsewhere.
  LONG status = RegOpenKeyExW(m_root, subkey, 0, KEY_SET_VALUE, &m_key);
  if (status == ERROR_SUCCESS) return TRUE;
  m_key = nullptr;
  if (status == ERROR_FILE_NOT_FOUND) {
    status = RegCreateKeyExW(createRoot, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                             nullptr, &m_key, nullptr);
    if (status == ERROR_SUCCESS) return TRUE;
    m_key = nullptr;
  }
  TavSystem::LogEvent(kError, L"RegistryHelper: key \"%s\" cannot take \"%s\" (%ld)", Shown(subkey),
                      Shown(name), status);
  return FALSE;
}

BOOL RegistryHelper::WriteValue(LPCWSTR subkey, LPCWSTR name, DWORD type, const BYTE* data,
                                DWORD size) {
  const LONG status = RegSetValueExW(m_key, name, 0, type, data, size);
  // Closed on success and failure alike; the log line below needs only the saved status.
  Close();
  if (status == ERROR_SUCCESS) return TRUE;
  TavSystem::LogEvent(kError, L"RegistryHelper: \"%s\\%s\" was not stored (%ld)", Shown(subkey),
                      Shown(name), status);
  return FALSE;
}

BOOL RegistryHelper::SetStringValue(HKEY createRoot, LPCWSTR subkey, LPCWSTR name,
                                    const CString& text) {
  const DWORD length = static_cast<DWORD>(text.GetLength());
  // Checked before the key is opened, so a refused string does not leave a newly created key
  // behind. It also keeps the byte count below far from overflowing.
  if (length > kMaxStringLength) {
    TavSystem::LogEvent(kError,
                        L"RegistryHelper: \"%s\\%s\" of %lu characters is longer than a setting; "
                        L"not stored",
                        Shown(subkey), Shown(name), length);
    return FALSE;
  }
  if (!OpenForWriting(createRoot, subkey, name)) return FALSE;
  // A REG_SZ size is in bytes and includes the ending zero: "abc" is stored as (3 + 1) * 2 = 8
  // bytes.
  const DWORD size = (length + 1) * sizeof(wchar_t);
  return WriteValue(subkey, name, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()), size);
}

BOOL RegistryHelper::SetDWORDValue(HKEY createRoot, LPCWSTR subkey, LPCWSTR name, DWORD value) {
  if (!OpenForWriting(createRoot, subkey, name)) return FALSE;
  return WriteValue(subkey, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}
