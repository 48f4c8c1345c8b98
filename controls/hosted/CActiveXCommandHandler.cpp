/*
 * Answers late-bound calls with success and no effect: GetIDsOfNames gives any name the id 1, and
 * Invoke accepts any id without looking at its arguments or writing a result. A new object holds
 * no reference, so a successful QueryInterface or AddRef has to come before the first Release; the
 * Release that brings the count to 0 deletes it.
 */
#include "controls/hosted/CActiveXCommandHandler.h"

CActiveXCommandHandler::~CActiveXCommandHandler() {
  ::SysFreeString(m_lastName);
}

STDMETHODIMP CActiveXCommandHandler::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCommandHandler::AddRef() {
  return static_cast<ULONG>(::InterlockedIncrement(&m_refCount));
}

STDMETHODIMP_(ULONG) CActiveXCommandHandler::Release() {
  const LONG count = ::InterlockedDecrement(&m_refCount);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

STDMETHODIMP CActiveXCommandHandler::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP CActiveXCommandHandler::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCommandHandler::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                   DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  ::SysFreeString(m_lastName);
  // Only names[0] is the member; further names are its arguments, and they get the id 1 as well.
  m_lastName = ::SysAllocString(names[0]);
  for (UINT i = 0; i < count; ++i) ids[i] = 1;
  return S_OK;
}

STDMETHODIMP CActiveXCommandHandler::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                            EXCEPINFO*, UINT*) {
  return S_OK;
}
