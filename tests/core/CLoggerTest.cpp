/*
 * Checks the process-wide log writer by what it leaves on disk. A test points a fresh writer at a
 * file in its own temporary folder, writes through the static calls or directly through WriteLog,
 * then reads the bytes back and matches the lines against a pattern. The writer is shared by the
 * whole process, so the fixture releases it before and after a test. The rotation tests look for
 * the full file under its backup name, by listing the folder.
 */
#include "core/CLogger.h"

#include <gtest/gtest.h>

#include <climits>

#include <windows.h>

#include <cstdarg>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/CSingleLock.h"
#include "tests/support/TempFolder.h"

namespace {

// Group 1 is the level, 2 the thread id and 3 the message. The dot matches no line break, so a
// text with a second line in it does not match.
const std::regex kLine(
    R"(^(DEBUG|INFO|ERROR|CRITICAL) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\[(\d+)\] : (.*)\r\n$)");
// The module name takes group 3 here, which moves the message to group 4.
const std::regex kModuleLine(
    R"(^(DEBUG|INFO|ERROR|CRITICAL) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\[(\d+)\]\[([^\]]*)\] : (.*)\r\n$)");

// unique_ptr skips the deleter for null but would pass it INVALID_HANDLE_VALUE, which is why
// OpenHandle turns that value into null.
struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using HandlePtr = std::unique_ptr<void, HandleCloser>;

HandlePtr OpenHandle(const std::wstring& path, DWORD access, DWORD share, DWORD creation,
                     DWORD flags = 0) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), access, share, nullptr, creation, flags, nullptr);
  return HandlePtr(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first check a missing path would
  // pass as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Names (not paths) of the entries of a folder that match a pattern, dots left out.
std::set<std::wstring> FindNames(const std::wstring& folder, const std::wstring& pattern) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW entry;
  // The two strings are joined as they are, so the folder must end in a backslash.
  const HANDLE find = ::FindFirstFileW((folder + pattern).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.insert(name);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

// The file must exist already. The hours stay at zero and SetFileTime takes UTC, so the stamp is
// midnight UTC of the given day.
bool SetLastWriteTime(const std::wstring& path, WORD year, WORD month, WORD day) {
  SYSTEMTIME time = {};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  FILETIME fileTime;
  HandlePtr file =
      OpenHandle(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  return file && ::SystemTimeToFileTime(&time, &fileTime) &&
         ::SetFileTime(file.get(), nullptr, nullptr, &fileTime);
}

// Keeps the \r\n on the lines, since the patterns check it: "a\r\nb" gives "a\r\n" and "b".
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));  // an unterminated tail, which fails the pattern
      break;
    }
    lines.push_back(bytes.substr(start, end + 2 - start));
    start = end + 2;
  }
  return lines;
}

// The text after " : " of every line, in file order; empty when any line has the wrong shape.
std::vector<std::string> Messages(const std::string& bytes) {
  std::vector<std::string> messages;
  for (const std::string& line : SplitLines(bytes)) {
    std::smatch match;
    // A line from LogModule has the wrong shape too, as its second pair of brackets does not fit
    // kLine.
    if (!std::regex_match(line, match, kLine)) return std::vector<std::string>();
    messages.push_back(match[3]);
  }
  return messages;
}

std::string Narrow(const std::wstring& text) {
  return std::string(text.begin(), text.end());  // ASCII test texts only
}

void Log(int level, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  CLogger::LogV(level, format, args);
  va_end(args);
}

// Calls WriteLog itself to get at its result, which Log does not return. The writer's lock is
// taken first and held until the function returns.
int Write(CLogger* logger, int level, LPCWSTR format, ...) {
  CSingleLock guard(&logger->GetLock(), TRUE);
  va_list args;
  va_start(args, format);
  const int result = logger->WriteLog(level, format, args);
  va_end(args);
  return result;
}

std::wstring Stamp(const SYSTEMTIME& time) {
  wchar_t stamp[64] = {};
  // _snwprintf adds no terminator when the text fills the count; the limit of 63 leaves the last
  // of the 64 zeroed characters as one.
  _snwprintf(stamp, 63, L"%04d-%02d-%02d-%02d-%02d-%02d", time.wYear, time.wMonth, time.wDay,
             time.wHour, time.wMinute, time.wSecond);
  return stamp;
}

