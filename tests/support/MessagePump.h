#pragma once
#include <windows.h>

#include <functional>

// The thread's messages, each offered to the objects of its window and of the windows above
// it first, as the modal loop does.
class MessagePump {
 public:
  static const DWORD kDefaultTimeoutMs = 5000;

  // Handles what is queued now (at most a bounded number, so a flood cannot hold it).
  static void Drain();
  // Pumps until done() holds or the time is up; whether done() held.
  static bool RunUntil(const std::function<bool()>& done, DWORD timeoutMs = kDefaultTimeoutMs);
  // Pumps for the given time.
  static void RunFor(DWORD ms);

 private:
  static bool PreTranslate(MSG* msg);
};
