#pragma once
#include <windows.h>

// The thread's queued messages, handled the way a message loop would between two benchmark
// steps, so that nothing one step left behind is paid for by the next.
class MessagePump {
 public:
  // Handles what is queued now, paints included; at most a bounded number, so that a window
  // that keeps posting cannot hold the caller.
  static void Drain();
};
