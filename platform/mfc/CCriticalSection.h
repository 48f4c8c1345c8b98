#pragma once

#include <windows.h>

// Owns one CRITICAL_SECTION for its whole life. Not copyable: a critical section must not move
// once a thread may wait on it.
class CCriticalSection {
 public:
  CCriticalSection() { ::InitializeCriticalSection(&m_sect); }
  ~CCriticalSection() { ::DeleteCriticalSection(&m_sect); }
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  // Blocks until the calling thread owns the section; re-entrant for the owning thread.
  BOOL Lock() {
    ::EnterCriticalSection(&m_sect);
    return TRUE;
  }

  BOOL Unlock() {
    ::LeaveCriticalSection(&m_sect);
    return TRUE;
  }

  operator CRITICAL_SECTION*() { return &m_sect; }

 private:
  CRITICAL_SECTION m_sect;
};
