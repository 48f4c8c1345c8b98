// The composition functions through the holder, with the real library and without one.
#include "core/CDwmApi.h"

#include <gtest/gtest.h>

TEST(CDwmApi, MissingLibraryFailsQuietly) {
  CDwmApi api(L"tav-no-such-dwmapi.dll");
  EXPECT_FALSE(api.IsLoaded());
  EXPECT_FALSE(api.DwmIsCompositionEnabled());
  EXPECT_EQ(api.DwmExtendFrameIntoClientArea(GetDesktopWindow(), 1, 2, 3, 4), E_FAIL);
  LRESULT result = 42;
  EXPECT_FALSE(api.DwmDefWindowProc(GetDesktopWindow(), WM_NCHITTEST, 0, 0, &result));
  EXPECT_EQ(result, 42);
}

TEST(CDwmApi, ProcessHolderFindsTheSystemLibrary) {
  CDwmApi& api = CDwmApi::Instance();
  EXPECT_EQ(&api, &CDwmApi::Instance());
  // Loaded by its full path in the system folder.
  EXPECT_TRUE(api.IsLoaded());
}
