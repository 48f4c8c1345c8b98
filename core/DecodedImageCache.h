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
// and decoding is by far the dearest part of building them. The content itself is the key, so
// a skin file replaced while the program runs is decoded anew. The decoded picture is handed
// out in two ways: shared (Share), for controls that only draw it, which then all hold the one
// picture; or as a copy of the caller's own (Decode), for code that changes its picture or
// must delete it itself. A shared picture is read-only: no frame selection, pixel writes,
// rotation or other change, since every holder would see it; GDI+ objects are not to be used
// by two threads at once either, which holds since only the UI thread draws. Animated images
// are never kept: choosing their frame changes them, so each load gets its own. The cache must
// be emptied while GDI+ still runs; a shared picture lives on while a holder keeps it.
class DecodedImageCache {
 public:
  static constexpr size_t kMaxEntries = 128;

  DecodedImageCache() = default;
  ~DecodedImageCache();
  DecodedImageCache(const DecodedImageCache&) = delete;
  DecodedImageCache& operator=(const DecodedImageCache&) = delete;

  // The one decoded picture of these bytes, shared read-only; null when they hold none. An
  // animated image comes decoded for this caller alone.
  std::shared_ptr<Gdiplus::Image> Share(const BYTE* bytes, DWORD size,
                                        BOOL useEmbeddedColorManagement);
  // A decoded copy of the image in the bytes that the caller owns; FALSE (image null) when
  // they hold none.
  BOOL Decode(const BYTE* bytes, DWORD size, BOOL useEmbeddedColorManagement,
              Gdiplus::Image*& image);
  void Clear();
  size_t GetCount() const;
  // More than one frame in some dimension (pages, time); TRUE as well when GDI+ cannot tell.
  static bool IsAnimated(Gdiplus::Image& image);

 private:
  struct Entry {
    std::vector<BYTE> bytes;
    BOOL colorManaged;
    std::shared_ptr<Gdiplus::Image> decoded;
  };

  static std::unique_ptr<Gdiplus::Image> DecodeNew(const BYTE* bytes, DWORD size,
                                                   BOOL colorManaged);
  static uint64_t KeyOf(const BYTE* bytes, DWORD size, BOOL useEmbeddedColorManagement);
  const Entry* Find(uint64_t key, const BYTE* bytes, DWORD size, BOOL colorManaged) const;
  void Keep(uint64_t key, Entry entry);

  mutable std::mutex m_lock;
  std::unordered_multimap<uint64_t, Entry> m_entries;
  std::deque<uint64_t> m_order;  // keys in the order they came, for dropping the oldest
};
