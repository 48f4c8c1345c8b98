#include "core/CTimer.h"

#include <mmsystem.h>

#include <algorithm>
#include <map>

#include "core/TavSystem.h"
#include "platform/mfc/CCriticalSection.h"
#include "platform/mfc/CSingleLock.h"

namespace {

// A tick that has waited this long in the queue is taken as lost (a message loop that dropped
// it), and the next one is posted after all, so that folding ticks can never silence a timer.
const DWORD kLostTickMs = 1000;

// Where the ticks of one running start go.
struct TickRoute {
  HWND window = nullptr;  // not owned
  BOOL pending = FALSE;   // a tick is posted and not yet dispatched
  DWORD postedAt = 0;     // GetTickCount() of that post
};

// State shared by every CTimer and the system's timer thread.
//
// Why the callback's user data is a serial number and not a pointer: timeKillEvent can return
// while a callback of that timer is still running or about to run (Wine need not honour
// TIME_KILL_SYNCHRONOUS), so any record handed to the system could be read after it was freed.
// A number cannot dangle. The callback looks the serial up in `routes` under `lock`; a kill
// first removes the route under the same lock and only then calls timeKillEvent (never while
// holding the lock, since a synchronous kill waits for the callback, which may wait for the
// lock). Once the route is gone no tick of that start can be posted any more, and the ticks
// posted before are dropped by DispatchTick, which finds no record with that id and serial.
struct TimerShared {
  CCriticalSection lock;
  std::map<UINT, TickRoute> routes;  // by serial; only starts that are running
  std::vector<CTimer*> liveObjects;  // not owned: every constructed CTimer not yet destroyed
  UINT nextSerial = 1;
  UINT resolution = 1;
  BOOL capsRead = FALSE;
  int periodHolders = 0;  // objects counted towards the begun period; begun while above 0
};

TimerShared& Shared() {
  // Owned by the process and deliberately never destroyed: a timer of an object that was never
  // destroyed can still call back while static objects are torn down at exit, and it must find
  // a live lock then.
  static TimerShared* shared = new TimerShared;
  return *shared;
}

UINT NextSerial(TimerShared& shared) {
  const UINT serial = shared.nextSerial++;
  if (shared.nextSerial == 0) shared.nextSerial = 1;  // 0 never names a start
  return serial;
}

void StopRoute(TimerShared& shared, UINT serial) {
  CSingleLock lock(&shared.lock, TRUE);
  shared.routes.erase(serial);
}

}  // namespace

CTimer::CTimer() {
  TimerShared& shared = Shared();
  CSingleLock lock(&shared.lock, TRUE);
  shared.liveObjects.push_back(this);
}

