// The DPI functions reached at run time.
#include "core/CDpiApi.h"

#include <gtest/gtest.h>

TEST(CDpiApi, SetProcessDPIAwareMakesTheProcessAware) {
  CDpiApi::SetProcessDPIAware();
  EXPECT_TRUE(IsProcessDPIAware());
}

TEST(CDpiApi, LogicalToPhysicalPointWithoutAPointFails) {
  EXPECT_FALSE(CDpiApi::LogicalToPhysicalPoint(GetDesktopWindow(), nullptr));
}
