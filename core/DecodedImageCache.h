#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// Skin images decoded once per distinct content: many controls usually name the same strip,
// and decoding is by far the dearest part of building them. Each caller gets its own copy of
// the decoded picture (a clone it owns), so controls stay free to keep and delete theirs. The
// content itself is the key, so a skin file replaced while the program runs is decoded anew.
// Animated images are never kept (a copy may lose their frames). The cache must be emptied
// while GDI+ still runs.
class DecodedImageCache {
 public:
  static constexpr size_t kMaxEntries = 128;

  DecodedImageCache() = default;
  ~DecodedImageCache();
  DecodedImageCache(const DecodedImageCache&) = delete;
  DecodedImageCache& operator=(const DecodedImageCache&) = delete;

  // A decoded copy of the image in the bytes; FALSE (image null) when they hold none.
  BOOL Decode(const BYTE* bytes, DWORD size, BOOL useEmbeddedColorManagement,
              Gdiplus::Image*& image);
  void Clear();
  size_t GetCount() const;

 private:
  struct Entry {
    std::vector<BYTE> bytes;
    BOOL colorManaged;
    std::unique_ptr<Gdiplus::Image> decoded;
  };

  static uint64_t KeyOf(const BYTE* bytes, DWORD size, BOOL useEmbeddedColorManagement);
  const Entry* Find(uint64_t key, const BYTE* bytes, DWORD size, BOOL colorManaged) const;
  void Keep(uint64_t key, Entry entry);

  mutable std::mutex m_lock;
  std::unordered_multimap<uint64_t, Entry> m_entries;
  std::deque<uint64_t> m_order;  // keys in the order they came, for dropping the oldest
};
