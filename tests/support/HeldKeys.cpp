/*
 * Changes a copy of the calling thread's 256-entry key table and keeps the original for the
 * destructor, which must run on the same thread.
 */
#include "tests/support/HeldKeys.h"

#include <algorithm>
#include <iterator>

HeldKeys::HeldKeys(const std::vector<int>& keys) {
  ::GetKeyboardState(m_saved);
  BYTE state[256];
  std::copy(std::begin(m_saved), std::end(m_saved), state);
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL,
                  VK_LMENU, VK_RMENU}) {
    state[key] = 0;
  }
  for (int key : keys) state[key] = 0x80;
  ::SetKeyboardState(state);
}

HeldKeys::~HeldKeys() {
  ::SetKeyboardState(m_saved);
}
