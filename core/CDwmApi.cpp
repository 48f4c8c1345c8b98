/*
 * Reaches the desktop composition functions through a library loaded at run time. The constructor
 * tries the load once; each wrapper then gets its function pointer through Resolve and returns a
 * failure value when there is none.
 */
#include "core/CDwmApi.h"

#include <string>

CDwmApi& CDwmApi::Instance() {
  static CDwmApi instance(L"dwmapi.dll");
  return instance;
}

CDwmApi::CDwmApi(LPCWSTR libraryName) {
  if (!libraryName || !*libraryName) return;
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // A result of MAX_PATH or more is the size needed, not a length written, so the buffer holds no
  // usable path.
  if (length == 0 || length >= MAX_PATH) return;
  std::wstring path(folder, length);
  if (path.back() != L'\\') path += L'\\';
  path += libraryName;
  m_module = LoadLibraryW(path.c_str());
}

CDwmApi::~CDwmApi() {
  if (m_module) FreeLibrary(m_module);
}

template <typename Fn>
Fn CDwmApi::Resolve(Fn& slot, const char* name) {
  // A missing function leaves the slot null, so it is looked up again at each call.
  if (!slot && m_module) {
    slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
  }
  return slot;
}

HRESULT CDwmApi::DwmExtendFrameIntoClientArea(HWND hWnd, int left, int right, int top, int bottom) {
  auto extend = Resolve(m_extendFrame, "DwmExtendFrameIntoClientArea");
  if (!extend) return E_FAIL;
  const MARGINS margins = {left, right, top, bottom};
  return extend(hWnd, &margins);
}

BOOL CDwmApi::DwmDefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto defWindowProc = Resolve(m_defWindowProc, "DwmDefWindowProc");
  if (!defWindowProc) return FALSE;
  return defWindowProc(hWnd, msg, wParam, lParam, result);
}

BOOL CDwmApi::DwmIsCompositionEnabled() {
  auto isEnabled = Resolve(m_isCompositionEnabled, "DwmIsCompositionEnabled");
  if (!isEnabled) return FALSE;
  BOOL enabled = FALSE;
  return SUCCEEDED(isEnabled(&enabled)) && enabled;
}
