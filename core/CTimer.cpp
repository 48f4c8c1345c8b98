/*
 * Keeps one record per timer and leaves the ticking to the shared CTickClock. A start gets a
 * serial from a process-wide counter, and the clock posts ticks that carry this serial and the
 * timer's id. DispatchTick takes each tick back and runs the OnTimer overrides only if a record
 * still holds both numbers. Suspending or killing a timer clears or removes its serial, which is
 * how ticks already queued lose their effect. Shared() holds the two counters and the list of live
 * objects under one lock.
 */
#include "core/CTimer.h"

#include <algorithm>

#include "core/CTickClock.h"
#include "core/TavSystem.h"
#include "platform/mfc/CCriticalSection.h"
#include "platform/mfc/CSingleLock.h"

namespace {

// What every CTimer shares, whatever thread asks.
struct TimerShared {
  CCriticalSection lock;
  std::vector<CTimer*> liveObjects;  // not owned: every constructed CTimer not yet destroyed
  UINT nextSerial = 1;
  UINT nextId = 1;
};

TimerShared& Shared() {
  // Owned by the process and deliberately never destroyed: an object that outlives the
  // process's statics must still find a live list when it goes.
  static TimerShared* shared = new TimerShared;
  return *shared;
}

// The next number of a counter that never hands out 0, which names nothing.
UINT TakeNumber(UINT TimerShared::*counter) {
  TimerShared& shared = Shared();
  CSingleLock lock(&shared.lock, TRUE);
  UINT& next = shared.*counter;
  const UINT number = next++;
  // After 0xFFFFFFFF has been handed out the increment wraps to 0, so the counter moves on to 1.
  if (next == 0) next = 1;
  return number;
}

}  // namespace

CTimer::CTimer() {
  TimerShared& shared = Shared();
  CSingleLock lock(&shared.lock, TRUE);
  shared.liveObjects.push_back(this);
}

