#pragma once
#include <windows.h>

class CTaskManager;

namespace Tavrin {

// Base of the work queued on the task thread. Reference counted across threads: the queue
// holds one reference, and the task deletes itself when the last one is released, so a task
// is always made with new and never deleted directly.
class IBaseTask {
 public:
  static constexpr UINT kDefaultPriority = 0x10000;
  // What OnFinished is told.
  static constexpr UINT kStatusFailed = 1;     // Run returned FALSE
  static constexpr UINT kStatusRemoved = 2;    // left the queue without running
  static constexpr UINT kStatusSucceeded = 3;  // Run returned TRUE

  explicit IBaseTask(UINT type) : m_type(type) {}
  IBaseTask(const IBaseTask&) = delete;
  IBaseTask& operator=(const IBaseTask&) = delete;
  virtual ~IBaseTask() = default;

  // The work; TRUE when it succeeded. Runs on the main dialog's thread for a UI task, on the
  // task thread otherwise.
  virtual BOOL Run(CTaskManager* manager) {
    (void)manager;
    return FALSE;
  }
  // Told once how the task ended, after Run or instead of it; a UI task that finds no main
  // dialog is released without either.
  virtual void OnFinished(CTaskManager* manager, UINT status) {
    (void)manager;
    (void)status;
  }

  UINT GetTaskId() const { return m_taskId; }
  void SetTaskId(UINT id) { m_taskId = id; }
  UINT GetType() const { return m_type; }
  // Lower values run first; set before the task is queued.
  UINT GetPriority() const { return m_priority; }
  void SetPriority(UINT priority) { m_priority = priority; }
  BOOL IsUIThread() const { return m_uiThread; }
  void SetUIThread(BOOL uiThread) { m_uiThread = uiThread; }

  // The new count.
  LONG AddRef() { return InterlockedIncrement(&m_refCount); }
  // The new count; at 0 or below the task deletes itself and 0 is returned.
  LONG Release() {
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count > 0) return count;
    delete this;
    return 0;
  }

 private:
  UINT m_taskId = 0;  // given by the manager when the task is queued
  UINT m_type;
  UINT m_priority = kDefaultPriority;
  BOOL m_uiThread = FALSE;
  volatile LONG m_refCount = 0;
};

}  // namespace Tavrin
