#pragma once
#include <windows.h>

#include <atomic>
#include <list>

#include "core/IBaseTask.h"
#include "platform/mfc/CCriticalSection.h"

// The framework's one worker thread and its priority queue of tasks. The worker runs plain
// tasks itself and hands UI tasks to the thread that started it (the UI thread), which runs
// them in the main dialog; the worker waits until that is done. Start, Stop and the
// destructor belong to the UI thread; AddTask and Signal may be called from any thread.
class CTaskManager {
 public:
  using TaskList = std::list<Tavrin::IBaseTask*>;

  CTaskManager();
  CTaskManager(const CTaskManager&) = delete;
  CTaskManager& operator=(const CTaskManager&) = delete;
  // Stops the worker; tasks still queued are finished with status 2.
  ~CTaskManager();

  // Queues the task in priority order and takes a reference; the task's id, or 0 for a null
  // task. Does not wake the worker.
  UINT AddTask(Tavrin::IBaseTask* task);
  // Wakes the worker; FALSE when none runs (queued tasks then wait for the next start).
  BOOL Signal();
  // FALSE when a worker already runs or the thread cannot be made.
  BOOL Start(int threadPriority);
  // Ends the worker, waiting up to timeoutMs (INFINITE: without limit) before it is
  // terminated, while still taking the hand-overs it sends meanwhile (they are refused).
  // Queued tasks are finished with status 2 and ids start at 1 again. FALSE when none runs.
  BOOL Stop(DWORD timeoutMs);
  // Every queued task, or those of one type, leave the queue with status 2, in queue order.
  void RemoveAllTasks();
  void RemoveTasksOfType(UINT type);
  // For a caller that holds the lock: moves the tasks of one type to `removed`, in queue
  // order. The caller unlocks and then calls FinishRemovedTasks, since tasks are never told
  // anything under the lock.
  void DetachTasksOfType(UINT type, TaskList& removed);
  void FinishRemovedTasks(TaskList& removed);

  BOOL IsRunning() const { return m_thread != nullptr; }
  BOOL IsStopping() const { return m_stop != FALSE; }
  void Lock() { m_lock.Lock(); }
  void Unlock() { m_lock.Unlock(); }

 private:
  static unsigned __stdcall ThreadMain(void* manager);
  static LRESULT CALLBACK HandOverWindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);
  void WorkLoop();
  Tavrin::IBaseTask* TakeFirstTask();
  void RunTask(Tavrin::IBaseTask* task);
  // Worker side: blocks until the UI thread has dealt with the task.
  void HandOver(Tavrin::IBaseTask* task);
  // UI side: the main dialog runs the task, unless the manager is stopping.
  LRESULT ReceiveHandOver(Tavrin::IBaseTask* task);
  // Waits for the worker to end while answering the messages sent to this thread.
  BOOL WaitForWorker(DWORD timeoutMs);
  void CreateHandOverWindow();
  void DestroyHandOverWindow();

  volatile LONG m_stop = FALSE;
  UINT m_nextTaskId = 1;         // changed under the lock
  HANDLE m_thread = nullptr;     // owned; null while no worker runs
  HANDLE m_wakeEvent = nullptr;  // owned, auto-reset
  TaskList m_queue;              // each entry holds one reference
  CCriticalSection m_lock;       // guards the queue and the id counter
  // Owned, on the thread that started the worker: the worker's hand-overs arrive here, so the
  // worker never touches a dialog itself.
  HWND m_handOverWindow = nullptr;
  // The task the worker is handing over; only that one is accepted by the window.
  std::atomic<Tavrin::IBaseTask*> m_handingOver{nullptr};

 public:
  // TRUE when manager is a live manager of this process handing that task to the UI thread at
  // this moment. Only the pointers' values are compared, so pointers from a window message that
  // another process sent are never followed.
  static BOOL IsHandingOver(const CTaskManager* manager, const Tavrin::IBaseTask* task);
};