// Adds the seconds in FILETIME units of 100 ns, 10,000,000 to a second, so that carries come out
// right: 23:59:59 plus 2 becomes 00:00:01 of the next day.
SYSTEMTIME LocalTimeIn(int seconds) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  FILETIME fileTime;
  ::SystemTimeToFileTime(&now, &fileTime);
  ULARGE_INTEGER value;
  value.LowPart = fileTime.dwLowDateTime;
  value.HighPart = fileTime.dwHighDateTime;
  value.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000ULL;
  fileTime.dwLowDateTime = value.LowPart;
  fileTime.dwHighDateTime = value.HighPart;
  SYSTEMTIME later;
  ::FileTimeToSystemTime(&fileTime, &later);
  return later;
}

class CLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLogger::Release();
    ASSERT_TRUE(IsFolder(m_folder.Path()));
  }

  // Runs before the folder goes, so no later test finds the writer pointing into it.
  void TearDown() override { CLogger::Release(); }

  // A fresh writer on the given path, writing every level.
  CLogger* FreshLogger(const std::wstring& path, int maxSize = 0x100000, int kept = 5) {
    // Releasing first drops the settings of the earlier writer. The default limit is 1,048,576
    // bytes, far more than the tests that rely on it write, so no rotation disturbs them.
    CLogger::Release();
    CLogger* logger = CLogger::Instance();
    logger->SetLogFile(path.c_str());
    logger->SetLevel(CLogger::LevelDebug);
    logger->SetMaxSize(maxSize);
    logger->SetMaxNumber(kept);
    return logger;
  }

  std::set<std::wstring> Backups(const std::wstring& base = L"app") const {
    return FindNames(m_folder.Path(), base + L".logbak.*");
  }

  // Fills a file of the folder; false when the bytes did not arrive.
  bool WriteBytes(const std::wstring& name, const std::string& bytes) const {
    m_folder.Write(name, bytes);
    return m_folder.Read(name) == bytes;
  }

  std::string ReadLog() const { return m_folder.Read(kLogName); }

  static constexpr const wchar_t* kLogName = L"app.log";
  TempFolder m_folder;
  // Built from m_folder, so it must stay declared after it.
  const std::wstring m_logPath = m_folder.File(kLogName);
};

// A kilobyte is 1024 bytes: 2097151 of them make 2147482624, the largest product that fits an int,
// and the bigger inputs give INT_MAX. Zero stays zero, while a negative number gives the default.
TEST(CLoggerSize, TheLimitInKilobytesNeverOverflowsNorGoesBelowZero) {
  const struct {
    int kilobytes;
    int bytes;
  } cases[] = {{64, 65536},
               {0, 0},
               {-5, CLogger::kDefaultMaxSize},
               {INT_MIN, CLogger::kDefaultMaxSize},
               {2097151, 2147482624},
               {3000000, INT_MAX},
               {INT_MAX, INT_MAX}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.bytes, CLogger::SizeLimitFromKilobytes(c.kilobytes)) << c.kilobytes;
  }
}

