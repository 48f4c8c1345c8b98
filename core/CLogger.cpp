#include "core/CLogger.h"

#include <io.h>
#include <stdio.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "platform/mfc/CSingleLock.h"

namespace {

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct FindCloser {
  void operator()(HANDLE find) const { ::FindClose(find); }
};
using FindPtr = std::unique_ptr<void, FindCloser>;

// Owner of the one instance; emptied by CLogger::Release.
std::unique_ptr<CLogger> g_instance;

// Enough for the longest prefix: an 8-letter level name, a five-digit year and a ten-digit id.
const int PrefixChars = 80;
// Numbered variants tried when a backup of the same second already exists.
const int MaxBackupSuffix = 1024;

LPCWSTR LevelName(int level) {
  switch (level) {
    case CLogger::LevelInfo:
      return L"INFO";
    case CLogger::LevelError:
      return L"ERROR";
    case CLogger::LevelCritical:
      return L"CRITICAL";
    default:
      return L"DEBUG";
  }
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// Drive and directory of a path, as the runtime's path splitter sees them, with a backslash.
std::wstring FolderOfPath(const std::wstring& path) {
  std::wstring folder;
  const size_t last = path.find_last_of(L"\\/");
  if (last != std::wstring::npos)
    folder = path.substr(0, last + 1);
  else if (path.size() >= 2 && path[1] == L':')
    folder = path.substr(0, 2);
  if (folder.empty() || !IsSeparator(folder.back())) folder += L'\\';
  return folder;
}

bool IsExistingFolder(const std::wstring& folder) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsDots(LPCWSTR name) {
  return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

std::wstring ComposeLine(int level, LPCWSTR module, LPCWSTR message) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  wchar_t prefix[PrefixChars] = {};
  _snwprintf(prefix, PrefixChars - 1, L"%s %02d-%02d-%02d %02d:%02d:%02d[%u]", LevelName(level),
             now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
             static_cast<unsigned>(::GetCurrentThreadId()));
  std::wstring line = prefix;
  if (module != nullptr) line.append(L"[").append(module).append(L"]");
  line.append(L" : ").append(message);
  // Ending the line by what was really written, not by the format, also ends a line whose
  // own line feed fell beyond the cut or that carries a line feed in its middle.
  if (line.back() != L'\n') line += L'\n';
  return line;
}

std::string ToUtf8WithCrLf(const std::wstring& text) {
  std::wstring crlf;
  crlf.reserve(text.size() + 8);
  for (wchar_t c : text) {
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  const int length = static_cast<int>(crlf.size());
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, crlf.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, crlf.data(), length, &out[0], bytes, nullptr, nullptr);
  return out;
}

}  // namespace

CLogger* CLogger::Instance() {
  if (!g_instance) g_instance.reset(new CLogger());
  return g_instance.get();
}

void CLogger::Release() {
  g_instance.reset();
}

void CLogger::LogV(int level, LPCWSTR format, va_list args) {
  CLogger* logger = Instance();
  if (!logger->IsEnabled() || level < logger->GetLevel()) return;
  CSingleLock guard(&logger->GetLock(), TRUE);
  logger->WriteLog(level, format, args);
}

void CLogger::LogModule(int level, LPCWSTR module, LPCWSTR format, ...) {
  CLogger* logger = Instance();
  if (!logger->IsEnabled() || level < logger->GetLevel()) return;
  CSingleLock guard(&logger->GetLock(), TRUE);
  va_list args;
  va_start(args, format);
  logger->WriteModuleLog(level, module, format, args);
  va_end(args);
}

void CLogger::SetLogFile(LPCWSTR path) {
  m_path = path != nullptr ? path : L"";
  const size_t slash = m_path.rfind(L'\\');
  if (m_folder.empty() && slash != std::wstring::npos) {
    m_folder = m_path.substr(0, slash + 1);
    m_baseName = m_path.substr(slash + 1);
    const size_t dot = m_baseName.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) m_baseName.erase(dot);
  }
  m_enabled = !m_path.empty() && !m_folder.empty();
}

int CLogger::WriteLog(int level, LPCWSTR format, va_list args) {
  return WriteLine(level, nullptr, format, args);
}

int CLogger::WriteModuleLog(int level, LPCWSTR module, LPCWSTR format, va_list args) {
  return WriteLine(level, module != nullptr ? module : L"", format, args);
}

