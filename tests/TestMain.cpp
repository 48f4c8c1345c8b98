// One process per test case under ctest; COM and GDI+ are started once, as a program would.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gmock/gmock.h>
#include <cstdio>

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);  // shows how far a hanging test got
  testing::InitGoogleMock(&argc, argv);
  OleInitialize(nullptr);
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  int result = RUN_ALL_TESTS();
  Gdiplus::GdiplusShutdown(token);
  OleUninitialize();
  return result;
}
