#include "core/CTaskManager.h"

#include <process.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/TavSystem.h"
#include "platform/mfc/CSingleLock.h"

using Tavrin::IBaseTask;

namespace {

const wchar_t kHandOverClass[] = L"TavTaskHandOverWnd";
// Private to the hand-over window: wParam is the task.
const UINT kHandOverMessage = WM_APP + 3;

BOOL RegisterHandOverClass(WNDPROC procedure) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kHandOverClass;
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

namespace {
// Every live manager, for telling this process's own hand-over messages from forged ones.
struct LiveManagers {
  CCriticalSection lock;
  std::vector<const CTaskManager*> managers;
};
LiveManagers& Live() {
  static LiveManagers* live = new LiveManagers;  // never destroyed: managers may outlive statics
  return *live;
}
}  // namespace

CTaskManager::CTaskManager() : m_wakeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  CSingleLock lock(&Live().lock, TRUE);
  Live().managers.push_back(this);
}

BOOL CTaskManager::IsHandingOver(const CTaskManager* manager, const Tavrin::IBaseTask* task) {
  if (!manager || !task) return FALSE;
  CSingleLock lock(&Live().lock, TRUE);
  const auto& managers = Live().managers;
  if (std::find(managers.begin(), managers.end(), manager) == managers.end()) return FALSE;
  return task == manager->m_handingOver.load();
}

CTaskManager::~CTaskManager() {
  {
    CSingleLock lock(&Live().lock, TRUE);
    auto& managers = Live().managers;
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
  }
  Stop(INFINITE);
  // Tasks queued while no worker ran would otherwise be lost without a word.
  RemoveAllTasks();
  DestroyHandOverWindow();
  if (m_wakeEvent) CloseHandle(m_wakeEvent);
}

UINT CTaskManager::AddTask(IBaseTask* task) {
  if (!task) {
    TavSystem::LogEvent(4, L"CTaskManager::AddTask: no task given");
    return 0;
  }
  Lock();
  task->AddRef();
  const UINT id = m_nextTaskId++;
  task->SetTaskId(id);
  // From the back, past every task of a strictly higher priority value: equal priorities keep
  // their queuing order.
  auto position = m_queue.end();
  while (position != m_queue.begin() &&
         task->GetPriority() < (*std::prev(position))->GetPriority()) {
    --position;
  }
  m_queue.insert(position, task);
  Unlock();
  return id;
}

BOOL CTaskManager::Signal() {
  if (!m_thread) return FALSE;
  return SetEvent(m_wakeEvent);
}

BOOL CTaskManager::Start(int threadPriority) {
  if (m_thread || !m_wakeEvent) return FALSE;
  // A wake-up left over from the last run must not start tasks queued since without a Signal.
  ResetEvent(m_wakeEvent);
  CreateHandOverWindow();
  // Created suspended so the priority is in place before the first instruction runs.
  uintptr_t thread =
      _beginthreadex(nullptr, 0, &CTaskManager::ThreadMain, this, CREATE_SUSPENDED, nullptr);
  if (!thread) {
    TavSystem::LogEvent(4, L"CTaskManager::Start: the task thread cannot be made (error %u)",
                        static_cast<unsigned>(GetLastError()));
    DestroyHandOverWindow();
    return FALSE;
  }
  m_thread = reinterpret_cast<HANDLE>(thread);
  SetThreadPriority(m_thread, threadPriority);
  ResumeThread(m_thread);
  return TRUE;
}

BOOL CTaskManager::Stop(DWORD timeoutMs) {
  if (!m_thread) return FALSE;
  InterlockedExchange(&m_stop, TRUE);
  SetEvent(m_wakeEvent);
  if (!WaitForWorker(timeoutMs)) {
    TavSystem::LogEvent(4, L"CTaskManager::Stop: the task thread did not end in %u ms",
                        static_cast<unsigned>(timeoutMs));
    TerminateThread(m_thread, 1);
    WaitForSingleObject(m_thread, INFINITE);
  }
  CloseHandle(m_thread);
  m_thread = nullptr;
  DestroyHandOverWindow();
  RemoveAllTasks();
  Lock();
  m_nextTaskId = 1;
  Unlock();
  InterlockedExchange(&m_stop, FALSE);
  return TRUE;
}

void CTaskManager::RemoveAllTasks() {
  TaskList removed;
  Lock();
  removed.swap(m_queue);
  Unlock();
  FinishRemovedTasks(removed);
}

