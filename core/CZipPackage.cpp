#include "core/CZipPackage.h"

#include <unzip.h>

#include <cstring>
#include <string>

#include "core/TextConvert.h"

namespace {

using Stream = CZipPackage::MemoryStream;

// The "file name" minizip hands to the open callback is the stream itself.
voidpf ZCALLBACK ZipOpen(voidpf, const char* name, int) {
  return const_cast<char*>(name);
}

uLong ZCALLBACK ZipRead(voidpf, voidpf handle, void* buffer, uLong size) {
  auto* stream = static_cast<Stream*>(handle);
  DWORD left = stream->size - stream->position;
  DWORD count = size < left ? static_cast<DWORD>(size) : left;
  std::memcpy(buffer, stream->data + stream->position, count);
  stream->position += count;
  if (count < size) stream->failed = true;
  return count;
}

uLong ZCALLBACK ZipWrite(voidpf, voidpf, const void*, uLong) {
  return 0;
}

long ZCALLBACK ZipTell(voidpf, voidpf handle) {
  return static_cast<long>(static_cast<Stream*>(handle)->position);
}

long ZCALLBACK ZipSeek(voidpf, voidpf handle, uLong offset, int origin) {
  auto* stream = static_cast<Stream*>(handle);
  unsigned long long base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = stream->position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = stream->size;
      break;
    default:
      return -1;
  }
  unsigned long long target = base + offset;
  if (target > stream->size) return -1;  // a seek past the end is a broken archive
  stream->position = static_cast<DWORD>(target);
  return 0;
}

int ZCALLBACK ZipClose(voidpf, voidpf) {
  return 0;
}

int ZCALLBACK ZipError(voidpf, voidpf handle) {
  return static_cast<Stream*>(handle)->failed ? 1 : 0;
}

}  // namespace

CZipPackage::~CZipPackage() {
  Close();
}

BOOL CZipPackage::OpenMemory(const BYTE* data, DWORD size) {
  Close();
  if (!data || size == 0) return FALSE;
  m_stream = MemoryStream{data, size, 0, false};
  return OpenStream();
}

BOOL CZipPackage::OpenOwned(std::vector<BYTE> bytes) {
  Close();
  if (bytes.empty()) return FALSE;
  m_owned = std::move(bytes);
  m_stream = MemoryStream{m_owned.data(), static_cast<DWORD>(m_owned.size()), 0, false};
  if (OpenStream()) return TRUE;
  m_owned.clear();
  return FALSE;
}

BOOL CZipPackage::OpenStream() {
  zlib_filefunc_def functions = {};
  functions.zopen_file = &ZipOpen;
  functions.zread_file = &ZipRead;
  functions.zwrite_file = &ZipWrite;
  functions.ztell_file = &ZipTell;
  functions.zseek_file = &ZipSeek;
  functions.zclose_file = &ZipClose;
  functions.zerror_file = &ZipError;
  m_archive = unzOpen2(reinterpret_cast<const char*>(&m_stream), &functions);
  return m_archive != nullptr;
}

void CZipPackage::Close() {
  if (m_archive) unzClose(static_cast<unzFile>(m_archive));
  m_archive = nullptr;
  m_stream = MemoryStream{};
  m_owned.clear();
}

CZipPackage::ReadResult CZipPackage::ReadEntry(LPCWSTR name, DWORD maxSize,
                                               std::unique_ptr<BYTE[]>& data, DWORD& size) const {
  data.reset();
  size = 0;
  auto archive = static_cast<unzFile>(m_archive);
  std::string entryName;
  if (!archive || !name || !WideToUtf8(name, entryName) || entryName.empty()) {
    return ReadResult::kNotFound;
  }
  if (unzLocateFile(archive, entryName.c_str(), 2) != UNZ_OK) return ReadResult::kNotFound;
  unz_file_info info = {};
  if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return ReadResult::kCorrupt;
  }
  if (info.uncompressed_size == 0) return ReadResult::kEmpty;
  if (info.uncompressed_size > maxSize) return ReadResult::kTooLarge;
  if (unzOpenCurrentFile(archive) != UNZ_OK) return ReadResult::kCorrupt;
  const DWORD expected = static_cast<DWORD>(info.uncompressed_size);
  std::unique_ptr<BYTE[]> bytes(new BYTE[expected]);
  int read = unzReadCurrentFile(archive, bytes.get(), expected);
  // Closing checks the CRC once the whole entry has been read.
  int closed = unzCloseCurrentFile(archive);
  if (read != static_cast<int>(expected) || closed != UNZ_OK) return ReadResult::kCorrupt;
  data = std::move(bytes);
  size = expected;
  return ReadResult::kOk;
}
