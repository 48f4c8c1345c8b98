/*
 * Makes a uniquely named folder, reads and writes files in it and removes it recursively. Names
 * are relative to m_path, whose trailing backslash lets File simply join the two.
 */
#include "tests/support/TempFolder.h"

#include <fstream>
#include <sstream>

namespace {
// True when every entry went; a file still held open without delete sharing stays behind.
bool RemoveContent(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool removed = true;
  do {
    std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = folder + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The result can be ignored: if anything stays inside, removing the directory below fails
      // and reports it.
      RemoveContent(path + L"\\");
      if (!RemoveDirectoryW(path.c_str())) removed = false;
    } else {
      // DeleteFileW refuses read-only files, so the attribute is cleared first.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(path.c_str())) removed = false;
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return removed;
}

void MakeFoldersOf(const std::wstring& path) {
  // The search starts past a drive root such as "C:\". For "C:\t\a\b.txt" it makes "C:\t" and then
  // "C:\t\a"; folders that already exist just make the call fail harmlessly.
  for (size_t slash = path.find(L'\\', 3); slash != std::wstring::npos;
       slash = path.find(L'\\', slash + 1)) {
    CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
  }
}
}  // namespace

TempFolder::TempFolder() {
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  static LONG counter = 0;
  // The process id keeps parallel test programs apart and the counter keeps folders of one process
  // apart. A name left over from an earlier process makes the creation fail, and the next number
  // is tried.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    wchar_t name[64];
    _snwprintf(name, 64, L"tavtest-%lu-%ld\\", GetCurrentProcessId(),
               InterlockedIncrement(&counter));
    m_path = std::wstring(base) + name;
    if (CreateDirectoryW(m_path.c_str(), nullptr)) break;
  }
}

TempFolder::~TempFolder() {
  RemoveContent(m_path);
  RemoveDirectoryW(m_path.c_str());
}

std::wstring TempFolder::Write(const std::wstring& name, const std::string& bytes) const {
  std::wstring path = File(name);
  MakeFoldersOf(path);
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string TempFolder::Read(const std::wstring& name) const {
  std::ifstream in(File(name).c_str(), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempFolder::Clear() const {
  return RemoveContent(m_path);
}
