#pragma once

#include <windows.h>

#include "platform/mfc/CCriticalSection.h"

// Scoped ownership of a CCriticalSection: whatever this object locked is unlocked when it goes,
// so an early return can never leave the section held.
class CSingleLock {
 public:
  // The section is not owned and must outlive this object.
  explicit CSingleLock(CCriticalSection* object, BOOL initialLock = FALSE) : m_object(object) {
    if (initialLock) Lock();
  }

  ~CSingleLock() { Unlock(); }

  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

  BOOL Lock() {
    if (m_object == nullptr || m_locked) return FALSE;
    m_locked = m_object->Lock();
    return m_locked;
  }

  BOOL Unlock() {
    if (!m_locked) return FALSE;
    m_locked = FALSE;
    return m_object->Unlock();
  }

  BOOL IsLocked() const { return m_locked; }

 private:
  CCriticalSection* m_object = nullptr;  // not owned
  BOOL m_locked = FALSE;
};
