/*
 * Answers a hosted object's questions about its surrounding frame. The window comes through the
 * site and its owner on each call, while menu, status and border calls are accepted or refused
 * without any effect. The one state kept beside the site is the active object, replaced by
 * SetActiveObject and released at destruction.
 */
#include "controls/hosted/CActiveXFrameWnd.h"

#include "controls/hosted/CActiveXCtrl.h"
#include "controls/hosted/ComRelease.h"
#include "controls/hosted/CTavActiveX.h"

CActiveXFrameWnd::CActiveXFrameWnd(CActiveXCtrl* site) : m_site(site) {
  // This reference keeps the site valid for as long as the object holds on to the frame.
  if (m_site) m_site->AddRef();
}

CActiveXFrameWnd::~CActiveXFrameWnd() {
  ReleaseInto(m_activeObject);
  ReleaseInto(m_site);
}

STDMETHODIMP CActiveXFrameWnd::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
      riid == IID_IOleInPlaceFrame) {
    *object = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::AddRef() {
  return ++m_refCount;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::Release() {
  const ULONG count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

STDMETHODIMP CActiveXFrameWnd::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  CTavActiveX* owner = m_site ? m_site->GetOwner() : nullptr;
  // Once the owner is cleared the caller gets a null window along with the error.
  if (!owner) return E_UNEXPECTED;
  *window = owner->GetHWND();
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::ContextSensitiveHelp(BOOL) {
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::GetBorder(LPRECT) {
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS) {
  return INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS) {
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) {
  // The new object is referenced before the old one is released, so passing the same object twice
  // cannot destroy it in between. Null just drops the current one.
  if (active) active->AddRef();
  ReleaseInto(m_activeObject);
  m_activeObject = active;
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) {
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::SetMenu(HMENU, HOLEMENU, HWND) {
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::RemoveMenus(HMENU) {
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::SetStatusText(LPCOLESTR) {
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::EnableModeless(BOOL) {
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::TranslateAccelerator(LPMSG, WORD) {
  // S_FALSE says the key was not translated, so the object may go on handling it.
  return S_FALSE;
}
