#pragma once
#include <windows.h>
#include <exdisp.h>

#include "controls/hosted/CActiveXCtrl.h"

// The site of the web browser control, which is also its browser event sink. The sink passes
// every event on to the control when the control forwards events, and otherwise gives the
// standard answers: downloads are never cancelled, the known events are accepted, others are
// not implemented. Arguments are read only after their count and types are checked.
class CWebBrowserCtrl : public CActiveXCtrl, public DWebBrowserEvents2 {
 public:
  CWebBrowserCtrl() = default;

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return CActiveXCtrl::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return CActiveXCtrl::Release(); }

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

 protected:
  ~CWebBrowserCtrl() override = default;
};
