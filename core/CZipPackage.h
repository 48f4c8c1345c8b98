#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// A zip archive read from memory: the UI package, held as the bytes of a file or of a resource.
// Only reading is supported; entry names are matched ignoring letter case (ASCII letters, as
// the archive's names are UTF-8 bytes). The central directory is read once, when the archive
// opens, into an index of names.
class CZipPackage {
 public:
  enum class ReadResult { kOk, kNotFound, kEmpty, kTooLarge, kCorrupt };

  // Where the archive reads from, for minizip's read callbacks.
  struct MemoryStream {
    const BYTE* data = nullptr;
    DWORD size = 0;
    DWORD position = 0;
    // Set by a short read: minizip takes a short read that reports no error for zero bytes,
    // which would let a truncated archive open with made-up records.
    bool failed = false;
  };

  CZipPackage() = default;
  CZipPackage(const CZipPackage&) = delete;
  CZipPackage& operator=(const CZipPackage&) = delete;
  ~CZipPackage();

  // Opens an archive over bytes that the caller keeps alive while it is open (a resource).
  BOOL OpenMemory(const BYTE* data, DWORD size);
  // Opens an archive over bytes it keeps itself (a file read whole).
  BOOL OpenOwned(std::vector<BYTE> bytes);
  void Close();
  BOOL IsOpen() const { return m_archive != nullptr; }
  // Entries the index holds (names met more than once count once).
  size_t GetEntryCount() const { return m_entries.size(); }

  // The length of the archive up to the end of its end-of-directory record: the record that
  // the comment length it holds places exactly at the end, else the last one within reach of
  // the end (a comment holds at most 65535 bytes); size itself when there is none.
  static DWORD ArchiveLengthWithoutComment(const BYTE* data, DWORD size);

  // Inflates the entry whose name (with '/' separators) matches ignoring case; of several such
  // entries, the first. Entries larger than maxSize are refused unread; encrypted entries and
  // corrupt data (bad CRC, short data, a header outside the archive) are reported as corrupt.
  ReadResult ReadEntry(LPCWSTR name, DWORD maxSize, std::unique_ptr<BYTE[]>& data,
                       DWORD& size) const;

 private:
  // Where an entry's record lies in the central directory (minizip's unz64_file_pos).
  struct EntryPosition {
    unsigned long long directoryOffset = 0;
    unsigned long long number = 0;
  };

  BOOL OpenStream(const BYTE* data, DWORD size);
  void IndexEntries();
  static std::string IndexKey(const std::string& name);

  std::vector<BYTE> m_owned;  // the archive's bytes when opened from a file
  MemoryStream m_stream;
  void* m_archive = nullptr;                                 // minizip handle, owned
  std::unordered_map<std::string, EntryPosition> m_entries;  // by IndexKey of the name
};
