#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "platform/mfc/CCriticalSection.h"

// The process-wide log writer. Each call appends one line to a single file, which is opened and
// closed per line so other processes can read or move it in between. A file that has grown past
// the size limit is moved aside into a time-stamped "<base>.logbak.<stamp>.log" backup, and the
// oldest backups beyond the kept number are deleted.
//
// The file holds UTF-8 with CR LF line ends: the runtime's text-mode wide output would drop every
// character the narrow code page cannot hold, and the size limit counts these bytes.
class CLogger {
 public:
  enum {
    LevelDebug = 1,
    LevelInfo = 2,
    LevelError = 4,
    LevelCritical = 8,
  };

  // Longest message kept per line; longer expansions are cut here.
  static const int MaxMessageChars = 519;

  ~CLogger() = default;
  CLogger(const CLogger&) = delete;
  CLogger& operator=(const CLogger&) = delete;

  // The one instance, created disabled on first use. Not locked: the first call must happen
  // before a second thread can log.
  static CLogger* Instance();
  // Deletes the instance; the next Instance() starts again from the initial values.
  static void Release();

  // The logging entry behind the system singleton: writes nothing unless the writer is enabled
  // and level >= threshold, otherwise writes under the lock. The format must be the caller's
  // own text, never text from outside (pass that as an argument of "%s").
  static void LogV(int level, LPCWSTR format, va_list args);
  // The same with "[module]" after the thread id.
  static void LogModule(int level, LPCWSTR module, LPCWSTR format, ...);

  // Enables the writer when the path has a folder part. The folder and base name of the
  // backups are taken from the first such path only.
  void SetLogFile(LPCWSTR path);
  void SetLevel(int level) { m_level = level; }
  // In bytes; a file strictly larger than this is rotated before the next line.
  void SetMaxSize(int bytes) { m_maxSize = bytes; }
  // The limit in bytes for a "logFileSize" in kilobytes: the default for a negative one (which
  // would rotate at every line), and at most what an int holds.
  static int SizeLimitFromKilobytes(int kilobytes);
  static const int kDefaultMaxSize = 0x100000;
  // Backups left after a rotation.
  void SetMaxNumber(int number) { m_maxNumber = number; }
  int GetLevel() const { return m_level; }
  BOOL IsEnabled() const { return m_enabled; }
  CCriticalSection& GetLock() { return m_lock; }

  // Writes one line; the caller holds the lock. Returns 0 when written or dropped because the
  // file cannot be opened, -1 when its size cannot be read, -2 when it cannot be reopened after
  // a rotation.
  int WriteLog(int level, LPCWSTR format, va_list args);
  int WriteModuleLog(int level, LPCWSTR module, LPCWSTR format, va_list args);

 private:
  struct BackupFileInfo {
    std::wstring path;
    FILETIME lastWrite = {};
  };

  // Backups remembered per purge; beyond this the oldest is deleted as the search goes on.
  static const size_t MaxBackups = 1024;

  CLogger() = default;

  int WriteLine(int level, LPCWSTR module, LPCWSTR format, va_list args);
  // Returns whether the log file was moved away (and may therefore be recreated empty).
  bool MoveToBackup(const std::wstring& folder) const;
  BOOL PurgeBackups(const std::wstring& folder, const std::wstring& pattern, int keep);
  BOOL CollectBackups(const std::wstring& pattern);
  void AddBackup(const std::wstring& path, const FILETIME& lastWrite);
  void SortBackupsOldestFirst();

  CCriticalSection m_lock;
  std::wstring m_folder;  // ends in a backslash
  std::wstring m_path;
  std::wstring m_baseName;  // file name without its extension
  int m_level = LevelError;
  BOOL m_enabled = FALSE;
  int m_maxSize = kDefaultMaxSize;
  int m_maxNumber = 5;
  std::wstring m_backupFolder;            // ends in a backslash
  std::vector<BackupFileInfo> m_backups;  // never more than MaxBackups entries
};