// A line is written when its level is at least the threshold: 4 against 4 is written, 1 against 4
// is not. The values 2, 4 and 8 have names of their own, and the other levels written here, such
// as 3 and 16, come out as DEBUG.
TEST_F(CLoggerTest, ThresholdDecidesWhatIsWrittenAndLevelGivesTheName) {
  struct Case {
    int threshold;
    int level;
    const char* name;  // null: nothing written
  };
  const Case cases[] = {
      {4, 1, nullptr},  {4, 4, "ERROR"},   {4, 8, "CRITICAL"}, {8, 4, nullptr},
      {2, 3, "DEBUG"},  {1, 2, "INFO"},    {1, 1, "DEBUG"},    {0, 16, "DEBUG"},
      {2, -1, nullptr}, {-5, -1, "DEBUG"}, {0, 0, "DEBUG"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("threshold " + std::to_string(c.threshold) + ", level " + std::to_string(c.level));
    const std::wstring name = L"case" + std::to_wstring(++index) + L".log";
    const std::wstring path = m_folder.File(name);
    FreshLogger(path)->SetLevel(c.threshold);
    Log(c.level, L"entry %d", index);

    if (c.name == nullptr) {
      EXPECT_FALSE(Exists(path));
      continue;
    }
    std::smatch match;
    const std::string bytes = m_folder.Read(name);
    // regex_match takes the whole file, so this also proves that exactly one line was written.
    ASSERT_TRUE(std::regex_match(bytes, match, kLine)) << bytes;
    EXPECT_EQ(c.name, match[1].str());
    EXPECT_EQ("entry " + std::to_string(index), match[3].str());
  }
}

TEST_F(CLoggerTest, LineCarriesTimeCallingThreadAndExpandedText) {
  FreshLogger(m_logPath);
  Log(CLogger::LevelError, L"value %d of %s", 7, L"wide");
  CLogger::LogModule(CLogger::LevelInfo, L"net", L"module %s", L"text");

  const std::vector<std::string> lines = SplitLines(ReadLog());
  ASSERT_EQ(2u, lines.size());
  const std::string threadId = std::to_string(::GetCurrentThreadId());
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[0], match, kLine)) << lines[0];
  EXPECT_EQ("ERROR", match[1].str());
  EXPECT_EQ(threadId, match[2].str());
  EXPECT_EQ("value 7 of wide", match[3].str());
  ASSERT_TRUE(std::regex_match(lines[1], match, kModuleLine)) << lines[1];
  EXPECT_EQ("INFO", match[1].str());
  EXPECT_EQ(threadId, match[2].str());
  EXPECT_EQ("net", match[3].str());
  EXPECT_EQ("module text", match[4].str());
}

// A line feed at the end of the text is not doubled, whether it comes from the format or the
// argument, and one inside becomes \r\n. Rows without %s ignore the argument.
TEST_F(CLoggerTest, EveryLineEndsInExactlyOneCrLf) {
  struct Case {
    LPCWSTR format;
    LPCWSTR argument;
    const char* tail;  // what follows " : "
  };
  const Case cases[] = {
      {L"plain", L"", "plain\r\n"},
      {L"ends in a line feed\n", L"", "ends in a line feed\r\n"},
      {L"%s", L"argument ends\n", "argument ends\r\n"},
      // The next line must not be glued to the end of this one.
      {L"first\nsecond", L"", "first\r\nsecond\r\n"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const std::wstring name = L"case" + std::to_wstring(++index) + L".log";
    const std::wstring path = m_folder.File(name);
    FreshLogger(path);
    Log(CLogger::LevelError, c.format, c.argument);

    const std::string bytes = m_folder.Read(name);
    // Messages is no use here, since the second line of the last row has no header. The text is
    // taken after the first " : " instead.
    const size_t colon = bytes.find(" : ");
    ASSERT_NE(std::string::npos, colon) << bytes;
    EXPECT_EQ(c.tail, bytes.substr(colon + 3));
  }
}

// 519 characters pass whole and 520 lose one. In the last row the line feed lies beyond the cut,
// yet the line still has to end in \r\n, or Messages would return nothing.
TEST_F(CLoggerTest, MessageIsCutAt519Characters) {
  struct Case {
    size_t length;
    LPCWSTR format;
  };
  const Case cases[] = {{518, L"%s"}, {519, L"%s"}, {520, L"%s"}, {600, L"%s"}, {600, L"%s\n"}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " characters");
    const std::wstring name = L"case" + std::to_wstring(++index) + L".log";
    const std::wstring path = m_folder.File(name);
    FreshLogger(path);
    Log(CLogger::LevelError, c.format, std::wstring(c.length, L'x').c_str());

    const std::vector<std::string> messages = Messages(m_folder.Read(name));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(std::string(std::min<size_t>(c.length, 519), 'x'), messages[0]);
  }
}

