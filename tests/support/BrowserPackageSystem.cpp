/*
 * Swaps the running system for one whose package and program path lie in a temporary folder, and
 * releases it afterwards.
 */
#include "tests/support/BrowserPackageSystem.h"

#include "core/TavSystem.h"

BrowserPackageSystem::BrowserPackageSystem() {
  TavSystem::Release();
  // The copy and the path come first, because the constructor below gets only the bare file name.
  m_copied = CopyBesideTests(L"TavrinSurf.ui");
  TavSystem::SetExePath(m_folder.Path().c_str());
  // Owned through TavSystem::Instance until the destructor releases it.
  new TavSystem(GetModuleHandleW(nullptr), 0, L"TavrinSurf.ui", kAppId, 102, L"");
}

BrowserPackageSystem::~BrowserPackageSystem() {
  TavSystem::Release();
  TavSystem::SetExePath(L"");
}

std::wstring BrowserPackageSystem::BesideTests(const std::wstring& name) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring path(module);
  // Without a backslash rfind gives npos, and npos + 1 wraps to 0, leaving the name alone.
  return path.substr(0, path.rfind(L'\\') + 1) + name;
}

bool BrowserPackageSystem::CopyBesideTests(const std::wstring& name) const {
  return CopyFileW(BesideTests(name).c_str(), m_folder.File(name).c_str(), FALSE) != FALSE;
}
