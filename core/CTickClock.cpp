#include "core/CTickClock.h"

#include <mmsystem.h>
#include <process.h>

#include <algorithm>

#include "core/CTimer.h"
#include "core/TavSystem.h"
#include "platform/mfc/CSingleLock.h"

namespace {

const ULONGLONG kLostTickUs = 1000000;
// How long the end of the process waits for the clock's thread before it is cut off.
const DWORD kEndWaitMs = 2000;

// Set when the clock is destroyed with the process's statics; a plain flag, so that it can be
// read after that.
bool g_clockEnded = false;

// Whole milliseconds until due, rounded up: a wait that ends before the tick is due would only
// be followed by another.
DWORD WaitMs(ULONGLONG dueUs, ULONGLONG nowUs) {
  if (dueUs <= nowUs) return 0;
  const ULONGLONG ms = (dueUs - nowUs + 999) / 1000;
  return static_cast<DWORD>(std::min<ULONGLONG>(ms, INFINITE - 1));
}

}  // namespace

CTickClock* CTickClock::Instance() {
  static CTickClock clock;
  return g_clockEnded ? nullptr : &clock;
}

CTickClock::CTickClock() : m_wake(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CTickClock::~CTickClock() {
  g_clockEnded = true;
  if (m_thread) {
    {
      CSingleLock lock(&m_lock, TRUE);
      m_quit = TRUE;
    }
    ::SetEvent(m_wake);
    if (::WaitForSingleObject(m_thread, kEndWaitMs) != WAIT_OBJECT_0) {
      ::TerminateThread(m_thread, 1);
      ::WaitForSingleObject(m_thread, INFINITE);
    }
    ::CloseHandle(m_thread);
  }
  if (m_wake) ::CloseHandle(m_wake);
}

BOOL CTickClock::Start(UINT serial, UINT timerId, UINT periodMs, ULONGLONG originUs, HWND window) {
  if (periodMs == 0) return FALSE;
  CSingleLock lock(&m_lock, TRUE);
  if (!StartThread()) return FALSE;
  Route& route = m_routes[serial];
  route = Route();
  route.timerId = timerId;
  route.window = window;
  route.periodUs = static_cast<ULONGLONG>(periodMs) * 1000;
  route.originUs = originUs;
  route.dueUs = NextDue(originUs, route.periodUs, NowUs());
  if (window && route.dueUs < m_sleepUntilUs) {
    m_sleepUntilUs = 0;  // the thread looks at every route again before it waits
    ::SetEvent(m_wake);
  }
  return TRUE;
}

void CTickClock::Stop(UINT serial) {
  // The thread is not woken: if this was the earliest start, its wait ends with nothing to do.
  CSingleLock lock(&m_lock, TRUE);
  m_routes.erase(serial);
}

void CTickClock::SetWindow(UINT serial, HWND window) {
  CSingleLock lock(&m_lock, TRUE);
  auto found = m_routes.find(serial);
  if (found == m_routes.end()) return;
  Route& route = found->second;
  route.window = window;
  route.pending = FALSE;
  // Ticks were not counted while there was no window: the next one keeps the phase.
  route.dueUs = NextDue(route.originUs, route.periodUs, NowUs());
  if (window && route.dueUs < m_sleepUntilUs) {
    m_sleepUntilUs = 0;
    ::SetEvent(m_wake);
  }
}

void CTickClock::Delivered(UINT serial) {
  CSingleLock lock(&m_lock, TRUE);
  auto found = m_routes.find(serial);
  if (found != m_routes.end()) found->second.pending = FALSE;
}

UINT CTickClock::GetWakeCount() {
  CSingleLock lock(&m_lock, TRUE);
  return m_wakeCount;
}

BOOL CTickClock::IsResting() {
  CSingleLock lock(&m_lock, TRUE);
  return m_sleepUntilUs == kNever;
}

ULONGLONG CTickClock::NowUs() {
  static const ULONGLONG frequency = [] {
    LARGE_INTEGER value = {};
    ::QueryPerformanceFrequency(&value);
    return value.QuadPart > 0 ? static_cast<ULONGLONG>(value.QuadPart) : 1000ULL;
  }();
  LARGE_INTEGER counter = {};
  ::QueryPerformanceCounter(&counter);
  const ULONGLONG ticks = static_cast<ULONGLONG>(counter.QuadPart);
  // In two parts, so that a large counter times a million cannot overflow.
  return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

ULONGLONG CTickClock::NextDue(ULONGLONG originUs, ULONGLONG periodUs, ULONGLONG nowUs) {
  if (periodUs == 0) return kNever;
  if (nowUs < originUs) return originUs + periodUs;
  return originUs + ((nowUs - originUs) / periodUs + 1) * periodUs;
}

unsigned __stdcall CTickClock::ThreadMain(void* clock) {
  static_cast<CTickClock*>(clock)->Run();
  return 0;
}

void CTickClock::Run() {
  CSingleLock lock(&m_lock, TRUE);
  while (!m_quit) {
    const ULONGLONG next = PostDueTicks(NowUs());
    HoldPeriod(next != kNever);
    m_sleepUntilUs = next;
    const DWORD waitMs = next == kNever ? INFINITE : WaitMs(next, NowUs());
    lock.Unlock();
    ::WaitForSingleObject(m_wake, waitMs);
    lock.Lock();
    ++m_wakeCount;
  }
  HoldPeriod(FALSE);
}

ULONGLONG CTickClock::PostDueTicks(ULONGLONG nowUs) {
  ULONGLONG next = kNever;
  for (auto& [serial, route] : m_routes) {
    if (!route.window) continue;
    if (route.dueUs <= nowUs) {
      Post(serial, route, nowUs);
      // Ticks missed while the thread was held up are skipped, not made up in a burst.
      route.dueUs = NextDue(route.originUs, route.periodUs, nowUs);
    }
    next = std::min(next, route.dueUs);
  }
  return next;
}

void CTickClock::Post(UINT serial, Route& route, ULONGLONG nowUs) {
  if (route.pending && nowUs - route.postedUs < kLostTickUs) return;
  // Posted under the lock, so that a stop, which takes the route away under it, is never
  // followed by another post of that start.
  if (!::PostMessageW(route.window, CTimer::kTickMessage, route.timerId,
                      static_cast<LPARAM>(serial))) {
    return;
  }
  route.pending = TRUE;
  route.postedUs = nowUs;
}

void CTickClock::HoldPeriod(BOOL hold) {
  if (!hold == !m_periodHeld) return;
  if (!hold) {
    ::timeEndPeriod(m_resolution);
    m_periodHeld = FALSE;
    return;
  }
  if (!m_capsRead) {
    TIMECAPS caps = {};
    if (::timeGetDevCaps(&caps, sizeof(caps)) != MMSYSERR_NOERROR) return;  // tried again later
    m_resolution = CTimer::ResolutionFromCaps(caps.wPeriodMin, caps.wPeriodMax);
    m_capsRead = TRUE;
  }
  m_periodHeld = ::timeBeginPeriod(m_resolution) == TIMERR_NOERROR;
}

BOOL CTickClock::StartThread() {
  if (m_thread) return TRUE;
  if (!m_wake) {
    TavSystem::LogEvent(4, L"CTickClock: no wake-up event (error %u); timers cannot run",
                        static_cast<unsigned>(::GetLastError()));
    return FALSE;
  }
  // Created suspended so the priority is in place before the first tick: ticks are all this
  // thread does, and they should not wait behind the program's other work.
  const uintptr_t thread =
      ::_beginthreadex(nullptr, 0, &CTickClock::ThreadMain, this, CREATE_SUSPENDED, nullptr);
  if (!thread) {
    TavSystem::LogEvent(4, L"CTickClock: the clock thread cannot be made (error %u)",
                        static_cast<unsigned>(::GetLastError()));
    return FALSE;
  }
  m_thread = reinterpret_cast<HANDLE>(thread);
  ::SetThreadPriority(m_thread, THREAD_PRIORITY_TIME_CRITICAL);
  ::ResumeThread(m_thread);
  return TRUE;
}