TEST_F(CLoggerTest, NonAsciiTextIsWrittenAsUtf8) {
  FreshLogger(m_logPath);
  Log(CLogger::LevelError, L"%s", L"Gr\u00fc\u00dfe \u4f60\u597d");

  const std::string bytes = ReadLog();
  // The literal is split after \xC3\x9F because the 'e' that follows would be read as another hex
  // digit.
  const std::string utf8 =
      " : Gr\xC3\xBC\xC3\x9F"
      "e \xE4\xBD\xA0\xE5\xA5\xBD\r\n";
  ASSERT_GE(bytes.size(), utf8.size());
  EXPECT_EQ(utf8, bytes.substr(bytes.size() - utf8.size()));
}

// The size is compared before the new line goes in: 100 bytes at a limit of 100 stay and grow past
// it, while 101 are moved to a backup and the new line starts an empty file.
TEST_F(CLoggerTest, FileExactlyAtTheLimitStaysOneByteMoreIsRotated) {
  const int limit = 100;
  for (int extra : {0, 1}) {
    SCOPED_TRACE("limit + " + std::to_string(extra));
    ASSERT_TRUE(m_folder.Clear());
    const std::string old(static_cast<size_t>(limit + extra), 'o');
    ASSERT_TRUE(WriteBytes(kLogName, old));

    EXPECT_EQ(0, Write(FreshLogger(m_logPath, limit), CLogger::LevelError, L"new line"));

    const std::string bytes = ReadLog();
    const std::set<std::wstring> backups = Backups();
    if (extra == 0) {
      EXPECT_TRUE(backups.empty());
      EXPECT_EQ(old, bytes.substr(0, old.size()));
      EXPECT_EQ(std::vector<std::string>{"new line"}, Messages(bytes.substr(old.size())));
      continue;
    }
    ASSERT_EQ(1u, backups.size());
    EXPECT_EQ(old, m_folder.Read(*backups.begin()));
    EXPECT_EQ(std::vector<std::string>{"new line"}, Messages(bytes));
  }
}

