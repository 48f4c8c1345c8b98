/*
 * Drives the web browser object hosted by the base class and connects its events to the site. The
 * overrides supply the class id and the site for the base's creation, and OnActivated then advises
 * the site as event sink. Each navigation call obtains a fresh interface through Browser() and
 * hands it to OnBrowser, which makes one call and releases it, so no browser pointer is kept
 * between operations.
 */
#include "controls/hosted/CTavWebBrowserCtrl.h"

#include "controls/hosted/AddressTarget.h"
#include "controls/hosted/CWebBrowserCtrl.h"
#include "core/TavSystem.h"

namespace {

// The system web browser object.
const CLSID kBrowserClsid = {
    0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};
// Negative, so FAILED() holds for it and callers testing SUCCEEDED() treat a missing browser like
// a failed call.
const HRESULT kNoBrowser = -1;

// The call on the browser the query gave, whose reference goes after the call.
template <typename Call>
HRESULT OnBrowser(IWebBrowser2* browser, Call call) {
  // Takes over the caller's reference: the call must neither release the pointer nor keep it
  // without its own AddRef.
  if (!browser) return kNoBrowser;
  const HRESULT result = call(browser);
  browser->Release();
  return result;
}

}  // namespace

CTavWebBrowserCtrl::CTavWebBrowserCtrl(HWND hWnd, CTavObject* parent) : CTavActiveX(hWnd, parent) {}

CTavWebBrowserCtrl::~CTavWebBrowserCtrl() {
  // While this part of the control still exists: the sink asks it whether to forward.
  ReleaseControl();
}

void CTavWebBrowserCtrl::SetDefaultClsid() {
  StoreClsid(kBrowserClsid);
}

void CTavWebBrowserCtrl::OnObjectCreated(IUnknown*) {}

CActiveXCtrl* CTavWebBrowserCtrl::CreateSite() {
  return new CWebBrowserCtrl;
}

void CTavWebBrowserCtrl::OnActivated() {
  IWebBrowser2* browser = Browser();
  if (!browser) return;
  IConnectionPointContainer* container = nullptr;
  browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
  // The container holds a reference of its own, so the browser's can go before the null check,
  // leaving nothing to release on that return.
  browser->Release();
  if (!container) return;
  IConnectionPoint* point = nullptr;
  container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
  container->Release();
  if (!point) return;
  IUnknown* sink = nullptr;
  GetSite()->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&sink));
  DWORD cookie = 0;
  const HRESULT advised = sink ? point->Advise(sink, &cookie) : E_NOINTERFACE;
  // A successful Advise leaves the connection point with its own reference to the sink; the one
  // from QueryInterface is surplus either way.
  if (sink) sink->Release();
  if (FAILED(advised)) {
    TavSystem::LogEvent(4, L"Control %s: the browser's events cannot be connected (0x%08X)", m_name,
                        static_cast<unsigned>(advised));
    point->Release();
    return;
  }
  // The reference from FindConnectionPoint passes to the member here, so this path does not
  // release it; the cookie is what a later Unadvise needs.
  m_eventPoint = point;
  m_eventCookie = cookie;
}

CString CTavWebBrowserCtrl::ResolveAddress(const CString& url, const CString& programFolder) {
  return ResolveAddressTarget(url, programFolder).text;
}

HRESULT CTavWebBrowserCtrl::Navigate(const CString& url) {
  return OnBrowser(Browser(), [&url](IWebBrowser2* browser) {
    BSTR address = ::SysAllocString(ResolveAddress(url, TavSystem::GetSkinPath()).GetString());
    // VT_EMPTY stands for an omitted optional argument: flags, target frame, post data and
    // headers.
    VARIANT empty;
    ::VariantInit(&empty);
    const HRESULT result = browser->Navigate(address, &empty, &empty, &empty, &empty);
    ::SysFreeString(address);
    return result;
  });
}

BOOL CTavWebBrowserCtrl::EnableEventMsg(const CString& name) {
  if (CTavActiveX::EnableEventMsg(name)) return TRUE;
  if (name != L"invoke") return FALSE;
  m_forwardEvents = TRUE;
  return TRUE;
}

IWebBrowser2* CTavWebBrowserCtrl::Browser() const {
  IOleObject* object = GetOleObject();
  IWebBrowser2* browser = nullptr;
  // The query adds the reference that the caller must give back; GetOleObject() itself adds none.
  if (object) object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
  return browser;
}

HRESULT CTavWebBrowserCtrl::GoBack() {
  return OnBrowser(Browser(), [](IWebBrowser2* browser) { return browser->GoBack(); });
}

HRESULT CTavWebBrowserCtrl::GoForward() {
  return OnBrowser(Browser(), [](IWebBrowser2* browser) { return browser->GoForward(); });
}

HRESULT CTavWebBrowserCtrl::Refresh() {
  return OnBrowser(Browser(), [](IWebBrowser2* browser) { return browser->Refresh(); });
}

HRESULT CTavWebBrowserCtrl::Stop() {
  return OnBrowser(Browser(), [](IWebBrowser2* browser) { return browser->Stop(); });
}

HRESULT CTavWebBrowserCtrl::IsBusy(BOOL& busy) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  const HRESULT result =
      OnBrowser(Browser(), [&answer](IWebBrowser2* browser) { return browser->get_Busy(&answer); });
  // VARIANT_TRUE is -1, so the comparison turns it into a plain 1; on failure busy becomes 0.
  busy = SUCCEEDED(result) && answer == VARIANT_TRUE;
  return result;
}

CString CTavWebBrowserCtrl::GetLocationURL() {
  BSTR location = nullptr;
  const HRESULT result = OnBrowser(Browser(), [&location](IWebBrowser2* browser) {
    return browser->get_LocationURL(&location);
  });
  // The text is copied before the BSTR is freed; SysFreeString accepts null, so the failure path
  // needs no check.
  CString text = SUCCEEDED(result) && location ? CString(location) : CString();
  ::SysFreeString(location);
  return text;
}
