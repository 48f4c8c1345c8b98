#include "tests/hosted/fake/FakeConnectionPoint.h"

#include <exdisp.h>
#include <olectl.h>

#include "tests/hosted/fake/FakeJournal.h"

namespace {

const DWORD kCookie = 0x5A;

}  // namespace

FakeConnectionPoint::FakeConnectionPoint(IConnectionPointContainer* container)
    : m_container(container) {}

FakeConnectionPoint::~FakeConnectionPoint() {
  Disconnect();
}

void FakeConnectionPoint::Disconnect() {
  m_container = nullptr;
  if (!m_sink) return;
  IDispatch* sink = m_sink;
  m_sink = nullptr;
  sink->Release();
}

HRESULT FakeConnectionPoint::Fire(DISPID id, LPCWSTR text) {
  if (!m_sink) return E_UNEXPECTED;
  VARIANT argument;
  ::VariantInit(&argument);
  DISPPARAMS params = {};
  if (text) {
    argument.vt = VT_BSTR;
    argument.bstrVal = ::SysAllocString(text);
    params.rgvarg = &argument;
    params.cArgs = 1;
  }
  VARIANT result;
  ::VariantInit(&result);
  IDispatch* sink = m_sink;
  sink->AddRef();
  const HRESULT answer = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                      &result, nullptr, nullptr);
  sink->Release();
  ::VariantClear(&argument);
  ::VariantClear(&result);
  return answer;
}

STDMETHODIMP FakeConnectionPoint::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) FakeConnectionPoint::AddRef() {
  return ++m_refCount;
}

STDMETHODIMP_(ULONG) FakeConnectionPoint::Release() {
  const ULONG count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

STDMETHODIMP FakeConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = DIID_DWebBrowserEvents2;
  return S_OK;
}

STDMETHODIMP FakeConnectionPoint::GetConnectionPointContainer(
    IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = m_container;
  if (!m_container) return E_UNEXPECTED;
  m_container->AddRef();
  return S_OK;
}

STDMETHODIMP FakeConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  if (m_sink) return CONNECT_E_ADVISELIMIT;
  IDispatch* dispatch = nullptr;
  if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&dispatch)))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  m_sink = dispatch;
  *cookie = kCookie;
  FakeJournal::Add(L"Advise");
  return S_OK;
}

STDMETHODIMP FakeConnectionPoint::Unadvise(DWORD cookie) {
  FakeJournal::Add(L"Unadvise(" + std::to_wstring(cookie) + L")");
  if (cookie != kCookie || !m_sink) return CONNECT_E_NOCONNECTION;
  IDispatch* sink = m_sink;
  m_sink = nullptr;
  sink->Release();
  return S_OK;
}

STDMETHODIMP FakeConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections) *connections = nullptr;
  return E_NOTIMPL;
}