int CLogger::SizeLimitFromKilobytes(int kilobytes) {
  if (kilobytes < 0) return kDefaultMaxSize;
  const long long bytes = static_cast<long long>(kilobytes) * 1024;
  return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

int CLogger::WriteLine(int level, LPCWSTR module, LPCWSTR format, va_list args) {
  if (format == nullptr) return 0;
  wchar_t message[MaxMessageChars + 1] = {};
  // Returns -1 and leaves no terminator when the text is cut, hence the explicit one.
  _vsnwprintf(message, MaxMessageChars, format, args);
  message[MaxMessageChars] = L'\0';

  FilePtr file(_wfopen(m_path.c_str(), L"ab+"));
  if (!file) return 0;
  const __int64 size = _filelengthi64(_fileno(file.get()));
  if (size < 0) return -1;
  if (size > m_maxSize) {
    file.reset();
    const std::wstring folder = FolderOfPath(m_path);
    const bool moved = MoveToBackup(folder);
    PurgeBackups(folder, m_baseName + L".logbak.*", m_maxNumber);
    // When the file could not be moved, its lines are still in it: keep appending.
    file.reset(_wfopen(m_path.c_str(), moved ? L"wb+" : L"ab+"));
    if (!file) return -2;
  }
  const std::string bytes = ToUtf8WithCrLf(ComposeLine(level, module, message));
  fwrite(bytes.data(), 1, bytes.size(), file.get());
  return 0;
}

bool CLogger::MoveToBackup(const std::wstring& folder) const {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  wchar_t stamp[PrefixChars] = {};
  _snwprintf(stamp, PrefixChars - 1, L"%02d-%02d-%02d-%02d-%02d-%02d", now.wYear, now.wMonth,
             now.wDay, now.wHour, now.wMinute, now.wSecond);
  const std::wstring stem = folder + m_baseName + L".logbak." + stamp;
  // A second rotation within the same second finds its name taken; a numbered variant still
  // matches the backup pattern, so the purge counts it like any other.
  for (int suffix = 0; suffix <= MaxBackupSuffix; ++suffix) {
    const std::wstring target =
        stem + (suffix > 0 ? L"-" + std::to_wstring(suffix) : L"") + L".log";
    if (::MoveFileW(m_path.c_str(), target.c_str())) return true;
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

BOOL CLogger::PurgeBackups(const std::wstring& folder, const std::wstring& pattern, int keep) {
  m_backups.clear();
  m_backupFolder = folder;
  if (m_backupFolder.empty() || !IsSeparator(m_backupFolder.back())) m_backupFolder += L'\\';
  if (!IsExistingFolder(m_backupFolder)) return FALSE;
  try {
    if (!CollectBackups(pattern)) return FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }

  // A negative kept number keeps nothing rather than reaching past the table.
  const size_t kept = keep > 0 ? static_cast<size_t>(keep) : 0;
  if (m_backups.size() <= kept) return TRUE;
  SortBackupsOldestFirst();
  const size_t excess = m_backups.size() - kept;
  for (size_t i = 0; i < excess; ++i)
    ::DeleteFileW(m_backups[i].path.c_str());  // a backup that stays is no reason to stop
  return TRUE;
}

BOOL CLogger::CollectBackups(const std::wstring& pattern) {
  WIN32_FIND_DATAW entry;
  const HANDLE first = ::FindFirstFileW((m_backupFolder + pattern).c_str(), &entry);
  if (first == INVALID_HANDLE_VALUE)
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;  // no backup yet is not a failure
  FindPtr find(first);
  do {
    if (IsDots(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      continue;
    AddBackup(m_backupFolder + entry.cFileName, entry.ftLastWriteTime);
  } while (::FindNextFileW(find.get(), &entry));
  return TRUE;
}

void CLogger::AddBackup(const std::wstring& path, const FILETIME& lastWrite) {
  if (m_backups.size() < MaxBackups) {
    m_backups.push_back(BackupFileInfo{path, lastWrite});
    return;
  }
  SortBackupsOldestFirst();
  ::DeleteFileW(m_backups.front().path.c_str());
  m_backups.front() = BackupFileInfo{path, lastWrite};
}

void CLogger::SortBackupsOldestFirst() {
  std::stable_sort(m_backups.begin(), m_backups.end(),
                   [](const BackupFileInfo& a, const BackupFileInfo& b) {
                     return ::CompareFileTime(&a.lastWrite, &b.lastWrite) < 0;
                   });
}
