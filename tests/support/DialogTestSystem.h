#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

// A fresh framework system for one dialog test: it knows the "testctl" control type, takes a
// folder of its own as the program's folder (so its UI package holds only the files given
// here) and logs every level into a file there. The journals of the test control type are
// cleared. At the end the system is released with every dialog and handler it owns.
class DialogTestSystem {
 public:
  struct File {
    std::wstring name;  // relative to the program's folder, e.g. L"xml\\resource.xml"
    std::string content;
  };

  explicit DialogTestSystem(const std::vector<File>& packageFiles = {});
  ~DialogTestSystem();
  DialogTestSystem(const DialogTestSystem&) = delete;
  DialogTestSystem& operator=(const DialogTestSystem&) = delete;

  // Everything logged so far.
  std::string Log() const;
  // The full path of a file of the package.
  std::wstring PathOf(const std::wstring& name) const { return m_folder.File(name); }
  const TempFolder& Folder() const { return m_folder; }

 private:
  TempFolder m_folder;
};
