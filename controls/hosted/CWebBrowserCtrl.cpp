/*
 * Serves as the event end of the hosted browser: QueryInterface hands out the sink, and the
 * browser then reports its events through Invoke. Invoke looks up the owner anew for each event,
 * so a change in the owner's forwarding takes effect at the next one. The other IDispatch methods
 * offer no type information or names, so a caller must know the event ids beforehand.
 */
#include "controls/hosted/CWebBrowserCtrl.h"

#include <exdispid.h>

#include <algorithm>

#include "controls/hosted/CTavWebBrowserCtrl.h"

namespace {

// The events that are accepted without any effect.
const DISPID kAcceptedEvents[] = {
    DISPID_STATUSTEXTCHANGE,  DISPID_DOWNLOADCOMPLETE, DISPID_COMMANDSTATECHANGE,
    DISPID_DOWNLOADBEGIN,     DISPID_PROGRESSCHANGE,   DISPID_PROPERTYCHANGE,
    DISPID_TITLECHANGE,       DISPID_BEFORENAVIGATE2,  DISPID_NEWWINDOW2,
    DISPID_NAVIGATECOMPLETE2, DISPID_ONQUIT,           DISPID_DOCUMENTCOMPLETE,
    DISPID_NEWWINDOW3};

// The Cancel flag of a file download: the last argument, so the first in the block.
VARIANT_BOOL* DownloadCancelFlag(DISPPARAMS* params) {
  if (!params || params->cArgs < 1 || !params->rgvarg) return nullptr;
  VARIANT& cancel = params->rgvarg[0];
  // Only a by-reference boolean has a pboolVal that may be written through; with another type the
  // union's bits would be taken for a pointer.
  if (cancel.vt != (VT_BYREF | VT_BOOL)) return nullptr;
  return cancel.pboolVal;
}

}  // namespace

STDMETHODIMP CWebBrowserCtrl::QueryInterface(REFIID riid, void** object) {
  const HRESULT base = CActiveXCtrl::QueryInterface(riid, object);
  // The base goes first, and any answer but E_NOINTERFACE, even another failure, stands as it is.
  if (base != E_NOINTERFACE) return base;
  if (riid != DIID_DWebBrowserEvents2 && riid != IID_IDispatch) return E_NOINTERFACE;
  *object = static_cast<DWebBrowserEvents2*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP CWebBrowserCtrl::GetTypeInfoCount(UINT*) {
  return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserCtrl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserCtrl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserCtrl::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) {
  // The cast gives null for a missing owner or one of another class, and the standard answers
  // below then apply.
  auto* owner = dynamic_cast<CTavWebBrowserCtrl*>(GetOwner());
  if (owner && owner->ForwardsEvents()) {
    // The receivers read the event's arguments from the block; they check them as this does.
    return static_cast<HRESULT>(owner->SendMessage(
        static_cast<UINT>(id), reinterpret_cast<WPARAM>(params), reinterpret_cast<LPARAM>(result)));
  }
  if (id == DISPID_FILEDOWNLOAD) {
    // S_OK is returned even when the arguments hold no usable flag.
    if (VARIANT_BOOL* cancel = DownloadCancelFlag(params)) *cancel = VARIANT_FALSE;
    return S_OK;
  }
  const bool accepted = std::find(std::begin(kAcceptedEvents), std::end(kAcceptedEvents), id) !=
                        std::end(kAcceptedEvents);
  return accepted ? S_OK : E_NOTIMPL;
}
