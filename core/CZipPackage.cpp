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

DWORD CZipPackage::ArchiveLengthWithoutComment(const BYTE* data, DWORD size) {
  const DWORD kRecord = 22;  // the end-of-directory record without its comment
  const DWORD kLongestComment = 0xFFFF;
  if (!data || size < kRecord) return size;
  const DWORD lowest = size - kRecord > kLongestComment ? size - kRecord - kLongestComment : 0;
  DWORD lastFound = 0;
  for (DWORD at = size - kRecord + 1; at-- > lowest;) {
    if (data[at] != 0x50 || data[at + 1] != 0x4B || data[at + 2] != 0x05 || data[at + 3] != 0x06) {
      continue;
    }
    const DWORD comment = data[at + 20] | (static_cast<DWORD>(data[at + 21]) << 8);
    // A comment may hold the record's signature itself: the true record's comment reaches
    // exactly to the end.
    if (at + kRecord + comment == size) return at + kRecord;
    if (lastFound == 0) lastFound = at + kRecord;
  }
  return lastFound ? lastFound : size;
}

BOOL CZipPackage::OpenMemory(const BYTE* data, DWORD size) {
  Close();
  if (!data || size == 0) return FALSE;
  return OpenStream(data, size);
}

BOOL CZipPackage::OpenOwned(std::vector<BYTE> bytes) {
  Close();
  if (bytes.empty()) return FALSE;
  m_owned = std::move(bytes);
  if (OpenStream(m_owned.data(), static_cast<DWORD>(m_owned.size()))) return TRUE;
  m_owned.clear();
  return FALSE;
}

BOOL CZipPackage::OpenStream(const BYTE* data, DWORD size) {
  // minizip looks for the end-of-directory record only within the last 65535 bytes, which a
  // record with the longest comment (22 + 65535 bytes) does not fit in. Nothing reads the
  // comment, so minizip is shown the archive as ending with the record.
  m_stream = MemoryStream{data, ArchiveLengthWithoutComment(data, size), 0, false};
  zlib_filefunc_def functions = {};
  functions.zopen_file = &ZipOpen;
  functions.zread_file = &ZipRead;
  functions.zwrite_file = &ZipWrite;
  functions.ztell_file = &ZipTell;
  functions.zseek_file = &ZipSeek;
  functions.zclose_file = &ZipClose;
  functions.zerror_file = &ZipError;
  m_archive = unzOpen2(reinterpret_cast<const char*>(&m_stream), &functions);
  if (!m_archive) {
    m_stream = MemoryStream{};
    return FALSE;
  }
  IndexEntries();
  return TRUE;
}

std::string CZipPackage::IndexKey(const std::string& name) {
  // The letters minizip's own case-insensitive comparison folds: ASCII only.
  std::string key = name;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

void CZipPackage::IndexEntries() {
  // minizip's own look-up walks the whole directory for every name, and in an archive that
  // says it holds 65535 entries (the count that also means "more") it walks past the last
  // one, which leaves the archive without a current entry: every later look-up then fails.
  // The directory is walked once here instead, until it ends.
  auto archive = static_cast<unzFile>(m_archive);
  m_entries.clear();
  std::vector<char> name(1024);
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK;
       status = unzGoToNextFile(archive)) {
    unz_file_info64 info = {};
    if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()),
                                nullptr, 0, nullptr, 0) != UNZ_OK) {
      break;
    }
    if (info.size_filename >= name.size()) {
      name.resize(info.size_filename + 1);
      if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()),
                                  nullptr, 0, nullptr, 0) != UNZ_OK) {
        break;
      }
    }
    unz64_file_pos position = {};
    if (unzGetFilePos64(archive, &position) != UNZ_OK) break;
    // The first of several entries of one name is the one found, as minizip's look-up did.
    m_entries.emplace(IndexKey(std::string(name.data(), info.size_filename)),
                      EntryPosition{position.pos_in_zip_directory, position.num_of_file});
  }
}

void CZipPackage::Close() {
  if (m_archive) unzClose(static_cast<unzFile>(m_archive));
  m_archive = nullptr;
  m_stream = MemoryStream{};
  m_owned.clear();
  m_entries.clear();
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
  const auto found = m_entries.find(IndexKey(entryName));
  if (found == m_entries.end()) return ReadResult::kNotFound;
  const unz64_file_pos position = {found->second.directoryOffset, found->second.number};
  if (unzGoToFilePos64(archive, &position) != UNZ_OK) return ReadResult::kCorrupt;
  unz_file_info64 info = {};
  if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return ReadResult::kCorrupt;
  }
  if (info.uncompressed_size == 0) return ReadResult::kEmpty;
  if (info.uncompressed_size > maxSize) return ReadResult::kTooLarge;
  // Built without decryption: an encrypted entry would be inflated from its cipher text.
  const uLong kEncrypted = 1;
  if (info.flag & kEncrypted) return ReadResult::kCorrupt;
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
