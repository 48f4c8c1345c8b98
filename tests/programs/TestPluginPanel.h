#pragma once
#include <windows.h>

#include <string>

#include "controls/base/ITavHostWnd.h"
#include "controls/base/ITavPluginPanel.h"

// The test plug-in module's panel: fills its rectangle with one colour, writes every call it
// gets into the module's journal and asks its host for the application's name when it starts.
class TestPluginPanel final : public ITavPluginPanel {
 public:
  static constexpr COLORREF kFill = RGB(200, 30, 160);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Reserved3() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInit(UINT templateId, HWND window, LPCWSTR name, RECT rect,
                                   ITavHostWnd* host) override;
  HRESULT STDMETHODCALLTYPE SetRect(RECT rect) override;
  HRESULT STDMETHODCALLTYPE SetVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE SetDisable(BOOL) override { return S_OK; }
  BOOL STDMETHODCALLTYPE SetFocus(BOOL) override { return FALSE; }
  HRESULT STDMETHODCALLTYPE DrawControl(HDC dc, RECT update) override;
  BOOL STDMETHODCALLTYPE OnTimer(UINT, LPCWSTR) override { return FALSE; }
  LRESULT STDMETHODCALLTYPE OnMessage(UINT, UINT, WPARAM, LPARAM) override { return 0; }
  BOOL STDMETHODCALLTYPE OnMousePointChange(POINT*) override { return FALSE; }
  BOOL STDMETHODCALLTYPE OnCheckMouseResponse(UINT, POINT) override { return TRUE; }
  BOOL STDMETHODCALLTYPE OnMouseMove(UINT, POINT) override { return FALSE; }
  BOOL STDMETHODCALLTYPE OnLButtonDown(UINT flags, POINT point) override;
  BOOL STDMETHODCALLTYPE OnLButtonUp(UINT flags, POINT point) override;
  HRESULT STDMETHODCALLTYPE OnScroll(BOOL, UINT, POINT) override { return S_OK; }
  BOOL STDMETHODCALLTYPE OnKeyDown(UINT key, UINT, UINT) override;
  BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT, POINT) override { return FALSE; }
  BOOL STDMETHODCALLTYPE SetUpdate(BOOL, BOOL) override { return FALSE; }
  BOOL STDMETHODCALLTYPE OnRButtonDown(UINT, POINT) override { return FALSE; }
  BOOL STDMETHODCALLTYPE OnRButtonUp(UINT, POINT) override { return FALSE; }
  BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT, POINT) override { return FALSE; }

 private:
  ULONG m_count = 1;
  RECT m_rect{};
  ITavHostWnd* m_host = nullptr;  // not owned: the host outlives its plug-in
};

// The module's journal: one line per call.
void TestPluginNote(const std::wstring& line);
