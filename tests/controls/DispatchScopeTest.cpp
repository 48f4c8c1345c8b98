// Controls released while messages are handled live until the outermost message is done.
#include "controls/base/DispatchScope.h"

#include <gtest/gtest.h>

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