void CTaskManager::RemoveTasksOfType(UINT type) {
  TaskList removed;
  Lock();
  DetachTasksOfType(type, removed);
  Unlock();
  FinishRemovedTasks(removed);
}

void CTaskManager::DetachTasksOfType(UINT type, TaskList& removed) {
  for (auto it = m_queue.begin(); it != m_queue.end();) {
    auto next = std::next(it);
    if ((*it)->GetType() == type) removed.splice(removed.end(), m_queue, it);
    it = next;
  }
}

void CTaskManager::FinishRemovedTasks(TaskList& removed) {
  for (IBaseTask* task : removed) {
    task->OnFinished(this, IBaseTask::kStatusRemoved);
    task->Release();
  }
  removed.clear();
}

unsigned __stdcall CTaskManager::ThreadMain(void* manager) {
  static_cast<CTaskManager*>(manager)->WorkLoop();
  return 0;
}

void CTaskManager::WorkLoop() {
  while (WaitForSingleObject(m_wakeEvent, INFINITE) == WAIT_OBJECT_0) {
    while (!IsStopping()) {
      IBaseTask* task = TakeFirstTask();
      if (!task) break;
      RunTask(task);
      task->Release();  // the queue's reference
    }
    if (IsStopping()) return;
  }
}

IBaseTask* CTaskManager::TakeFirstTask() {
  Lock();
  IBaseTask* task = nullptr;
  if (!m_queue.empty()) {
    task = m_queue.front();
    m_queue.pop_front();
  }
  Unlock();
  return task;
}

void CTaskManager::RunTask(IBaseTask* task) {
  if (task->IsUIThread()) {
    HandOver(task);
    return;
  }
  const BOOL succeeded = task->Run(this);
  task->OnFinished(this, succeeded ? IBaseTask::kStatusSucceeded : IBaseTask::kStatusFailed);
}

void CTaskManager::HandOver(IBaseTask* task) {
  if (!m_handOverWindow) return;  // nobody to run it: dropped, as without a main dialog
  m_handingOver = task;
  ::SendMessageW(m_handOverWindow, kHandOverMessage, reinterpret_cast<WPARAM>(task), 0);
  m_handingOver = nullptr;
}

LRESULT CTaskManager::ReceiveHandOver(IBaseTask* task) {
  // Stop is waiting for the worker on this very thread: the task does not run any more.
  if (IsStopping()) {
    task->OnFinished(this, IBaseTask::kStatusRemoved);
    return 0;
  }
  return TavSystem::SendTaskToMainDialog(task, this);
}

BOOL CTaskManager::WaitForWorker(DWORD timeoutMs) {
  const DWORD started = GetTickCount();
  for (;;) {
    // A hand-over sent before the wait began counts as seen already and would not wake it.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    DWORD remaining = INFINITE;
    if (timeoutMs != INFINITE) {
      const DWORD elapsed = GetTickCount() - started;
      remaining = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
    }
    const DWORD result =
        MsgWaitForMultipleObjectsEx(1, &m_thread, remaining, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (result == WAIT_OBJECT_0) return TRUE;
    if (result != WAIT_OBJECT_0 + 1) return FALSE;
  }
}

LRESULT CALLBACK CTaskManager::HandOverWindowProc(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == kHandOverMessage) {
    auto* manager = reinterpret_cast<CTaskManager*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    auto* task = reinterpret_cast<IBaseTask*>(wParam);
    // Anything but the task in flight (a stray or forged message) is ignored.
    if (!manager || !task || task != manager->m_handingOver) return 0;
    return manager->ReceiveHandOver(task);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CTaskManager::CreateHandOverWindow() {
  if (m_handOverWindow) return;
  if (RegisterHandOverClass(&CTaskManager::HandOverWindowProc)) {
    m_handOverWindow = CreateWindowExW(0, kHandOverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), this);
  }
  if (!m_handOverWindow) {
    TavSystem::LogEvent(4,
                        L"CTaskManager::Start: no hand-over window (error %u), UI tasks are "
                        L"dropped",
                        static_cast<unsigned>(GetLastError()));
  }
}

void CTaskManager::DestroyHandOverWindow() {
  if (!m_handOverWindow) return;
  HWND window = m_handOverWindow;
  m_handOverWindow = nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  // Only its own thread can destroy it; from another thread it is asked to close.
  if (!DestroyWindow(window)) PostMessageW(window, WM_CLOSE, 0, 0);
}
