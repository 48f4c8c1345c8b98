/*
 * Paints a rectangle in one colour and notes the calls it gets in a text journal that a host can
 * copy out through an exported function. CreateObject hands out the panel, and OnInit then stores
 * the rectangle and host that painting and mouse calls use later. The journal is one string for
 * the whole module and has no lock, so calls must not overlap on different threads.
 */
#include "tests/programs/TestPluginPanel.h"

#include <cwchar>

namespace {
std::wstring& Journal() {
  static std::wstring journal;
  return journal;
}

std::wstring PointText(POINT point) {
  return std::to_wstring(point.x) + L"," + std::to_wstring(point.y);
}

std::wstring RectText(const RECT& rect) {
  return std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," +
         std::to_wstring(rect.right) + L"," + std::to_wstring(rect.bottom);
}
}  // namespace

void TestPluginNote(const std::wstring& line) {
  Journal() += line + L"\n";
}

HRESULT TestPluginPanel::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

// The count starts at 1, so the pointer from CreateObject is given up with one Release and no
// AddRef. The local copy is needed because the member is gone after the delete.
ULONG TestPluginPanel::Release() {
  const ULONG count = --m_count;
  if (count == 0) {
    TestPluginNote(L"Release");
    delete this;
  }
  return count;
}

HRESULT TestPluginPanel::OnInit(UINT, HWND window, LPCWSTR name, RECT rect, ITavHostWnd* host) {
  m_rect = rect;
  m_host = host;
  TestPluginNote(std::wstring(L"OnInit ") + (name ? name : L"") + L" " + RectText(rect) +
                 (window ? L" window" : L" none"));
  if (!host) return S_OK;
  TestPluginNote(L"app " + std::wstring(host->GetAppName().GetString()) + L" id " +
                 std::to_wstring(host->GetAppID()));
  TestPluginNote(host->GetPaintHWnd() == window ? L"paint window ok" : L"paint window wrong");
  return S_OK;
}

HRESULT TestPluginPanel::SetRect(RECT rect) {
  m_rect = rect;
  TestPluginNote(L"SetRect " + RectText(rect));
  return S_OK;
}

HRESULT TestPluginPanel::SetVisible(BOOL visible) {
  TestPluginNote(L"SetVisible " + std::to_wstring(visible));
  return S_OK;
}

HRESULT TestPluginPanel::DrawControl(HDC dc, RECT) {
  HBRUSH brush = CreateSolidBrush(kFill);
  // Fills the rectangle last set by OnInit or SetRect, whatever part the caller asked to update.
  FillRect(dc, &m_rect, brush);
  DeleteObject(brush);
  TestPluginNote(L"DrawControl");
  return S_OK;
}

BOOL TestPluginPanel::OnLButtonDown(UINT, POINT point) {
  // Without a host the point is noted unconverted.
  POINT screen = point;
  if (m_host) m_host->ClientToScreen(&screen);
  TestPluginNote(L"down " + PointText(point) + L" screen " + PointText(screen));
  return TRUE;
}

BOOL TestPluginPanel::OnLButtonUp(UINT, POINT point) {
  TestPluginNote(L"up " + PointText(point));
  return TRUE;
}

BOOL TestPluginPanel::OnKeyDown(UINT key, UINT, UINT) {
  TestPluginNote(L"key " + std::to_wstring(key));
  return TRUE;
}

extern "C" __declspec(dllexport) void* __cdecl CreateObject(LPCWSTR interfaceName, DWORD* value,
                                                            DWORD) {
  // A null or nonzero value is only marked with a question mark; it does not stop the creation.
  TestPluginNote(std::wstring(L"CreateObject ") + (interfaceName ? interfaceName : L"") +
                 (value && *value == 0 ? L" 0" : L" ?"));
  if (!interfaceName || wcscmp(interfaceName, L"ITavPluginPanel") != 0) return nullptr;
  return static_cast<ITavPluginPanel*>(new TestPluginPanel);
}

// A copy of the journal, so that the reader does not keep a pointer into the module.
extern "C" __declspec(dllexport) int __cdecl TestPluginJournal(wchar_t* buffer, int units) {
  const std::wstring& journal = Journal();
  // Without a usable buffer the result is the size needed, including the terminating zero;
  // otherwise it is the number of characters copied, without it. For 10 characters and 4 units, 3
  // are copied and the zero goes to index 3.
  if (!buffer || units <= 0) return static_cast<int>(journal.size()) + 1;
  const size_t length =
      journal.size() < static_cast<size_t>(units - 1) ? journal.size() : units - 1;
  wmemcpy(buffer, journal.c_str(), length);
  buffer[length] = 0;
  return static_cast<int>(length);
}
