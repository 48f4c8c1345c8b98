#pragma once
#include <windows.h>

// A hidden top-level window that lives while dialogs are built, as the program's main window
// does while it opens a dialog: the thread's first window makes the system set the thread up
// for windows (under Wine an input-method window for the thread), which the last window's end
// undoes. Without it every build would pay for that instead of for the dialog.
class ThreadWindow {
 public:
  ThreadWindow();
  ~ThreadWindow();
  ThreadWindow(const ThreadWindow&) = delete;
  ThreadWindow& operator=(const ThreadWindow&) = delete;

 private:
  HWND m_hWnd;
};
