#pragma once
#include <string>
#include <vector>

// Writes a small zip archive of stored entries, each of which can be damaged the ways broken
// packages are: data that does not match its CRC, an encrypted entry, a local header that lies
// outside the archive.
class TestZipWriter {
 public:
  enum class Damage { kNone, kBadCrc, kEncrypted, kHeaderOutside };

  void Add(const std::string& name, const std::string& data, Damage damage = Damage::kNone);
  // The whole archive, with its central directory and end record.
  std::string Bytes() const;

 private:
  struct Entry {
    std::string name;
    std::string data;
    Damage damage;
  };
  std::vector<Entry> m_entries;
};
