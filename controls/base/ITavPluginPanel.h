#pragma once
#include <windows.h>
#include <unknwn.h>

struct ITavHostWnd;

// A panel drawn and driven by a separate module: the table a module's "CreateObject" hands out
// for the interface name "ITavPluginPanel". Its order is the binary contract with modules built
// elsewhere. Of IUnknown's entries the host calls only Release; rectangles and points pass by
// value, and the mouse and key calls answer whether the plug-in handled the event.
struct ITavPluginPanel : public IUnknown {
  // Kept for the table's layout; never called.
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  // Once, right after creation. The host interface comes without an added reference.
  virtual HRESULT STDMETHODCALLTYPE OnInit(UINT dialogTemplateId, HWND dialogWindow,
                                           LPCWSTR panelName, RECT rect, ITavHostWnd* host) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRect(RECT rect) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVisible(BOOL visible) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDisable(BOOL disabled) = 0;
  virtual BOOL STDMETHODCALLTYPE SetFocus(BOOL focus) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawControl(HDC dc, RECT update) = 0;
  // Called from the window's animation tick; TRUE when the look changed.
  virtual BOOL STDMETHODCALLTYPE OnTimer(UINT timerId, LPCWSTR timerName) = 0;
  // A notification that reached the panel and belongs to none of its children.
  virtual LRESULT STDMETHODCALLTYPE OnMessage(UINT controlId, UINT message, WPARAM wParam,
                                              LPARAM lParam) = 0;
  // Maps a mouse point for the panel's children, in and out.
  virtual BOOL STDMETHODCALLTYPE OnMousePointChange(POINT* point) = 0;
  virtual BOOL STDMETHODCALLTYPE OnCheckMouseResponse(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE OnMouseMove(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE OnLButtonDown(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE OnLButtonUp(UINT flags, POINT point) = 0;
  // The panel scrolls itself afterwards whatever the answer.
  virtual HRESULT STDMETHODCALLTYPE OnScroll(BOOL vertical, UINT direction, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE OnKeyDown(UINT key, UINT repeat, UINT flags) = 0;
  virtual BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE SetUpdate(BOOL update, BOOL second) = 0;
  virtual BOOL STDMETHODCALLTYPE OnRButtonDown(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE OnRButtonUp(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT flags, POINT point) = 0;
};

// The module's export "CreateObject" (C calling convention): the interface name, a 32-bit
// value the module may write (set to 0 by the caller) and 0; the new object or null.
using TavCreateObjectProc = void*(__cdecl*)(LPCWSTR interfaceName, DWORD* value, DWORD reserved);
