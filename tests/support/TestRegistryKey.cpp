/*
 * Gives each test a registry key of its own under the current user and deletes it with its subkeys
 * at the end. The setters go through SetRaw, which creates the subkey when it is missing, while
 * Exists and Read only open it and so leave no trace. Every subkey handle lives in an OpenKey for
 * the length of one call.
 */
#include "tests/support/TestRegistryKey.h"

#include <vector>

namespace {

const wchar_t kTestsKey[] = L"Software\\TavrinSurfTests";

// Tests of one run share the prefix: each key is named by the process and a counter.
std::wstring UniqueName() {
  static LONG counter = 0;
  return L"key-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(InterlockedIncrement(&counter));
}

class OpenKey {
 public:
  OpenKey(HKEY root, LPCWSTR subkey, REGSAM access, bool create) {
    const LONG status =
        create ? RegCreateKeyExW(root, subkey, 0, nullptr, 0, access, nullptr, &m_key, nullptr)
               : RegOpenKeyExW(root, subkey, 0, access, &m_key);
    // Null marks a failed open, so callers test Get() and the destructor closes only a real
    // handle.
    if (status != ERROR_SUCCESS) m_key = nullptr;
  }
  ~OpenKey() {
    if (m_key) RegCloseKey(m_key);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY Get() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

}  // namespace

TestRegistryKey::TestRegistryKey() : m_path(std::wstring(kTestsKey) + L"\\" + UniqueName()) {
  // Process ids are reused, so a key of the same name may remain from a run that did not clean up.
  RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
  if (RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &m_key, nullptr) != ERROR_SUCCESS) {
    m_key = nullptr;
  }
}

TestRegistryKey::~TestRegistryKey() {
  // Closed first, so that no handle of this object is open on the key being deleted.
  if (m_key) RegCloseKey(m_key);
  RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
}

bool TestRegistryKey::SetRaw(LPCWSTR subkey, LPCWSTR name, DWORD type, const void* data,
                             DWORD size) const {
  OpenKey key(m_key, subkey, KEY_SET_VALUE, true);
  return key.Get() && RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data),
                                     size) == ERROR_SUCCESS;
}

bool TestRegistryKey::SetString(LPCWSTR subkey, LPCWSTR name, const std::wstring& text) const {
  // The size is in bytes and includes the terminating null: with 2-byte characters, "ab" takes 6.
  return SetRaw(subkey, name, REG_SZ, text.c_str(),
                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

bool TestRegistryKey::SetDword(LPCWSTR subkey, LPCWSTR name, DWORD value) const {
  return SetRaw(subkey, name, REG_DWORD, &value, sizeof(value));
}

bool TestRegistryKey::Exists(LPCWSTR subkey) const {
  return OpenKey(m_key, subkey, KEY_QUERY_VALUE, false).Get() != nullptr;
}

bool TestRegistryKey::Read(LPCWSTR subkey, LPCWSTR name, DWORD& type, std::wstring& text,
                           DWORD& number) const {
  OpenKey key(m_key, subkey, KEY_QUERY_VALUE, false);
  if (!key.Get()) return false;
  DWORD size = 0;
  // Without a buffer, the call reports just the type and the size to allocate.
  if (RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return false;
  }
  // The registry does not guarantee a terminating null in stored text; the extra zeroed character
  // supplies one.
  std::vector<BYTE> bytes(size + sizeof(wchar_t), 0);
  if (RegQueryValueExW(key.Get(), name, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) {
    return false;
  }
  text = reinterpret_cast<const wchar_t*>(bytes.data());
  // Both forms are filled whatever the type, so the caller chooses by type; data shorter than 4
  // bytes gives 0.
  number = size >= sizeof(DWORD) ? *reinterpret_cast<const DWORD*>(bytes.data()) : 0;
  return true;
}
