#include "tests/hosted/fake/FakeBrowser.h"

#include <olectl.h>

#include "tests/hosted/fake/FakeConnectionPoint.h"

namespace {

FakeBrowser* g_last = nullptr;  // not owned

}  // namespace

FakeBrowser::FakeBrowser(DWORD options)
    : FakeOleObject(false, options), m_events(new FakeConnectionPoint(this)) {
  g_last = this;
}

FakeBrowser::~FakeBrowser() {
  if (g_last == this) g_last = nullptr;
  m_events->Disconnect();
  m_events->Release();
  ::SysFreeString(m_location);
}

FakeBrowser* FakeBrowser::Last() {
  return g_last;
}

HRESULT FakeBrowser::Fire(DISPID id, LPCWSTR text) {
  return m_events->Fire(id, text);
}

void* FakeBrowser::QueryMore(REFIID riid) {
  if (riid == IID_IDispatch || riid == IID_IWebBrowser || riid == IID_IWebBrowserApp ||
      riid == IID_IWebBrowser2) {
    return static_cast<IWebBrowser2*>(this);
  }
  if (riid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
  return nullptr;
}

STDMETHODIMP FakeBrowser::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

STDMETHODIMP FakeBrowser::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                 UINT*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::Navigate(BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* postData,
                                   VARIANT* headers) {
  const bool bare = (!flags || flags->vt == VT_EMPTY) && (!frame || frame->vt == VT_EMPTY) &&
                    (!postData || postData->vt == VT_EMPTY) &&
                    (!headers || headers->vt == VT_EMPTY);
  Record(std::wstring(L"Navigate(") + (url ? url : L"") + (bare ? L")" : L") with options"));
  ::SysFreeString(m_location);
  m_location = ::SysAllocString(url);
  return S_OK;
}

STDMETHODIMP FakeBrowser::GoBack() {
  Record(L"GoBack");
  return S_OK;
}

STDMETHODIMP FakeBrowser::GoForward() {
  Record(L"GoForward");
  return S_OK;
}

STDMETHODIMP FakeBrowser::Refresh() {
  Record(L"Refresh");
  return S_OK;
}

STDMETHODIMP FakeBrowser::Stop() {
  Record(L"Stop");
  return S_OK;
}

STDMETHODIMP FakeBrowser::get_LocationURL(BSTR* url) {
  if (!url) return E_POINTER;
  *url = ::SysAllocString(m_location ? m_location : L"");
  return S_OK;
}

STDMETHODIMP FakeBrowser::get_Busy(VARIANT_BOOL* busy) {
  if (!busy) return E_POINTER;
  *busy = VARIANT_TRUE;
  return S_OK;
}

STDMETHODIMP FakeBrowser::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (riid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
  *point = m_events;
  m_events->AddRef();
  return S_OK;
}

STDMETHODIMP FakeBrowser::GoHome() {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::GoSearch() {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::Refresh2(VARIANT*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Application(IDispatch**) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Parent(IDispatch**) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Container(IDispatch**) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Document(IDispatch**) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_TopLevelContainer(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Type(BSTR*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Left(LONG*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_Left(LONG) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Top(LONG*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_Top(LONG) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Width(LONG*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_Width(LONG) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Height(LONG*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_Height(LONG) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_LocationName(BSTR*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::Quit() {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::ClientToWindow(int*, int*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::PutProperty(BSTR, VARIANT) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::GetProperty(BSTR, VARIANT*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Name(BSTR*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_HWND(SHANDLE_PTR*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_FullName(BSTR*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Path(BSTR*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Visible(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_Visible(VARIANT_BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_StatusBar(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_StatusBar(VARIANT_BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_StatusText(BSTR*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_StatusText(BSTR) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_ToolBar(int*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_ToolBar(int) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_MenuBar(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_MenuBar(VARIANT_BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_FullScreen(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_FullScreen(VARIANT_BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::QueryStatusWB(OLECMDID, OLECMDF*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_ReadyState(READYSTATE*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Offline(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_Offline(VARIANT_BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Silent(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_Silent(VARIANT_BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_RegisterAsBrowser(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_RegisterAsBrowser(VARIANT_BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_RegisterAsDropTarget(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_RegisterAsDropTarget(VARIANT_BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_TheaterMode(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_TheaterMode(VARIANT_BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_AddressBar(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_AddressBar(VARIANT_BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::get_Resizable(VARIANT_BOOL*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeBrowser::put_Resizable(VARIANT_BOOL) {
  return E_NOTIMPL;
}