CTimer::~CTimer() {
  KillAllTimers();
  ReleasePeriod();
  TimerShared& shared = Shared();
  CSingleLock lock(&shared.lock, TRUE);
  auto& live = shared.liveObjects;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void CTimer::SetTimerWindow(HWND window) {
  m_window = window;
  TimerShared& shared = Shared();
  CSingleLock lock(&shared.lock, TRUE);
  for (const TimerInfo& record : m_timers) {
    auto route = shared.routes.find(record.serial);
    if (route == shared.routes.end()) continue;
    route->second.window = window;
    route->second.pending = FALSE;  // a tick still queued for the old window may never come
  }
}

UINT CTimer::SetTimer(UINT elapseMs, const CString& name, BOOL appTimer) {
  HoldPeriod();
  TimerShared& shared = Shared();
  TimerInfo record;
  record.name = name;
  record.appTimer = appTimer;
  UINT resolution = 1;
  {
    // The route must exist before the system starts the timer: its first callback can come
    // before timeSetEvent has returned.
    CSingleLock lock(&shared.lock, TRUE);
    record.serial = NextSerial(shared);
    shared.routes[record.serial].window = m_window;
    resolution = shared.resolution;
  }
  record.id = ::timeSetEvent(elapseMs, resolution, &CTimer::TimerProc, record.serial,
                             TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
  if (record.id == 0) {
    StopRoute(shared, record.serial);
    TavSystem::LogEvent(4, L"CTimer::SetTimer %u ms \"%s\" failed", elapseMs, name);
  }
  m_timers.push_back(record);
  return record.id;
}

int CTimer::KillTimer(UINT timerId) {
  return KillRecord(FindById(timerId));
}

int CTimer::KillTimer(const CString& name) {
  auto record = std::find_if(m_timers.cbegin(), m_timers.cend(),
                             [&name](const TimerInfo& info) { return info.name == name; });
  return KillRecord(record);
}

void CTimer::KillAllTimers() {
  std::vector<TimerInfo> records;
  records.swap(m_timers);
  TimerShared& shared = Shared();
  {
    CSingleLock lock(&shared.lock, TRUE);
    for (const TimerInfo& record : records) shared.routes.erase(record.serial);
  }
  for (const TimerInfo& record : records) {
    if (record.id != 0) ::timeKillEvent(record.id);
  }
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
  TimerShared& shared = Shared();
  {
    CSingleLock lock(&shared.lock, TRUE);
    auto route = shared.routes.find(serial);
    if (route != shared.routes.end()) route->second.pending = FALSE;
  }
  if (FindStart(timerId, serial) == nullptr) return FALSE;
  OnTimer(timerId);
  // The tick may have killed its own timer (auto-close does) or every timer.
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
  return std::min(periodMax, std::max(periodMin, 1u));
}

void CTimer::OnTimer(UINT, const CString&) {}

void CTimer::OnTimer(UINT) {}

void CALLBACK CTimer::TimerProc(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  TimerShared& shared = Shared();
  CSingleLock lock(&shared.lock, TRUE);
  auto found = shared.routes.find(static_cast<UINT>(user));
  if (found == shared.routes.end()) return;  // killed; this call was already under way
  TickRoute& route = found->second;
  if (route.window == nullptr) return;
  const DWORD now = ::GetTickCount();
  if (route.pending && now - route.postedAt < kLostTickMs) return;
  // Posted under the lock, so that a kill, which takes the route away under it, is never
  // followed by another post of this start.
  if (!::PostMessageW(route.window, kTickMessage, timerId, static_cast<LPARAM>(user))) return;
  route.pending = TRUE;
  route.postedAt = now;
}

void CTimer::HoldPeriod() {
  if (m_holdsPeriod) return;
  TimerShared& shared = Shared();
  CSingleLock lock(&shared.lock, TRUE);
  if (!shared.capsRead) {
    TIMECAPS caps = {};
    if (::timeGetDevCaps(&caps, sizeof(caps)) != MMSYSERR_NOERROR) return;  // next start retries
    shared.resolution = ResolutionFromCaps(caps.wPeriodMin, caps.wPeriodMax);
    shared.capsRead = TRUE;
  }
  if (shared.periodHolders == 0 && ::timeBeginPeriod(shared.resolution) != TIMERR_NOERROR) return;
  ++shared.periodHolders;
  m_holdsPeriod = TRUE;
}

void CTimer::ReleasePeriod() {
  if (!m_holdsPeriod) return;
  m_holdsPeriod = FALSE;
  TimerShared& shared = Shared();
  CSingleLock lock(&shared.lock, TRUE);
  if (--shared.periodHolders == 0) ::timeEndPeriod(shared.resolution);
}

std::vector<TimerInfo>::const_iterator CTimer::FindById(UINT timerId) const {
  return std::find_if(m_timers.cbegin(), m_timers.cend(),
                      [timerId](const TimerInfo& info) { return info.id == timerId; });
}

const TimerInfo* CTimer::FindStart(UINT timerId, UINT serial) const {
  if (timerId == 0 || serial == 0) return nullptr;
  for (const TimerInfo& record : m_timers) {
    if (record.id == timerId && record.serial == serial) return &record;
  }
  return nullptr;
}

int CTimer::KillRecord(std::vector<TimerInfo>::const_iterator record) {
  if (record != m_timers.cend()) {
    const UINT timerId = record->id;
    StopRoute(Shared(), record->serial);
    m_timers.erase(record);
    if (timerId != 0) ::timeKillEvent(timerId);
  }
  return static_cast<int>(m_timers.size());
}
