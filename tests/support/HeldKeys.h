#pragma once
#include <windows.h>

#include <vector>

// Holds exactly the given keys down in this thread's keyboard state (posted key messages do not
// change it, and the dialogs read the modifiers from it); the state before comes back at the end.
class HeldKeys {
 public:
  explicit HeldKeys(const std::vector<int>& keys);
  ~HeldKeys();
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  BYTE m_saved[256] = {};
};