// The base name ends at the last dot, so "a.b.log" gives "a.b"; a dot at the very start does not
// count, and ".log" stays whole. The backup ends in .log even when the file has no extension.
TEST_F(CLoggerTest, BackupNameHoldsBaseNameAndLocalTimeStamp) {
  struct Case {
    LPCWSTR file;
    LPCWSTR base;
    const char* shape;
  };
  const Case cases[] = {
      {L"app.log", L"app", R"(app\.logbak\.\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.log)"},
      {L"a.b.log", L"a.b", R"(a\.b\.logbak\.\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.log)"},
      {L".log", L".log", R"(\.log\.logbak\.\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.log)"},
      {L"plain", L"plain", R"(plain\.logbak\.\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.log)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const std::wstring path = m_folder.File(c.file);
    ASSERT_TRUE(WriteBytes(c.file, "full"));
    // With a limit of 0 the 4 bytes already there are enough to force a rotation.
    EXPECT_EQ(0, Write(FreshLogger(path, 0), CLogger::LevelError, L"line"));

    const std::set<std::wstring> backups = Backups(c.base);
    ASSERT_EQ(1u, backups.size());
    const std::string name = Narrow(*backups.begin());
    EXPECT_TRUE(std::regex_match(name, std::regex(c.shape))) << name;
    EXPECT_EQ("full", m_folder.Read(*backups.begin()));
  }
}

// Five old backups and the file moved aside make six, of which 2 may stay: the new one and that of
// January 5. The file with another base name must survive although it is the oldest, and so must
// the folder whose name fits the pattern.
TEST_F(CLoggerTest, RotationKeepsOnlyTheNewestBackups) {
  for (int day = 1; day <= 5; ++day) {
    const std::wstring old = L"app.logbak.2020-01-0" + std::to_wstring(day) + L"-00-00-00.log";
    ASSERT_TRUE(WriteBytes(old, "old"));
    ASSERT_TRUE(SetLastWriteTime(m_folder.File(old), 2020, 1, static_cast<WORD>(day)));
  }
  const std::wstring unrelated = L"other.logbak.2019-01-01-00-00-00.log";
  ASSERT_TRUE(WriteBytes(unrelated, "other"));
  ASSERT_TRUE(SetLastWriteTime(m_folder.File(unrelated), 2019, 1, 1));
  ASSERT_TRUE(::CreateDirectoryW(m_folder.File(L"app.logbak.folder").c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(kLogName, "current content"));

  EXPECT_EQ(0, Write(FreshLogger(m_logPath, 10, 2), CLogger::LevelError, L"after rotation"));

  std::set<std::wstring> files;
  for (const std::wstring& name : Backups())
    if (!IsFolder(m_folder.File(name))) files.insert(name);
  ASSERT_EQ(2u, files.size());
  EXPECT_EQ(1u, files.count(L"app.logbak.2020-01-05-00-00-00.log"));
  // What is left must be the new backup, whose name depends on the clock, so it is told by its
  // content.
  files.erase(L"app.logbak.2020-01-05-00-00-00.log");
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ("current content", m_folder.Read(*files.begin()));
  EXPECT_TRUE(Exists(m_folder.File(unrelated)));
  EXPECT_TRUE(IsFolder(m_folder.File(L"app.logbak.folder")));
}

// "one" starts the file, "two" moves it aside and "three" moves the next, which leaves "three" in
// the file and the others in a backup each.
TEST_F(CLoggerTest, RotationsWithinOneSecondLoseNoLine) {
  // Taking the plain names of the next seconds forces every rotation onto a taken name.
  std::set<std::wstring> placeholders;
  // Covers the current second and the two after it, so the three writes meet taken names as long
  // as they finish within that time.
  for (int seconds = 0; seconds <= 2; ++seconds) {
    const std::wstring name = L"app.logbak." + Stamp(LocalTimeIn(seconds)) + L".log";
    ASSERT_TRUE(WriteBytes(name, "placeholder"));
    placeholders.insert(name);
  }
  CLogger* logger = FreshLogger(m_logPath, 0, 100);
  for (LPCWSTR text : {L"one", L"two", L"three"})
    EXPECT_EQ(0, Write(logger, CLogger::LevelError, text));

  // A multiset keeps duplicates, so a line written twice fails as a lost one does.
  std::multiset<std::string> seen;
  for (const std::wstring& name : Backups()) {
    if (placeholders.count(name) != 0) {
      EXPECT_EQ("placeholder", m_folder.Read(name));
      continue;
    }
    for (const std::string& message : Messages(m_folder.Read(name))) seen.insert(message);
  }
  const std::vector<std::string> current = Messages(ReadLog());
  EXPECT_EQ(std::vector<std::string>{"three"}, current) << "the full file was not moved aside";
  seen.insert(current.begin(), current.end());
  EXPECT_EQ((std::multiset<std::string>{"one", "two", "three"}), seen);
}

TEST_F(CLoggerTest, FailedRenameKeepsAppendingToTheFullFile) {
  const std::string old = "line written before\r\n";
  ASSERT_TRUE(WriteBytes(kLogName, old));
  // An open handle without delete sharing makes the move into the backup fail.
  HandlePtr holder =
      OpenHandle(m_logPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_TRUE(holder);

  // The 21 bytes exceed the limit of 5, so a rotation is due; its failure must not show in the
  // result.
  EXPECT_EQ(0, Write(FreshLogger(m_logPath, 5), CLogger::LevelError, L"line written after"));
  holder.reset();

  const std::string bytes = ReadLog();
  EXPECT_TRUE(Backups().empty());
  ASSERT_EQ(old, bytes.substr(0, old.size()));
  EXPECT_EQ(std::vector<std::string>{"line written after"}, Messages(bytes.substr(old.size())));
}

// 1200 lines of over 100 bytes pass the 4096-byte limit many times, while up to 1000 backups may
// stay, so lines from rotated files can be counted too.
TEST_F(CLoggerTest, ConcurrentWritersNeitherInterleaveNorLoseLines) {
  const int threadCount = 8;
  const int linesPerThread = 150;
  // A small limit makes the threads rotate the file under each other's feet as well.
  FreshLogger(m_logPath, 4096, 1000);
  // Sized before the threads start; a thread writes its own element and the vector is read after
  // the joins, so no lock is needed.
  std::vector<DWORD> ids(threadCount);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([t, &ids] {
      ids[t] = ::GetCurrentThreadId();
      // Thread 2 writes 60 times 'c', so a piece of another thread's line inside its own would
      // show.
      const std::wstring padding(60, static_cast<wchar_t>(L'a' + t));
      for (int i = 0; i < linesPerThread; ++i)
        Log(CLogger::LevelError, L"thread %d line %d %s", t, i, padding.c_str());
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::vector<std::string> lines = SplitLines(ReadLog());
  const std::set<std::wstring> backups = Backups();
  EXPECT_FALSE(backups.empty());
  for (const std::wstring& name : backups) {
    const std::vector<std::string> more = SplitLines(m_folder.Read(name));
    lines.insert(lines.end(), more.begin(), more.end());
  }
  std::vector<std::vector<int>> seen(threadCount, std::vector<int>(linesPerThread, 0));
  const std::regex text(R"(thread (\d+) line (\d+) ([a-z]{60}))");
  for (const std::string& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, kLine)) << line;
    const std::string id = match[2];
    const std::string message = match[3];
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(message, parts, text)) << line;
    const int t = std::stoi(parts[1]);
    const int i = std::stoi(parts[2]);
    // The numbers come from the file, so they are checked before they serve as indexes.
    ASSERT_TRUE(t >= 0 && t < threadCount && i >= 0 && i < linesPerThread) << line;
    EXPECT_EQ(std::to_string(ids[t]), id) << line;
    EXPECT_EQ(std::string(60, static_cast<char>('a' + t)), parts[3].str()) << line;
    ++seen[t][i];
  }
  for (int t = 0; t < threadCount; ++t)
    for (int i = 0; i < linesPerThread; ++i)
      EXPECT_EQ(1, seen[t][i]) << "thread " << t << " line " << i;
}

// Nothing is created to make a bad path work: the missing folder stays missing. A path with a
// folder counts as enabled before it is tried, and WriteLog returns 0 for a dropped line too, so
// its result does not tell whether anything was written.
TEST_F(CLoggerTest, MissingFolderOrUnwritablePathWritesNothing) {
  const std::wstring missingFolder = m_folder.File(L"missing\\");
  const std::wstring folderAsFile = m_folder.File(L"taken.log");
  ASSERT_TRUE(::CreateDirectoryW(folderAsFile.c_str(), nullptr));

  for (const std::wstring& path : {missingFolder + L"app.log", folderAsFile}) {
    SCOPED_TRACE(Narrow(path));
    CLogger* logger = FreshLogger(path, 0);
    EXPECT_TRUE(logger->IsEnabled());
    EXPECT_EQ(0, Write(logger, CLogger::LevelError, L"dropped"));
    Log(CLogger::LevelError, L"dropped");
  }
  EXPECT_FALSE(Exists(missingFolder));
  EXPECT_TRUE(IsFolder(folderAsFile));
  EXPECT_EQ(std::set<std::wstring>{L"taken.log"}, FindNames(m_folder.Path(), L"*"));
}

TEST_F(CLoggerTest, PathWithoutFolderLeavesTheWriterDisabled) {
  wchar_t previous[MAX_PATH + 1] = {};
  ASSERT_NE(0u, ::GetCurrentDirectoryW(MAX_PATH, previous));
  // A bare file name would land in the current directory, so the test's folder is made current to
  // catch it. The old one is restored at the end, since Windows does not remove a folder that is a
  // process's current directory.
  ASSERT_TRUE(::SetCurrentDirectoryW(m_folder.Path().c_str()));

  for (LPCWSTR path : {L"app.log", L"", static_cast<LPCWSTR>(nullptr)}) {
    // FreshLogger takes a std::wstring, which cannot be built from null, so its steps are repeated
    // here.
    CLogger::Release();
    CLogger* logger = CLogger::Instance();
    logger->SetLogFile(path);
    logger->SetLevel(CLogger::LevelDebug);
    EXPECT_FALSE(logger->IsEnabled());
    Log(CLogger::LevelCritical, L"nowhere");
    CLogger::LogModule(CLogger::LevelCritical, L"module", L"nowhere");
  }
  ::SetCurrentDirectoryW(previous);
  EXPECT_TRUE(FindNames(m_folder.Path(), L"*").empty());
}

}  // namespace
