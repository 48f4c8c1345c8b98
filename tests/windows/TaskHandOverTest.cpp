// UI tasks handed from the task thread to a real main dialog: where they run, what happens
// without a main dialog or while the manager stops, and queued actions on real dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/base/CControlBase.h"
#include "core/CTaskManager.h"
#include "core/CTavHandler.h"
#include "core/IBaseTask.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

using Tavrin::IBaseTask;

namespace {

const wchar_t kDialogXml[] = L"<?xml version=\"1.0\"?><dlg width=\"50\" height=\"50\"/>";
const UINT kTemplateId = 102;

// Written on whichever thread the task is told something, read by the test afterwards.
struct TaskRecord {
  volatile LONG runs = 0;
  volatile LONG finishes = 0;
  volatile LONG deletions = 0;
  UINT status = 0;
  DWORD runThread = 0;
  DWORD finishThread = 0;
};

class UiTask : public IBaseTask {
 public:
  UiTask(TaskRecord& record, BOOL result = TRUE)
      : IBaseTask(7), m_record(record), m_result(result) {
    SetUIThread(TRUE);
  }
  ~UiTask() override { InterlockedIncrement(&m_record.deletions); }
  BOOL Run(CTaskManager*) override {
    m_record.runThread = GetCurrentThreadId();
    InterlockedIncrement(&m_record.runs);
    return m_result;
  }
  void OnFinished(CTaskManager*, UINT status) override {
    m_record.status = status;
    m_record.finishThread = GetCurrentThreadId();
    InterlockedIncrement(&m_record.finishes);
  }

 private:
  TaskRecord& m_record;
  BOOL m_result;
};

struct HandlerCall {
  UINT controlId;
  CString controlName;
  UINT msg;
};

class RecordingHandler : public CTavHandler {
 public:
  explicit RecordingHandler(std::vector<HandlerCall>& calls) : m_calls(calls) {}
  LRESULT OnTavMessage(UINT controlId, CString controlName, UINT msg, WPARAM, LPARAM) override {
    if (controlName == L"skin.wnd") return 0;  // each new dialog asks for its background
    m_calls.push_back({controlId, controlName, msg});
    return 0;
  }

