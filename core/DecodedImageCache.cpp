/*
 * Looks decoded pictures up by a hash of their bytes and the colour flag, and decodes only on a
 * miss. Share and Decode take the same path: hash, search under the lock, decode with the lock
 * released, then store under the lock again. The map and the key queue form one state guarded by
 * m_lock; Find and Keep do not take it themselves, so their caller must hold it. Two threads that
 * miss together may both store the same bytes, which the multimap allows.
 */
#include "core/DecodedImageCache.h"

#include <cstring>

#include "core/ImageHelpers.h"

bool DecodedImageCache::IsAnimated(Gdiplus::Image& image) {
  const UINT dimensions = image.GetFrameDimensionsCount();
  if (dimensions == 0) return false;
  std::vector<GUID> ids(dimensions);
  // A failed query counts as animated, which keeps the image out of the cache.
  if (image.GetFrameDimensionsList(ids.data(), dimensions) != Gdiplus::Ok) return true;
  for (const GUID& id : ids) {
    if (image.GetFrameCount(&id) > 1) return true;
  }
  return false;
}

DecodedImageCache::~DecodedImageCache() {
  Clear();
}

uint64_t DecodedImageCache::KeyOf(const BYTE* bytes, DWORD size, BOOL colorManaged) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (DWORD i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  // The flag is folded in by a fixed XOR, so the same bytes get different keys with and without
  // colour management.
  return hash ^ (colorManaged ? 0x9E3779B97F4A7C15ull : 0);
}

// Equal hashes do not prove equal content, so each candidate is compared by flag, length and
// bytes. The pointer returned holds only while the lock does, since Keep or Clear may erase the
// entry.
const DecodedImageCache::Entry* DecodedImageCache::Find(uint64_t key, const BYTE* bytes, DWORD size,
                                                        BOOL colorManaged) const {
  auto range = m_entries.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    const Entry& entry = it->second;
    if (entry.colorManaged == colorManaged && entry.bytes.size() == size &&
        std::memcmp(entry.bytes.data(), bytes, size) == 0) {
      return &entry;
    }
  }
  return nullptr;
}

std::shared_ptr<Gdiplus::Image> DecodedImageCache::Share(const BYTE* bytes, DWORD size,
                                                         BOOL useEmbeddedColorManagement) {
  if (!bytes || size == 0) return nullptr;
  const BOOL colorManaged = useEmbeddedColorManagement ? TRUE : FALSE;
  const uint64_t key = KeyOf(bytes, size, colorManaged);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (const Entry* known = Find(key, bytes, size, colorManaged)) return known->decoded;
  }
  std::unique_ptr<Gdiplus::Image> decoded = DecodeNew(bytes, size, colorManaged);
  if (!decoded) return nullptr;
  std::shared_ptr<Gdiplus::Image> image(decoded.release());
  if (IsAnimated(*image)) return image;
  std::lock_guard<std::mutex> hold(m_lock);
  Keep(key, Entry{std::vector<BYTE>(bytes, bytes + size), colorManaged, image});
  return image;
}

BOOL DecodedImageCache::Decode(const BYTE* bytes, DWORD size, BOOL useEmbeddedColorManagement,
                               Gdiplus::Image*& image) {
  image = nullptr;
  if (!bytes || size == 0) return FALSE;
  const BOOL colorManaged = useEmbeddedColorManagement ? TRUE : FALSE;
  const uint64_t key = KeyOf(bytes, size, colorManaged);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (const Entry* known = Find(key, bytes, size, colorManaged)) {
      // Cloned under the lock, as another thread could drop the entry after it. If the clone
      // fails, the bytes are decoded anew below.
      image = known->decoded->Clone();
      if (image) return TRUE;
    }
  }
  std::unique_ptr<Gdiplus::Image> decoded = DecodeNew(bytes, size, colorManaged);
  if (!decoded) return FALSE;
  // A copy may lose an animated image's frames: the caller takes the one decoded.
  if (IsAnimated(*decoded)) {
    image = decoded.release();
    return TRUE;
  }
  image = decoded->Clone();
  if (!image) {
    image = decoded.release();  // no copy to be had: the caller takes the only one
    return TRUE;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  Keep(key, Entry{std::vector<BYTE>(bytes, bytes + size), colorManaged,
                  std::shared_ptr<Gdiplus::Image>(decoded.release())});
  return TRUE;
}

std::unique_ptr<Gdiplus::Image> DecodedImageCache::DecodeNew(const BYTE* bytes, DWORD size,
                                                             BOOL colorManaged) {
  Gdiplus::Image* decoded = nullptr;
  if (!LoadImageFromMemory(bytes, size, colorManaged, decoded)) return nullptr;
  return std::unique_ptr<Gdiplus::Image>(decoded);
}

// Each call adds one entry and one key, keeping both containers in step. Once 128 entries are
// held, the one under the front key makes room; a picture already shared lives on through its
// holders.
void DecodedImageCache::Keep(uint64_t key, Entry entry) {
  if (m_entries.size() >= kMaxEntries && !m_order.empty()) {
    auto oldest = m_entries.find(m_order.front());
    if (oldest != m_entries.end()) m_entries.erase(oldest);
    m_order.pop_front();
  }
  m_entries.emplace(key, std::move(entry));
  m_order.push_back(key);
}

void DecodedImageCache::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_entries.clear();
  m_order.clear();
}

size_t DecodedImageCache::GetCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_entries.size();
}
