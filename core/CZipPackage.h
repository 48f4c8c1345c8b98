#pragma once
#include <windows.h>

#include <memory>
#include <vector>

// A zip archive read from memory: the UI package, held as the bytes of a file or of a resource.
// Only reading is supported; entry names are matched ignoring letter case.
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

  // Inflates the entry whose name (with '/' separators) matches ignoring case. Entries larger
  // than maxSize are refused unread; corrupt data (bad CRC, short data) is reported as such.
  ReadResult ReadEntry(LPCWSTR name, DWORD maxSize, std::unique_ptr<BYTE[]>& data,
                       DWORD& size) const;

 private:
  BOOL OpenStream();

  std::vector<BYTE> m_owned;  // the archive's bytes when opened from a file
  MemoryStream m_stream;
  void* m_archive = nullptr;  // minizip handle, owned
};
