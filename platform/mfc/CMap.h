#pragma once
// Hash map with the names and meanings of MFC's CMap. Keys hash with HashKey<ARG_KEY> and
// compare with CompareElements (operator== unless specialised), so
// CMap<CString, LPCTSTR, ...> is case-sensitive.
//
// Entries live in nodes of their own, so a reference from operator[] stays valid until its
// entry is removed, as with MFC. Iteration runs over a dense array of the nodes from its end
// towards its start, and a removal moves the last node into the hole: the moved node has
// then already been visited, so removing the entry just returned by GetNextAssoc is safe.
#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/CString.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
  return *pElement1 == *pElement2;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
 public:
  // The block size is MFC's node allocation granularity; nodes are allocated one by one
  // here, so it is accepted and has no effect.
  explicit CMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  INT_PTR GetCount() const { return static_cast<INT_PTR>(m_order.size()); }
  INT_PTR GetSize() const { return GetCount(); }
  BOOL IsEmpty() const { return m_order.empty(); }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    const Node* node = Find(key, HashKey<ARG_KEY>(key));
    if (!node) return FALSE;
    rValue = node->value;
    return TRUE;
  }

  // Inserts a default value when the key is new.
  VALUE& operator[](ARG_KEY key) {
    const UINT hash = HashKey<ARG_KEY>(key);
    if (Node* node = Find(key, hash)) return node->value;
    return Insert(key, hash).value;
  }

  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

  BOOL RemoveKey(ARG_KEY key) {
    if (m_buckets.empty()) return FALSE;
    Node** link = &m_buckets[BucketOf(HashKey<ARG_KEY>(key))];
    for (; *link; link = &(*link)->next) {
      if (CompareElements(&(*link)->key, &key)) break;
    }
    if (!*link) return FALSE;
    Node* node = *link;
    *link = node->next;
    Discard(node->slot);
    return TRUE;
  }

  void RemoveAll() {
    m_buckets.clear();
    m_order.clear();
  }

  POSITION GetStartPosition() const {
    return m_order.empty() ? nullptr : ToPosition(m_order.size() - 1);
  }

  // Gives the entry at rNextPosition and moves it on; NULL after the last entry. A position
  // left stale by other removals is clamped to the entries that remain.
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    if (!rNextPosition || m_order.empty()) {
      rNextPosition = nullptr;
      return;
    }
    size_t slot = m_order.size() - 1;
    if (rNextPosition != BEFORE_START_POSITION) {
      slot = std::min(slot, reinterpret_cast<std::uintptr_t>(rNextPosition) - 1);
    }
    const Node& node = *m_order[slot];
    rKey = node.key;
    rValue = node.value;
    rNextPosition = slot == 0 ? nullptr : ToPosition(slot - 1);
  }

 private:
  struct Node {
    KEY key = KEY();
    VALUE value = VALUE();
    UINT hash = 0;
    Node* next = nullptr;  // chain of the same bucket; not owned
    size_t slot = 0;       // index in m_order
  };

  static POSITION ToPosition(size_t slot) {
    return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(slot + 1));
  }

  // Fibonacci hashing: the top bits of the product depend on every bit of the hash, so keys
  // like aligned pointers or small integers still spread over the buckets.
  size_t BucketOf(UINT hash) const {
    return static_cast<size_t>((hash * 2654435769u) >> (32 - m_bucketBits));
  }

  Node* Find(ARG_KEY key, UINT hash) const {
    if (m_buckets.empty()) return nullptr;
    for (Node* node = m_buckets[BucketOf(hash)]; node; node = node->next) {
      if (node->hash == hash && CompareElements(&node->key, &key)) return node;
    }
    return nullptr;
  }

  Node& Insert(ARG_KEY key, UINT hash) {
    if (m_order.size() >= m_buckets.size()) Grow();
    // Most maps hold a few entries (every object's attribute-info table holds two): room for
    // them at once spares a reallocation per map.
    if (m_order.capacity() == 0) m_order.reserve(kInitialOrderCapacity);
    auto owned = std::make_unique<Node>();
    Node& node = *owned;
    node.key = key;
    node.hash = hash;
    node.slot = m_order.size();
    m_order.push_back(std::move(owned));
    Link(node);
    return node;
  }

  void Link(Node& node) {
    Node*& head = m_buckets[BucketOf(node.hash)];
    node.next = head;
    head = &node;
  }

  void Grow() {
    m_bucketBits = m_buckets.empty() ? kInitialBucketBits : m_bucketBits + 1;
    m_buckets.assign(size_t(1) << m_bucketBits, nullptr);
    for (const auto& node : m_order) Link(*node);
  }

  // Frees the node at slot, already unlinked from its bucket.
  void Discard(size_t slot) {
    if (slot + 1 != m_order.size()) {
      m_order[slot] = std::move(m_order.back());
      m_order[slot]->slot = slot;
    }
    m_order.pop_back();
  }

  static constexpr int kInitialBucketBits = 4;
  static constexpr size_t kInitialOrderCapacity = 4;

  std::vector<Node*> m_buckets;                // chain heads; size 1 << m_bucketBits
  std::vector<std::unique_ptr<Node>> m_order;  // owns the nodes; the iteration order
  int m_bucketBits = 0;
};
