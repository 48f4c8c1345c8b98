#pragma once
#include <windows.h>

#include <string>

// A fresh folder under the temp path for one test, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, ending in a backslash.
  const std::wstring& Path() const { return m_path; }
  std::wstring File(const std::wstring& name) const { return m_path + name; }
  // Writes the bytes to a file of the folder (sub-folders are made) and returns its path.
  std::wstring Write(const std::wstring& name, const std::string& bytes) const;
  // The whole content of a file of the folder, or "" when it cannot be read.
  std::string Read(const std::wstring& name) const;
  // Removes everything in the folder and keeps the folder; false when anything was left behind.
  bool Clear() const;

 private:
  std::wstring m_path;
};
