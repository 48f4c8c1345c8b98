/*
 * Builds the archive in memory in one pass over the queued entries. Local headers with their data
 * grow in one string and the central directory in another, so each directory record can hold the
 * offset its local header has just been given. The end record comes last and takes its sizes and
 * the directory's offset from the lengths of the two strings.
 */
#include "tests/support/TestZipWriter.h"

#include <zlib.h>

#include <cstdint>

namespace {

// Low byte first, as zip stores numbers: 0x0403 goes out as 03 04. Bits above the sixteenth are
// dropped.
void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

void TestZipWriter::Add(const std::string& name, const std::string& data, Damage damage) {
  m_entries.push_back({name, data, damage});
}

std::string TestZipWriter::Bytes() const {
  std::string local, central;
  for (const Entry& entry : m_entries) {
    uint32_t crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.data.data()),
                         static_cast<uInt>(entry.data.size()));
    // XOR with a nonzero constant changes whatever CRC came out, and both headers get the same
    // wrong value, so they agree with each other but not with the data.
    if (entry.damage == Damage::kBadCrc) crc ^= 0x5A5A5A5A;
    const uint32_t flags = entry.damage == Damage::kEncrypted ? 1 : 0;
    const uint32_t size = static_cast<uint32_t>(entry.data.size());
    const uint32_t name = static_cast<uint32_t>(entry.name.size());
    // Read before this entry's header is appended, so the first entry has offset 0.
    const uint32_t offset =
        entry.damage == Damage::kHeaderOutside ? 0x7FFFFF00u : static_cast<uint32_t>(local.size());

    Put32(local, 0x04034B50);
    Put16(local, 10);  // version needed
    Put16(local, flags);
    Put16(local, 0);  // stored
    Put32(local, 0);  // time and date
    Put32(local, crc);
    // Compressed and full size are equal because the data is stored as it is.
    Put32(local, size);
    Put32(local, size);
    Put16(local, name);
    Put16(local, 0);
    local += entry.name;
    local += entry.data;

    Put32(central, 0x02014B50);
    Put16(central, 20);  // version made by
    Put16(central, 10);
    Put16(central, flags);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, crc);
    Put32(central, size);
    Put32(central, size);
    Put16(central, name);
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, 0);  // external attributes
    Put32(central, offset);
    central += entry.name;
  }
  std::string archive = local + central;
  Put32(archive, 0x06054B50);
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, static_cast<uint32_t>(m_entries.size()));
  Put16(archive, static_cast<uint32_t>(m_entries.size()));
  Put32(archive, static_cast<uint32_t>(central.size()));
  Put32(archive, static_cast<uint32_t>(local.size()));
  Put16(archive, 0);
  return archive;
}