 private:
  std::vector<HandlerCall>& m_calls;
};

// Runs the thread's messages until done; FALSE when it never happens.
BOOL PumpUntil(const std::function<bool()>& done, DWORD limitMs = 10000) {
  const DWORD started = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return TRUE;
    if (GetTickCount() - started > limitMs) return FALSE;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Polls without taking messages, so that a message sent to this thread stays pending.
BOOL WaitWithoutMessages(const std::function<bool()>& done, DWORD limitMs = 10000) {
  const DWORD started = GetTickCount();
  while (!done()) {
    if (GetTickCount() - started > limitMs) return FALSE;
    Sleep(1);
  }
  return TRUE;
}

class TaskHandOver : public testing::Test {
 protected:
  void SetUp() override { TavSystem::Release(); }
  void TearDown() override { TavSystem::Release(); }

  static CDlgBase* MakeDialog(LPCWSTR name) {
    return TavSystem::CreateXmlDialog(kDialogXml, nullptr, name, FALSE, kTemplateId, TRUE);
  }
};

// Stops a manager of its own thread while the worker is blocked handing a task to it.
struct StopScenario {
  TaskRecord handedOver;
  TaskRecord queued;
  BOOL sendPending = FALSE;
  BOOL stopped = FALSE;
};

DWORD WINAPI StopWhileHandingOver(void* parameter) {
  auto* scenario = static_cast<StopScenario*>(parameter);
  CTaskManager manager;
  if (!manager.Start(THREAD_PRIORITY_NORMAL)) return 1;
  manager.AddTask(new UiTask(scenario->handedOver));
  manager.AddTask(new UiTask(scenario->queued));
  manager.Signal();
  scenario->sendPending = WaitWithoutMessages(
      [] { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; });
  scenario->stopped = manager.Stop(INFINITE);
  return 0;
}

CDlgBase* g_watchedDialog = nullptr;
const int kWatchdogResult = 4711;

void CALLBACK EndWatchedRun(HWND, UINT, UINT_PTR, DWORD) {
  if (g_watchedDialog) g_watchedDialog->EndModalLoop(kWatchdogResult);
}

}  // namespace

TEST_F(TaskHandOver, UiTaskRunsInTheMainDialogOnTheUiThread) {
  CDlgBase* mainDialog = MakeDialog(L"main");
  ASSERT_TRUE(mainDialog && mainDialog->GetSafeHwnd());
  ASSERT_EQ(mainDialog, TavSystem::Instance()->GetDialog(0));

  TaskRecord succeeding, failing;
  CTaskManager manager;
  ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
  manager.AddTask(new UiTask(succeeding, TRUE));
  manager.AddTask(new UiTask(failing, FALSE));
  ASSERT_TRUE(manager.Signal());
  ASSERT_TRUE(PumpUntil([&] { return succeeding.deletions && failing.deletions; }));

  const struct {
    const TaskRecord& record;
    UINT status;
  } cases[] = {{succeeding, IBaseTask::kStatusSucceeded}, {failing, IBaseTask::kStatusFailed}};
  for (const auto& c : cases) {
    EXPECT_EQ(1, c.record.runs);
    EXPECT_EQ(1, c.record.finishes);
    EXPECT_EQ(c.status, c.record.status);
    EXPECT_EQ(1, c.record.deletions);
    EXPECT_EQ(GetCurrentThreadId(), c.record.runThread);
    EXPECT_EQ(GetCurrentThreadId(), c.record.finishThread);
  }
}

TEST_F(TaskHandOver, TaskMessagesThatNoManagerIsHandingOverAreIgnored) {
  CDlgBase* mainDialog = MakeDialog(L"main");
  ASSERT_TRUE(mainDialog && mainDialog->GetSafeHwnd());
  EXPECT_EQ(0, ::SendMessageW(mainDialog->GetSafeHwnd(), CDlgBase::kRunTaskMessage, 0, 0));

  TaskRecord record;
  CTaskManager manager;
  auto* task = new UiTask(record, TRUE);
  task->AddRef();
  EXPECT_EQ(0, ::SendMessageW(mainDialog->GetSafeHwnd(), CDlgBase::kRunTaskMessage,
                              reinterpret_cast<WPARAM>(task), 0));
  EXPECT_EQ(0, record.runs);  // no manager: nothing runs
  // A task that no manager is handing over right now, as in a message from another process,
  // is not run: its pointers are not followed.
  EXPECT_EQ(0, TavSystem::SendTaskToMainDialog(task, &manager));
  EXPECT_EQ(0, record.runs);
  task->Release();
  EXPECT_EQ(1, record.deletions);
}

TEST_F(TaskHandOver, UiTaskWithoutMainDialogIsReleasedUnrun) {
  ASSERT_EQ(0, TavSystem::Instance()->GetDialogCount());
  TaskRecord record;
  CTaskManager manager;
  ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
  manager.AddTask(new UiTask(record));
  ASSERT_TRUE(manager.Signal());
  ASSERT_TRUE(PumpUntil([&] { return record.deletions != 0; }));
  EXPECT_EQ(0, record.runs);
  EXPECT_EQ(0, record.finishes);
  EXPECT_EQ(1, record.deletions);
}

TEST_F(TaskHandOver, StopDuringAHandOverEndsWithoutDeadlock) {
  // Heap-held: a deadlocked thread would still write here after the test gave up.
  auto* scenario = new StopScenario;
  HANDLE thread = CreateThread(nullptr, 0, &StopWhileHandingOver, scenario, 0, nullptr);
  ASSERT_TRUE(thread);
  const DWORD waited = WaitForSingleObject(thread, 30000);
  CloseHandle(thread);
  ASSERT_EQ(WAIT_OBJECT_0, waited) << "Stop did not return while a hand-over was pending";

  EXPECT_TRUE(scenario->sendPending);  // the worker really was blocked in the hand-over
  EXPECT_TRUE(scenario->stopped);
  for (const TaskRecord* record : {&scenario->handedOver, &scenario->queued}) {
    EXPECT_EQ(0, record->runs);
    EXPECT_EQ(1, record->finishes);
    EXPECT_EQ(IBaseTask::kStatusRemoved, record->status);
    EXPECT_EQ(1, record->deletions);
  }
  delete scenario;
}

TEST_F(TaskHandOver, QueuedCloseWindowEndsTheNamedDialogAsCancelled) {
  CDlgBase* mainDialog = MakeDialog(L"main");
  CDlgBase* named = MakeDialog(L"tool.window");
  ASSERT_TRUE(mainDialog && named && named->GetSafeHwnd());
  TavSystem::AddActionTask(5, NOTIFY_BUTTON_UP, 0, 0, L"button.closetool",
                           L"close-window:tool.window", mainDialog);

  g_watchedDialog = named;
  const UINT_PTR watchdog = SetTimer(nullptr, 0, 10000, &EndWatchedRun);
  const int result = named->RunModalLoop(0);
  KillTimer(nullptr, watchdog);
  g_watchedDialog = nullptr;
  EXPECT_EQ(IDCANCEL, result);
}

TEST_F(TaskHandOver, ActionTaskOfARemovedDialogReachesTheRegisteredHandlers) {
  std::vector<HandlerCall> calls;
  TavSystem::Instance()->AddHandler(new RecordingHandler(calls));  // owned by the system
  ASSERT_TRUE(MakeDialog(L"main"));
  CDlgBase* removed = MakeDialog(L"removed");
  ASSERT_TRUE(removed);
  TavSystem::AddActionTask(4242, NOTIFY_BUTTON_UP, 0, 0, L"ctl.removed", L"", removed);
  TavSystem::Instance()->RemoveDialog(removed);  // before the task can run: it runs here

  ASSERT_TRUE(PumpUntil([&] { return !calls.empty(); }));
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(4242u, calls[0].controlId);
  EXPECT_STREQ(L"ctl.removed", calls[0].controlName.GetString());
  EXPECT_EQ(static_cast<UINT>(NOTIFY_BUTTON_UP), calls[0].msg);
}

TEST_F(TaskHandOver, ActionTaskTrustsItsParentOnlyWhileItIsAListedDialog) {
  std::vector<HandlerCall> registeredCalls, parentCalls;
  TavSystem::Instance()->AddHandler(new RecordingHandler(registeredCalls));  // owned by the system
  ASSERT_TRUE(MakeDialog(L"main"));
  // Not a listed dialog: what a pointer to a deleted one would look like to the task.
  CControlBase unlisted(nullptr, nullptr, 4243, CRect(0, 0, 10, 10));
  RecordingHandler parentHandler(parentCalls);
  unlisted.RegisterHandler(&parentHandler);
  TavSystem::AddActionTask(4243, NOTIFY_BUTTON_UP, 0, 0, L"ctl.unlisted", L"", &unlisted);

  ASSERT_TRUE(PumpUntil([&] { return !registeredCalls.empty() || !parentCalls.empty(); }));
  EXPECT_TRUE(parentCalls.empty());
  ASSERT_EQ(1u, registeredCalls.size());
  EXPECT_EQ(4243u, registeredCalls[0].controlId);
}
