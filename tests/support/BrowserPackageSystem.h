#pragma once
#include <windows.h>

#include <string>

#include "tests/support/TempFolder.h"

// A fresh system on the browser's own UI package (the one built beside the tests), copied into
// a folder of the test's own that is the program's folder, so its log is written there. The
// system is released at the end with every dialog and handler it owns.
class BrowserPackageSystem {
 public:
  static constexpr DWORD kAppId = 11161;

  BrowserPackageSystem();
  ~BrowserPackageSystem();
  BrowserPackageSystem(const BrowserPackageSystem&) = delete;
  BrowserPackageSystem& operator=(const BrowserPackageSystem&) = delete;

  bool HasPackage() const { return m_copied; }
  std::string Log() const { return m_folder.Read(L"TavrinSurf.log"); }
  const TempFolder& Folder() const { return m_folder; }
  // A file beside the test program.
  static std::wstring BesideTests(const std::wstring& name);
  // Copies a file beside the tests into the folder; whether it was copied.
  bool CopyBesideTests(const std::wstring& name) const;

 private:
  TempFolder m_folder;
  bool m_copied = false;
};
