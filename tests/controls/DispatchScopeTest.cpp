// Controls released while messages are handled live until the outermost message is done.
#include "controls/base/DispatchScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controls/base/CControlBase.h"

namespace {

int g_deleted = 0;

class Counted : public CControlBase {
 public:
  Counted() : CControlBase(nullptr, nullptr, 1, CRect()) {}
  ~Counted() override { ++g_deleted; }
};

}  // namespace

TEST(DispatchScope, ReleasedControlsGoWhenTheOutermostScopeCloses) {
  g_deleted = 0;
  DispatchScope::Release(new Counted);
  EXPECT_EQ(1, g_deleted) << "outside every message: at once";
  {
    DispatchScope outer;
    DispatchScope::Release(new Counted);
    {
      // A message handled inside another, as a nested modal loop or a sent message does.
      DispatchScope inner;
      DispatchScope::Release(new Counted);
    }
    EXPECT_EQ(1, g_deleted);
    EXPECT_TRUE(DispatchScope::IsOpen());
  }
  EXPECT_EQ(3, g_deleted);
  EXPECT_FALSE(DispatchScope::IsOpen());
}

TEST(DispatchScope, AMessageOnAnotherThreadHoldsNothingOfThisOne) {
  g_deleted = 0;
  // Another UI thread (a window of its own thread) is in the middle of a message.
  std::atomic<bool> open{false}, done{false};
  std::thread other([&] {
    DispatchScope scope;
    open = true;
    while (!done) std::this_thread::yield();
  });
  while (!open) std::this_thread::yield();
  EXPECT_FALSE(DispatchScope::IsOpen());
  DispatchScope::Release(new Counted);
  EXPECT_EQ(1, g_deleted) << "released at once: no message of this thread is under way";
  done = true;
  other.join();
}
