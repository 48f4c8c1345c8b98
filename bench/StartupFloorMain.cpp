// The start-up floor: a bare program that starts GDI+, opens one window of the main dialog's
// size and paints it with GDI+, then waits until it is closed.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace {

const wchar_t kClassName[] = L"TavStartupFloor";
const int kWidth = 800;  // the main dialog's size
const int kHeight = 520;

// The Graphics object lives in the inner block so that it is gone before EndPaint releases the DC
// it draws on. EndPaint follows even when BeginPaint gave no DC.
void Paint(HWND hWnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hWnd, &paint);
  if (dc) {
    Gdiplus::Graphics graphics(dc);
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, 243, 245, 248));
    graphics.FillRectangle(&brush, 0, 0, kWidth, kHeight);
  }
  EndPaint(hWnd, &paint);
}

LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the erase as done: Paint fills the full window area itself, so erasing first would
      // be extra work.
      return TRUE;
    case WM_PAINT:
      Paint(hWnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hWnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // GDI+ must be running before the window exists, since its first WM_PAINT already draws with it.
  // A failed start returns at once, with nothing to shut down.
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  int result = 1;
  if (RegisterClassW(&windowClass)) {
    HWND hWnd =
        CreateWindowExW(0, kClassName, L"startup floor", WS_POPUP | WS_VISIBLE, CW_USEDEFAULT,
                        CW_USEDEFAULT, kWidth, kHeight, nullptr, nullptr, instance, nullptr);
    if (hWnd) {
      MSG msg;
      // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      result = 0;
    }
  }
  // The GDI+ objects are locals of Paint, so none is left when GDI+ stops.
  Gdiplus::GdiplusShutdown(token);
  return result;
}
