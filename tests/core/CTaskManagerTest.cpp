// The task queue and its worker thread: order, ids, results, removal, stopping and the
// reference counts that decide when a task is deleted.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/CTaskManager.h"
#include "core/CTavNotifyMsgTask.h"
#include "core/IBaseTask.h"
#include "platform/mfc/CCriticalSection.h"

using Tavrin::IBaseTask;

namespace {

// What the tasks of one test did, written from the worker and read by the test.
class TaskJournal {
 public:
  struct Entry {
    int runs = 0;
    int finishes = 0;
    UINT status = 0;
    int deletions = 0;
    DWORD runThread = 0;
  };

  explicit TaskJournal(int tasks) : m_entries(tasks) {}

  void Ran(int label) {
    Guard guard(m_lock);
    ++m_entries[label].runs;
    m_entries[label].runThread = GetCurrentThreadId();
    m_order.push_back(label);
  }
  void Finished(int label, UINT status) {
    Guard guard(m_lock);
    ++m_entries[label].finishes;
    m_entries[label].status = status;
  }
  void Deleted(int label) {
    Guard guard(m_lock);
    ++m_entries[label].deletions;
  }
  Entry Get(int label) {
    Guard guard(m_lock);
    return m_entries[label];
  }
  std::vector<int> Order() {
    Guard guard(m_lock);
    return m_order;
  }
  BOOL AllDeleted() {
    Guard guard(m_lock);
    for (const Entry& entry : m_entries) {
      if (entry.deletions == 0) return FALSE;
    }
    return TRUE;
  }

 private:
  class Guard {
   public:
    explicit Guard(CCriticalSection& lock) : m_lock(lock) { m_lock.Lock(); }
    ~Guard() { m_lock.Unlock(); }

   private:
    CCriticalSection& m_lock;
  };

  CCriticalSection m_lock;
  std::vector<Entry> m_entries;
  std::vector<int> m_order;
};

class JournalTask : public IBaseTask {
 public:
  JournalTask(TaskJournal& journal, int label, UINT type = 7, BOOL result = TRUE)
      : IBaseTask(type), m_journal(journal), m_label(label), m_result(result) {}
  ~JournalTask() override { m_journal.Deleted(m_label); }

  BOOL Run(CTaskManager* manager) override {
    m_journal.Ran(m_label);
    if (m_whileRunning) m_whileRunning(manager);
    return m_result;
  }
  void OnFinished(CTaskManager*, UINT status) override { m_journal.Finished(m_label, status); }

  // Called inside Run, on the worker.
  std::function<void(CTaskManager*)> m_whileRunning;

 private:
  TaskJournal& m_journal;
  int m_label;
  BOOL m_result;
};

// Polls without assuming how long the worker takes; FALSE when it never happens.
BOOL WaitFor(const std::function<bool()>& done, DWORD limitMs = 10000) {
  const DWORD started = GetTickCount();
  while (!done()) {
    if (GetTickCount() - started > limitMs) return FALSE;
    Sleep(1);
  }
  return TRUE;
}

}  // namespace

TEST(CTaskManager, RunsLowerPrioritiesFirstAndEqualOnesInArrivalOrder) {
  TaskJournal journal(5);
  CTaskManager manager;
  auto* last = new JournalTask(journal, 0);
  last->SetPriority(0xFFFFFFFF);  // compared unsigned: never before the others
  manager.AddTask(last);
  for (int label = 1; label <= 3; ++label) manager.AddTask(new JournalTask(journal, label));
  auto* urgent = new JournalTask(journal, 4);
  urgent->SetPriority(5);
  manager.AddTask(urgent);

  ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
  ASSERT_TRUE(manager.Signal());
  ASSERT_TRUE(WaitFor([&] { return journal.AllDeleted(); }));
  EXPECT_EQ((std::vector<int>{4, 1, 2, 3, 0}), journal.Order());
  EXPECT_TRUE(manager.Stop(INFINITE));
}