CTimer::~CTimer() {
  // The timers stop before the object leaves the live list, so the clock posts nothing more for
  // them.
  KillAllTimers();
  TimerShared& shared = Shared();
  CSingleLock lock(&shared.lock, TRUE);
  auto& live = shared.liveObjects;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void CTimer::SetTimerWindow(HWND window) {
  m_window = window;
  CTickClock* clock = CTickClock::Instance();
  if (!clock) return;
  for (const TimerInfo& record : m_timers) {
    // A suspended record has serial 0 and is unknown to the clock; it picks up m_window when Run
    // starts it again.
    if (record.serial != 0) clock->SetWindow(record.serial, window);
  }
}

UINT CTimer::SetTimer(UINT elapseMs, const CString& name, BOOL appTimer) {
  TimerInfo record;
  record.name = name;
  record.appTimer = appTimer;
  record.elapseMs = elapseMs;
  record.originUs = CTickClock::NowUs();
  if (elapseMs == 0) {
    TavSystem::LogEvent(4, L"CTimer::SetTimer \"%s\": an elapse of 0 ms is refused", name);
    return 0;
  }
  record.id = TakeNumber(&TimerShared::nextId);
  // A start that failed keeps no record: records of starts that never ran would pile up.
  if (!Run(record)) {
    TavSystem::LogEvent(4, L"CTimer::SetTimer \"%s\": the timer could not be started", name);
    return 0;
  }
  // A tick may be posted before the record is in the list, but it waits in the queue: DispatchTick
  // runs on this same thread.
  m_timers.push_back(record);
  return record.id;
}

int CTimer::KillTimer(UINT timerId) {
  return KillRecord(FindById(timerId));
}

int CTimer::KillTimer(const CString& name) {
  return KillTimerWhere([&name](const TimerInfo& info) { return info.name == name; });
}

int CTimer::KillTimerWhere(const std::function<bool(const TimerInfo&)>& pick) {
  return KillRecord(std::find_if(m_timers.begin(), m_timers.end(), pick));
}

void CTimer::KillAllTimers() {
  std::vector<TimerInfo> records;
  // The list is emptied first, so the object already has no timers while the starts are halted one
  // by one.
  records.swap(m_timers);
  for (TimerInfo& record : records) Halt(record);
}

BOOL CTimer::SuspendTimer(UINT timerId) {
  auto record = FindById(timerId);
  if (timerId == 0 || record == m_timers.end()) return FALSE;
  Halt(*record);
  record->suspended = TRUE;
  return TRUE;
}

BOOL CTimer::ResumeTimer(UINT timerId) {
  auto record = FindById(timerId);
  if (timerId == 0 || record == m_timers.end()) return FALSE;
  if (!record->suspended) return TRUE;
  // On failure the record stays suspended with serial 0, so a later resume can try again.
  if (!Run(*record)) return FALSE;
  record->suspended = FALSE;
  return TRUE;
}

BOOL CTimer::IsTimerSuspended(UINT timerId) const {
  auto record = FindById(timerId);
  return timerId != 0 && record != m_timers.cend() && record->suspended;
}

void CTimer::WakeTimer(UINT timerId) {
  auto record = FindById(timerId);
  if (timerId == 0 || record == m_timers.end()) return;
  // Set even while the timer runs, because TickOnDemand reads it after its step to decide whether
  // to suspend.
  record->woken = TRUE;
  if (record->suspended) ResumeTimer(timerId);
}

void CTimer::TickOnDemand(UINT timerId, const std::function<BOOL()>& step) {
  auto record = FindById(timerId);
  if (timerId == 0 || record == m_timers.end()) return;
  // Cleared before the step, not after, so that a WakeTimer made during the step still counts.
  record->woken = FALSE;
  const BOOL wanted = step();
  // The step may have killed timers: the iterator is not to be trusted any more.
  record = FindById(timerId);
  if (record == m_timers.end() || wanted || record->woken) return;
  SuspendTimer(timerId);
}

CString CTimer::GetTimerName(UINT timerId) const {
  auto record = FindById(timerId);
  return record == m_timers.cend() ? CString() : record->name;
}

BOOL CTimer::GetTimerAppFlag(UINT timerId) const {
  auto record = FindById(timerId);
  return record == m_timers.cend() ? FALSE : record->appTimer;
}

BOOL CTimer::HasTimerId(UINT timerId) const {
  return FindById(timerId) != m_timers.cend();
}

BOOL CTimer::HasTimerName(const CString& name) const {
  return std::any_of(m_timers.cbegin(), m_timers.cend(),
                     [&name](const TimerInfo& info) { return info.name == name; });
}

BOOL CTimer::DispatchTick(WPARAM wParam, LPARAM lParam) {
  const UINT timerId = static_cast<UINT>(wParam);
  const UINT serial = static_cast<UINT>(lParam);
  // Reported before the record is looked up: a tick about to be dropped has also left the queue,
  // and the clock holds back the next one until it knows.
  if (CTickClock* clock = CTickClock::Instance()) clock->Delivered(serial);
  if (FindStart(timerId, serial) == nullptr) return FALSE;
  OnTimer(timerId);
  // The tick may have killed its own timer (auto-close does), suspended it, or every timer.
  const TimerInfo* record = FindStart(timerId, serial);
  if (record == nullptr || !record->appTimer) return TRUE;
  const CString name = record->name;  // the record may go while the handlers run
  OnTimer(timerId, name);
  return TRUE;
}

CTimer* CTimer::FindTimerObject(UINT timerId) {
  TimerShared& shared = Shared();
  CSingleLock lock(&shared.lock, TRUE);
  for (CTimer* object : shared.liveObjects) {
    if (object->HasTimerId(timerId)) return object;
  }
  return nullptr;
}

UINT CTimer::ResolutionFromCaps(UINT periodMin, UINT periodMax) {
  // The maximum wins over a larger minimum: 0 and 10 give 1, 5 and 10 give 5, 5 and 3 give 3.
  return std::min(periodMax, std::max(periodMin, 1u));
}

void CTimer::OnTimer(UINT, const CString&) {}

void CTimer::OnTimer(UINT) {}

std::vector<TimerInfo>::iterator CTimer::FindById(UINT timerId) {
  return std::find_if(m_timers.begin(), m_timers.end(),
                      [timerId](const TimerInfo& info) { return info.id == timerId; });
}

std::vector<TimerInfo>::const_iterator CTimer::FindById(UINT timerId) const {
  return std::find_if(m_timers.cbegin(), m_timers.cend(),
                      [timerId](const TimerInfo& info) { return info.id == timerId; });
}

const TimerInfo* CTimer::FindStart(UINT timerId, UINT serial) const {
  // Suspended records carry serial 0, so a zero serial must not be allowed to match one.
  if (timerId == 0 || serial == 0) return nullptr;
  for (const TimerInfo& record : m_timers) {
    if (record.id == timerId && record.serial == serial) return &record;
  }
  return nullptr;
}

BOOL CTimer::Run(TimerInfo& record) {
  record.serial = TakeNumber(&TimerShared::nextSerial);
  CTickClock* clock = CTickClock::Instance();
  // originUs is passed unchanged on every resume, which keeps the phase. A 100 ms timer started at
  // 0, suspended at 250 ms and resumed at 730 ms ticks next at 800 ms.
  if (clock && clock->Start(record.serial, record.id, record.elapseMs, record.originUs, m_window)) {
    return TRUE;
  }
  record.serial = 0;
  TavSystem::LogEvent(4, L"CTimer: the %u ms timer \"%s\" cannot run", record.elapseMs,
                      record.name);
  return FALSE;
}

void CTimer::Halt(TimerInfo& record) {
  // Makes a second halt harmless, such as killing a timer that is already suspended.
  if (record.serial == 0) return;
  if (CTickClock* clock = CTickClock::Instance()) clock->Stop(record.serial);
  record.serial = 0;
}

int CTimer::KillRecord(std::vector<TimerInfo>::iterator record) {
  if (record != m_timers.end()) {
    Halt(*record);
    // Erasing keeps the starting order of the rest, but invalidates iterators and pointers to the
    // records behind it.
    m_timers.erase(record);
  }
  return static_cast<int>(m_timers.size());
}
