#pragma once
#include <windows.h>
#include <oaidl.h>

// The object a page's scripts reach as their external object: every name has an id and every
// call succeeds with no effect.
class CActiveXCommandHandler final : public IDispatch {
 public:
  CActiveXCommandHandler() = default;
  CActiveXCommandHandler(const CActiveXCommandHandler&) = delete;
  CActiveXCommandHandler& operator=(const CActiveXCommandHandler&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

 private:
  ~CActiveXCommandHandler();

  LONG m_refCount = 0;        // whoever receives the object takes the first reference
  BSTR m_lastName = nullptr;  // owned
};
