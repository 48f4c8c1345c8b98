// Reading a 4 MB package entry through the system's look-up (the package cache emptied before
// every read), against inflating the entry's own deflated bytes with zlib and checking their
// CRC, as any reader must.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchSystem.h"
#include "bench/support/BenchTable.h"
#include "bench/support/Stopwatch.h"
#include "core/FileBytes.h"
#include "core/TavSystem.h"

namespace {

const char* const kName = "PackageRead";
const char kEntry[] = "data/big.bin";
const wchar_t kEntryName[] = L"data\\big.bin";
const DWORD kEntrySize = 4194304;
const int kIterations = 20;

// One entry of a zip archive, as its local header describes it.
struct DeflatedEntry {
  const BYTE* data = nullptr;
  DWORD size = 0;
  DWORD inflatedSize = 0;
  DWORD crc = 0;
};

DWORD Read32(const BYTE* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<DWORD>(at[3]) << 24);
}

WORD Read16(const BYTE* at) {
  return static_cast<WORD>(at[0] | (at[1] << 8));
}

// The package's entries in file order, through their local headers (the benchmarks' package
// is written without data descriptors, so every header holds the sizes).
bool FindEntry(const std::vector<BYTE>& archive, const char* name, DeflatedEntry& entry) {
  const size_t nameLength = std::strlen(name);
  size_t at = 0;
  while (at + 30 <= archive.size() && Read32(&archive[at]) == 0x04034b50) {
    const BYTE* header = &archive[at];
    const DWORD size = Read32(header + 18);
    const size_t headerSize = 30 + Read16(header + 26) + Read16(header + 28);
    if (at + headerSize + size > archive.size()) return false;
    if (Read16(header + 8) == Z_DEFLATED && Read16(header + 26) == nameLength &&
        std::memcmp(header + 30, name, nameLength) == 0) {
      entry = DeflatedEntry{header + headerSize, size, Read32(header + 22), Read32(header + 14)};
      return true;
    }
    at += headerSize + size;
  }
  return false;
}

// Inflates the entry into out and checks its CRC; FALSE when either fails.
bool Inflate(const DeflatedEntry& entry, std::vector<Bytef>& out) {
  z_stream stream = {};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(entry.data);
  stream.avail_in = entry.size;
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  return result == Z_STREAM_END && crc32(0, out.data(), static_cast<uInt>(out.size())) == entry.crc;
}

void PackageRead(benchmark::State& state) {
  BenchSystem system;
  if (!system.IsReady()) return state.SkipWithError("bench.ui is missing beside the program");
  state.SetLabel("4 MB");
  std::vector<BYTE> archive;
  DeflatedEntry entry;
  if (!ReadFileBytes(TavSystem::GetExePath() + L"bench.ui", archive) ||
      !FindEntry(archive, kEntry, entry) || entry.inflatedSize != kEntrySize) {
    return state.SkipWithError("the 4 MB entry is not in bench.ui");
  }
  std::vector<Bytef> out(entry.inflatedSize);
  TavSystem* tav = TavSystem::Instance();
  double floor = 0;
  for (auto _ : state) {
    tav->ClearZipCache();
    Stopwatch watch;
    DWORD size = 0;
    const BYTE* bytes = tav->ReadZipFile(kEntryName, size);
    state.SetIterationTime(watch.Seconds());
    if (!bytes || size != kEntrySize) return state.SkipWithError("the 4 MB entry is not read");

    watch.Restart();
    if (!Inflate(entry, out)) return state.SkipWithError("the entry does not inflate");
    floor += watch.Seconds();
  }
  state.counters["floor"] = BenchTable::Side(floor);
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark(kName, &PackageRead)
      ->Iterations(kIterations)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  BenchTable::AddNote(kName,
                      "framework: TavSystem::ReadZipFile with the package cache emptied first; "
                      "floor: inflate of the entry's deflated bytes and its CRC, into a buffer "
                      "made once");
  return true;
}();

}  // namespace
