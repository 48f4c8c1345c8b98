#pragma once
#include <windows.h>

#include <functional>

// A plain top-level window with nothing of the framework in it: the floors send it the same
// messages the framework's windows get, and it hands mouse moves to a callback.
class FloorWindow {
 public:
  using MouseMove = std::function<void(HWND hWnd, POINT point)>;

  // Shown without activation at the given screen rectangle.
  FloorWindow(const RECT& rect, MouseMove onMouseMove);
  ~FloorWindow();
  FloorWindow(const FloorWindow&) = delete;
  FloorWindow& operator=(const FloorWindow&) = delete;

  HWND GetHwnd() const { return m_hWnd; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  MouseMove m_onMouseMove;
  HWND m_hWnd = nullptr;
};