TEST(CTaskManager, TaskQueuedWithoutWorkerWaitsForTheNextStart) {
  TaskJournal journal(1);
  CTaskManager manager;
  EXPECT_FALSE(manager.IsRunning());
  EXPECT_EQ(1u, manager.AddTask(new JournalTask(journal, 0)));
  EXPECT_FALSE(manager.Signal());
  EXPECT_EQ(0, journal.Get(0).runs);

  ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
  EXPECT_FALSE(manager.Start(THREAD_PRIORITY_NORMAL));  // one worker only
  ASSERT_TRUE(manager.Signal());
  ASSERT_TRUE(WaitFor([&] { return journal.Get(0).deletions == 1; }));
  EXPECT_EQ(1, journal.Get(0).runs);
}

TEST(CTaskManager, IdsCountFromOneAndStartAgainAfterStop) {
  TaskJournal journal(4);
  CTaskManager manager;
  EXPECT_EQ(0u, manager.AddTask(nullptr));
  EXPECT_FALSE(manager.Stop(INFINITE));  // nothing to stop

  ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
  auto* first = new JournalTask(journal, 0);
  first->AddRef();  // kept by the test to read its id
  EXPECT_EQ(1u, manager.AddTask(first));
  EXPECT_EQ(1u, first->GetTaskId());
  EXPECT_EQ(2u, manager.AddTask(new JournalTask(journal, 1)));
  EXPECT_EQ(0u, manager.AddTask(nullptr));
  EXPECT_EQ(3u, manager.AddTask(new JournalTask(journal, 2)));
  ASSERT_TRUE(manager.Stop(INFINITE));
  first->Release();

  ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
  EXPECT_EQ(1u, manager.AddTask(new JournalTask(journal, 3)));
}

TEST(CTaskManager, OnFinishedTellsTheResultOfRunOnTheWorker) {
  struct Case {
    BOOL result;
    UINT status;
  } const cases[] = {{TRUE, IBaseTask::kStatusSucceeded}, {FALSE, IBaseTask::kStatusFailed}};
  TaskJournal journal(2);
  CTaskManager manager;
  ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
  for (int i = 0; i < 2; ++i) manager.AddTask(new JournalTask(journal, i, 7, cases[i].result));
  ASSERT_TRUE(manager.Signal());
  ASSERT_TRUE(WaitFor([&] { return journal.AllDeleted(); }));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TaskJournal::Entry entry = journal.Get(i);
    EXPECT_EQ(1, entry.runs);
    EXPECT_EQ(1, entry.finishes);
    EXPECT_EQ(cases[i].status, entry.status);
    EXPECT_EQ(1, entry.deletions);
    EXPECT_NE(GetCurrentThreadId(), entry.runThread);
  }
}

TEST(CTaskManager, RemoveTasksOfTypeFinishesOnlyThatType) {
  const UINT types[] = {1, 2, 1, 3};
  TaskJournal journal(4);
  CTaskManager manager;
  for (int i = 0; i < 4; ++i) manager.AddTask(new JournalTask(journal, i, types[i]));

  manager.RemoveTasksOfType(1);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TaskJournal::Entry entry = journal.Get(i);
    EXPECT_EQ(0, entry.runs);
    EXPECT_EQ(types[i] == 1 ? 1 : 0, entry.finishes);
    EXPECT_EQ(types[i] == 1 ? 1 : 0, entry.deletions);
    EXPECT_EQ(types[i] == 1 ? IBaseTask::kStatusRemoved : 0u, entry.status);
  }

  // The others are still queued and run once a worker is there.
  ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
  ASSERT_TRUE(manager.Signal());
  ASSERT_TRUE(WaitFor([&] { return journal.AllDeleted(); }));
  EXPECT_EQ((std::vector<int>{1, 3}), journal.Order());
}

