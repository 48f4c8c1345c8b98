#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>

#include "core/ControlFactory.h"
#include "tests/support/TempFolder.h"

// A fresh system for one test: the program's folder set (where the system reads a UI
// package; "" is the tests' own folder), every log level written into a folder of the test's
// own, and the given control records registered after the built-in ones.
class FreshSystem {
 public:
  explicit FreshSystem(LPCWSTR exeFolder = L"", std::initializer_list<ControlFactory> records = {});
  ~FreshSystem();
  FreshSystem(const FreshSystem&) = delete;
  FreshSystem& operator=(const FreshSystem&) = delete;

  std::string Log() const { return m_folder.Read(L"test.log"); }
  const TempFolder& Folder() const { return m_folder; }

 private:
  TempFolder m_folder;
};
