// The package reader over archives made by standard zip writers at the format's edges, and over
// archives damaged the ways broken packages are.
#include "core/CZipPackage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/FileBytes.h"
#include "tests/support/TestZipWriter.h"

namespace {

std::wstring EdgeArchive(const std::string& name) {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring path(module);
  return path.substr(0, path.rfind(L'\\') + 1) + L"zip-edges\\" +
         std::wstring(name.begin(), name.end());
}

// Number 7 gives e/00007.txt. The entry's content is the same five digits, so a look-up that lands
// on the wrong entry shows in the text.
std::wstring EntryName(int number) {
  wchar_t name[32];
  swprintf(name, 32, L"e/%05d.txt", number);
  return name;
}

// Checks the result code and returns the content, or an empty string when no data came back.
// Callers that expect a failure ignore the return value.
std::string Read(const CZipPackage& package, const std::wstring& name,
                 CZipPackage::ReadResult expected = CZipPackage::ReadResult::kOk) {
  std::unique_ptr<BYTE[]> data;
  DWORD size = 0;
  EXPECT_EQ(expected, package.ReadEntry(name.c_str(), 1024, data, size)) << name;
  return data ? std::string(reinterpret_cast<const char*>(data.get()), size) : std::string();
}

std::vector<BYTE> Bytes(const std::string& text) {
  return std::vector<BYTE>(text.begin(), text.end());
}

// Entries are numbered from 0, so the count is also the first number that is absent.
struct EdgeCase {
  const char* file;
  int entries;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EdgeCase; without it, failures would print the raw bytes of the struct.
void PrintTo(const EdgeCase& edge, std::ostream* out) {
  *out << edge.file;
}

class ZipEdges : public testing::TestWithParam<EdgeCase> {};

}  // namespace

TEST_P(ZipEdges, OpensAndFindsEveryEntry) {
  const EdgeCase& edge = GetParam();
  std::vector<BYTE> bytes;
  ASSERT_TRUE(ReadFileBytes(EdgeArchive(edge.file).c_str(), bytes)) << "made at build time";
  CZipPackage package;
  ASSERT_TRUE(package.OpenOwned(std::move(bytes)));
  EXPECT_EQ(static_cast<size_t>(edge.entries), package.GetEntryCount());
  // A name that is not there first: it must leave every later look-up working.
  Read(package, L"e/missing.txt", CZipPackage::ReadResult::kNotFound);
  for (int number = 0; number < edge.entries; ++number) {
    char digits[8];
    std::snprintf(digits, sizeof(digits), "%05d", number);
    // ASSERT stops at the first wrong entry instead of reporting tens of thousands.
    ASSERT_EQ(digits, Read(package, EntryName(number)));
  }
  EXPECT_EQ("00000", Read(package, L"E/00000.TXT")) << "any letter case";
  Read(package, EntryName(edge.entries), CZipPackage::ReadResult::kNotFound);
}

// The counts lie around 65535, the largest value of the 16-bit entry count in a zip end record,
// which is also the longest comment its 16-bit length allows.
INSTANTIATE_TEST_SUITE_P(
    Writers, ZipEdges,
    testing::Values(EdgeCase{"python-65534.zip", 65534}, EdgeCase{"python-65535.zip", 65535},
                    EdgeCase{"python-65536.zip", 65536}, EdgeCase{"python-70000.zip", 70000},
                    EdgeCase{"python-comment-1.zip", 3}, EdgeCase{"python-comment-65535.zip", 3},
                    EdgeCase{"python-comment-65535-many.zip", 65535},
                    EdgeCase{"python-zip64-entries.zip", 5}, EdgeCase{"infozip-65535.zip", 65535},
                    EdgeCase{"infozip-70000.zip", 70000}, EdgeCase{"infozip-zip64.zip", 5}),
    [](const testing::TestParamInfo<EdgeCase>& info) {
      std::string name = info.param.file;
      // Test names may hold only letters, digits and underscores: python-comment-1.zip becomes
      // python_comment_1.
      name = name.substr(0, name.find('.'));
      for (char& c : name) {
        if (c == '-') c = '_';
      }
      return name;
    });

TEST(CZipPackage, EndRecordIsTheOneItsCommentLengthPlacesAtTheEnd) {
  // Makes an end record of 22 bytes: 4 of signature, 16 zeros and the comment length, low byte
  // first.
  auto record = [](unsigned comment) {
    std::string bytes = "PK\x05\x06" + std::string(16, '\0');
    bytes += static_cast<char>(comment & 0xFF);
    bytes += static_cast<char>(comment >> 8);
    return bytes;
  };
  const std::string data(100, 'd');
  // 22 + 10 = 32 bytes. The inner record claims no comment but 10 bytes follow it, so it must lose
  // to the outer one, whose 32 fits.
  const std::string fakeRecordInComment = record(0) + std::string(10, 'c');
  // With 100 bytes of data, a record found ends at 100 + 22 = 122. When none is found, the full
  // length comes back, as in 22 + 65536 = 65558.
  const struct {
    const char* what;
    std::string archive;
    DWORD length;
  } cases[] = {
      {"no comment", data + record(0), 122},
      {"a comment", data + record(5) + "ccccc", 122},
      {"the longest comment", data + record(65535) + std::string(65535, 'c'), 122},
      {"a comment holding a record", data + record(32) + fakeRecordInComment, 122},
      {"a comment cut short: the last record", data + record(40) + "cc", 122},
      {"a record too far from the end", record(0) + std::string(65536, 'c'), 65558},
      {"no record", data, 100},
      {"shorter than a record", "PK\x05\x06", 4},
  };
  for (const auto& c : cases) {
    const std::vector<BYTE> bytes = Bytes(c.archive);
    EXPECT_EQ(c.length, CZipPackage::ArchiveLengthWithoutComment(bytes.data(),
                                                                 static_cast<DWORD>(bytes.size())))
        << c.what;
  }
}

TEST(CZipPackage, DamagedEntriesAreCorruptAndTheOthersStillRead) {
  using Damage = TestZipWriter::Damage;
  TestZipWriter writer;
  writer.Add("first.txt", "first");
  writer.Add("crc.txt", "damaged", Damage::kBadCrc);
  writer.Add("secret.txt", "encrypted", Damage::kEncrypted);
  writer.Add("outside.txt", "far away", Damage::kHeaderOutside);
  writer.Add("last.txt", "last");
  CZipPackage package;
  // Opening must succeed despite three bad entries: their damage is reported when each is read.
  ASSERT_TRUE(package.OpenOwned(Bytes(writer.Bytes())));
  for (LPCWSTR name : {L"crc.txt", L"secret.txt", L"outside.txt"}) {
    Read(package, name, CZipPackage::ReadResult::kCorrupt);
  }
  EXPECT_EQ("first", Read(package, L"first.txt"));
  EXPECT_EQ("last", Read(package, L"LAST.TXT"));
}

TEST(CZipPackage, CutArchivesDoNotOpen) {
  TestZipWriter writer;
  writer.Add("xml/resource.xml", "<root/>");
  const std::string whole = writer.Bytes();
  // The cuts run from nothing left to a single byte missing.
  for (size_t length : {size_t{0}, size_t{10}, whole.size() / 2, whole.size() - 1}) {
    CZipPackage package;
    EXPECT_FALSE(package.OpenOwned(Bytes(whole.substr(0, length)))) << length;
  }
  CZipPackage package;
  // Shows that the uncut archive opens, so the failures above come from the cuts and not from the
  // writer.
  EXPECT_TRUE(package.OpenOwned(Bytes(whole)));
}
