#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

// The real browser program, laid out in a folder of its own (the program, its engine, its
// package and its home page) and driven from outside as a user would: mouse and key messages
// posted to its windows, what it logged read back from its log, what it shows read from the
// screen. Its settings are the current user's, so tests that run it run alone.
class BrowserProgram {
 public:
  BrowserProgram();
  ~BrowserProgram();  // ends a program still running
  BrowserProgram(const BrowserProgram&) = delete;
  BrowserProgram& operator=(const BrowserProgram&) = delete;

  const TempFolder& Folder() const { return m_folder; }
  // A file URL of a file in the program's folder.
  std::wstring FileUrl(const std::wstring& name) const;

  // Starts the program and waits for its main window; false when it does not come.
  bool Start();
  HWND MainWindow() const { return m_window; }
  // Waits for the program to end (it is not told to); its exit code, or STILL_ACTIVE.
  DWORD WaitForEnd(DWORD timeoutMs);
  // Closes the main window as the system does and waits for the end.
  DWORD Close();

  // A click at a point of the window's client area: a move, then the left button down and up.
  static void Click(HWND window, int x, int y);
  // Typed characters and the Enter key to a native edit; Replace first deletes what it holds
  // with the backspace key, from its end, where the caret is when the edit comes up.
  static void Type(HWND edit, const std::wstring& text);
  static void Replace(HWND edit, const std::wstring& text);
  static void PressEnter(HWND edit);
  // The visible child window of the main window of that class; null while there is none.
  HWND VisibleChild(LPCWSTR windowClass) const;
  // A visible top-level window of the program other than its main window (a dialog or popup
  // it opened), waited for; null when none comes.
  HWND WaitForOtherWindow(DWORD timeoutMs = 10000) const;

  // Waits until the log holds each of the texts, in any order, after what earlier waits
  // consumed; the next wait reads on from the last of them. False when the time runs out.
  bool WaitForLog(const std::vector<std::wstring>& texts, DWORD timeoutMs = 15000);
  bool WaitForLog(const std::wstring& text) { return WaitForLog(std::vector<std::wstring>{text}); }
  std::string Log() const;
  // Saves what the screen shows of the main window's client area, or of another window of the
  // program as a whole, under the screenshots.
  bool Screenshot(const std::wstring& name) const;
  bool Screenshot(HWND window, const std::wstring& name) const;

 private:
  TempFolder m_folder;
  PROCESS_INFORMATION m_process = {};
  HWND m_window = nullptr;
  size_t m_logRead = 0;
};
