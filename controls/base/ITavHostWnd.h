#pragma once
#include <windows.h>
#include <unknwn.h>

#include "platform/mfc/CString.h"

// What a plug-in panel may ask of the panel that hosts it. The table's order is the binary
// contract with modules built elsewhere: entries are only ever appended, never moved. Strings
// come back as our own CString by value, so a module must be built with this tool chain.
struct ITavHostWnd : public IUnknown {
  virtual CString STDMETHODCALLTYPE GetAppName() = 0;
  // The program's folder, ending in a backslash.
  virtual CString STDMETHODCALLTYPE GetAppPath() = 0;
  virtual CString STDMETHODCALLTYPE GetAppVersion() = 0;
  virtual DWORD STDMETHODCALLTYPE GetLanguage() = 0;
  // The configuration value "APP_REGISTRY" (not a string-table entry).
  virtual CString STDMETHODCALLTYPE GetAppRegistry() = 0;
  virtual CString STDMETHODCALLTYPE GetAppCopyright() = 0;
  virtual CString STDMETHODCALLTYPE GetAppHomeURL() = 0;
  virtual CString STDMETHODCALLTYPE GetAppDownloadURL() = 0;
  // Kept for the table's layout; each takes exactly its arguments and answers 0.
  virtual LRESULT STDMETHODCALLTYPE Reserved11(WPARAM first, LPARAM second) = 0;
  virtual LRESULT STDMETHODCALLTYPE Reserved12(WPARAM first, LPARAM second) = 0;
  virtual LRESULT STDMETHODCALLTYPE Reserved13(WPARAM first, WPARAM second, LPARAM third,
                                               LPARAM fourth) = 0;
  virtual LRESULT STDMETHODCALLTYPE Reserved14(WPARAM first, WPARAM second, LPARAM third) = 0;
  virtual DWORD STDMETHODCALLTYPE GetAppID() = 0;
  // The application's window background: type 0 a picture resource id, 1 a colour, 2 a file.
  virtual BOOL STDMETHODCALLTYPE GetWindowBkInfo(int* type, int* resourceId, COLORREF* color,
                                                 CString* file) = 0;
  virtual BOOL STDMETHODCALLTYPE SetWindowBkInfo(int type, int resourceId, COLORREF color,
                                                 LPCWSTR file) = 0;
  // A point of the panel's window, in and out, to screen coordinates.
  virtual void STDMETHODCALLTYPE ClientToScreen(POINT* point) = 0;
  // The window the panel paints into.
  virtual HWND STDMETHODCALLTYPE GetPaintHWnd() = 0;
  // The control id is not used: the tooltip is the panel's.
  virtual void STDMETHODCALLTYPE SetTooltip(UINT controlId, LPCWSTR text, RECT rect, int width) = 0;
  virtual void STDMETHODCALLTYPE ClearTooltip() = 0;
  virtual void STDMETHODCALLTYPE SetTooltipCtrlID(int id) = 0;
  virtual int STDMETHODCALLTYPE GetTooltipCtrlID() = 0;
};
