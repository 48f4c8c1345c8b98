#pragma once
// The desktop composition functions, reached through the library at run time so that the
// program still starts on systems without it. Every call fails quietly when the library or the
// function is missing.
#include <windows.h>
#include <uxtheme.h>

class CDwmApi {
 public:
  // The process-wide holder over "dwmapi.dll", made on first use and kept until the process
  // ends. Called from the UI thread.
  static CDwmApi& Instance();

  // Loads the named library from the system folder only, so a copy planted beside the program
  // or in the current folder is never picked up. Other instances than Instance() are for tests.
  explicit CDwmApi(LPCWSTR libraryName);
  ~CDwmApi();
  CDwmApi(const CDwmApi&) = delete;
  CDwmApi& operator=(const CDwmApi&) = delete;

  // E_FAIL when the library or the function is missing, else the system's answer.
  HRESULT DwmExtendFrameIntoClientArea(HWND hWnd, int left, int right, int top, int bottom);
  // FALSE when the library or the function is missing; result is then left untouched.
  BOOL DwmDefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // TRUE only when the function exists, succeeds and reports composition on.
  BOOL DwmIsCompositionEnabled();

  // Whether the library was found when the holder was made.
  BOOL IsLoaded() const { return m_module != nullptr; }

 private:
  template <typename Fn>
  Fn Resolve(Fn& slot, const char* name);

  HMODULE m_module = nullptr;  // owned; freed by the destructor
  // Resolved on first use and then kept; null while unresolved or missing.
  HRESULT(WINAPI* m_extendFrame)(HWND, const MARGINS*) = nullptr;
  BOOL(WINAPI* m_defWindowProc)(HWND, UINT, WPARAM, LPARAM, LRESULT*) = nullptr;
  HRESULT(WINAPI* m_isCompositionEnabled)(BOOL*) = nullptr;
};
