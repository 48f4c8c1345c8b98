#pragma once
#include <windows.h>

#include "platform/mfc/CCriticalSection.h"

// The framework's one worker thread. It sleeps on an auto-reset event until it is signalled
// or asked to stop.
class CTaskManager {
 public:
  CTaskManager();
  CTaskManager(const CTaskManager&) = delete;
  CTaskManager& operator=(const CTaskManager&) = delete;
  ~CTaskManager();

  // FALSE when a worker already runs or the thread cannot be made.
  BOOL Start(int threadPriority);
  // Ends the worker, waiting up to timeoutMs (INFINITE: without limit); FALSE when none runs.
  BOOL Stop(DWORD timeoutMs);
  // Wakes the worker; FALSE when none runs.
  BOOL Signal();

  BOOL IsRunning() const { return m_thread != nullptr; }
  BOOL IsStopping() const { return m_stop; }
  void Lock() { m_lock.Lock(); }
  void Unlock() { m_lock.Unlock(); }

 private:
  static unsigned __stdcall ThreadMain(void* manager);
  void WorkLoop();

  volatile LONG m_stop = FALSE;
  UINT m_nextTaskId = 1;
  HANDLE m_thread = nullptr;     // owned; null while no worker runs
  HANDLE m_wakeEvent = nullptr;  // owned, auto-reset
  CCriticalSection m_lock;       // guards the queue
};