TEST(CTaskManager, StopEndsTheWorkerAndFinishesQueuedTasksAsRemoved) {
  TaskJournal journal(3);
  CTaskManager manager;
  ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
  // The first task keeps the worker busy until Stop has begun, so the others are still queued.
  auto* busy = new JournalTask(journal, 0);
  busy->m_whileRunning = [](CTaskManager* running) {
    WaitFor([running] { return running->IsStopping() != FALSE; });
  };
  manager.AddTask(busy);
  manager.AddTask(new JournalTask(journal, 1));
  manager.AddTask(new JournalTask(journal, 2));
  ASSERT_TRUE(manager.Signal());
  ASSERT_TRUE(WaitFor([&] { return journal.Get(0).runs == 1; }));

  EXPECT_TRUE(manager.Stop(INFINITE));
  EXPECT_FALSE(manager.IsRunning());
  EXPECT_FALSE(manager.IsStopping());
  EXPECT_EQ(IBaseTask::kStatusSucceeded, journal.Get(0).status);
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TaskJournal::Entry entry = journal.Get(i);
    EXPECT_EQ(0, entry.runs);
    EXPECT_EQ(1, entry.finishes);
    EXPECT_EQ(IBaseTask::kStatusRemoved, entry.status);
    EXPECT_EQ(1, entry.deletions);
  }
}

TEST(CTaskManager, StopWithATimeOutEndsAWorkerThatDoesNotFinish) {
  TaskJournal journal(1);
  CTaskManager manager;
  ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto* stuck = new JournalTask(journal, 0);
  stuck->m_whileRunning = [never](CTaskManager*) { WaitForSingleObject(never, 30000); };
  manager.AddTask(stuck);  // lost with the terminated worker: its references die with it
  ASSERT_TRUE(manager.Signal());
  ASSERT_TRUE(WaitFor([&] { return journal.Get(0).runs == 1; }));

  EXPECT_TRUE(manager.Stop(100));
  EXPECT_FALSE(manager.IsRunning());
  EXPECT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));  // and it can start again
  CloseHandle(never);
}

TEST(CTaskManager, DestroyedManagerFinishesTasksThatNeverRan) {
  TaskJournal journal(2);
  {
    CTaskManager manager;
    manager.AddTask(new JournalTask(journal, 0));
    manager.AddTask(new JournalTask(journal, 1));
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TaskJournal::Entry entry = journal.Get(i);
    EXPECT_EQ(0, entry.runs);
    EXPECT_EQ(IBaseTask::kStatusRemoved, entry.status);
    EXPECT_EQ(1, entry.deletions);
  }
}

TEST(CTaskManager, TaskLivesAsLongAsAnyReference) {
  TaskJournal journal(1);
  auto* task = new JournalTask(journal, 0);
  EXPECT_EQ(1, task->AddRef());  // the test's own
  {
    CTaskManager manager;
    ASSERT_TRUE(manager.Start(THREAD_PRIORITY_NORMAL));
    manager.AddTask(task);
    ASSERT_TRUE(manager.Signal());
    ASSERT_TRUE(WaitFor([&] { return journal.Get(0).finishes == 1; }));
    manager.Stop(INFINITE);  // the worker has let go of its reference by now
  }
  EXPECT_EQ(0, journal.Get(0).deletions);
  EXPECT_EQ(2, task->AddRef());
  EXPECT_EQ(1, task->Release());
  EXPECT_EQ(0, task->Release());
  EXPECT_EQ(1, journal.Get(0).deletions);
}

TEST(CTavNotifyMsgTask, IconFollowsTheIconBitsOfTheType) {
  struct Case {
    UINT type;
    LPCWSTR icon;
  } const cases[] = {{0x44, L"skin:IDB_ICON_INFO"},  {0x20, L"skin:IDB_ICON_QUESTION"},
                     {0x31, L"skin:IDB_ICON_WARN"},  {0x10, L"skin:IDB_ICON_ERROR"},
                     {0x00, L"skin:IDB_ICON_CHECK"}, {0x50, L"skin:IDB_ICON_CHECK"},
                     {0xF4, L"skin:IDB_ICON_CHECK"}, {0x140, L"skin:IDB_ICON_INFO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_STREQ(c.icon, CTavNotifyMsgTask::IconImage(c.type).GetString());
  }
}
