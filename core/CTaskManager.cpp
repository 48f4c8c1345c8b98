#include "core/CTaskManager.h"

#include <process.h>

CTaskManager::CTaskManager() : m_wakeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CTaskManager::~CTaskManager() {
  Stop(INFINITE);
  if (m_wakeEvent) CloseHandle(m_wakeEvent);
}

BOOL CTaskManager::Start(int threadPriority) {
  if (m_thread || !m_wakeEvent) return FALSE;
  // Created suspended so the priority is in place before the first instruction runs.
  uintptr_t thread =
      _beginthreadex(nullptr, 0, &CTaskManager::ThreadMain, this, CREATE_SUSPENDED, nullptr);
  if (!thread) return FALSE;
  m_thread = reinterpret_cast<HANDLE>(thread);
  SetThreadPriority(m_thread, threadPriority);
  ResumeThread(m_thread);
  return TRUE;
}

BOOL CTaskManager::Stop(DWORD timeoutMs) {
  if (!m_thread) return FALSE;
  InterlockedExchange(&m_stop, TRUE);
  SetEvent(m_wakeEvent);
  if (WaitForSingleObject(m_thread, timeoutMs) == WAIT_TIMEOUT) {
    TerminateThread(m_thread, 1);
    WaitForSingleObject(m_thread, INFINITE);
  }
  CloseHandle(m_thread);
  m_thread = nullptr;
  InterlockedExchange(&m_stop, FALSE);
  m_nextTaskId = 1;
  return TRUE;
}

BOOL CTaskManager::Signal() {
  if (!m_thread) return FALSE;
  return SetEvent(m_wakeEvent);
}

unsigned __stdcall CTaskManager::ThreadMain(void* manager) {
  static_cast<CTaskManager*>(manager)->WorkLoop();
  return 0;
}

void CTaskManager::WorkLoop() {
  while (WaitForSingleObject(m_wakeEvent, INFINITE) == WAIT_OBJECT_0) {
    if (m_stop) return;
  }
}
