/*
 * Creates an empty key under HKEY_CURRENT_USER and deletes its whole tree at the end, keeping the
 * path because the deletion goes by path and not by handle.
 */
#include "bench/support/ScratchRegistryKey.h"

#include <cwchar>

ScratchRegistryKey::ScratchRegistryKey(LPCWSTR name) {
  std::swprintf(m_path, MAX_PATH, L"Software\\%ls", name);
  // What a run that ended early left behind goes first.
  RegDeleteTreeW(HKEY_CURRENT_USER, m_path);
  if (RegCreateKeyExW(HKEY_CURRENT_USER, m_path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &m_key, nullptr) != ERROR_SUCCESS) {
    m_key = nullptr;
  }
}

ScratchRegistryKey::~ScratchRegistryKey() {
  if (!m_key) return;
  RegCloseKey(m_key);
  RegDeleteTreeW(HKEY_CURRENT_USER, m_path);
}
