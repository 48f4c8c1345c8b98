/*
 * Hands out one referenced object at most once per pass. Next advances m_position and checks it,
 * while Skip moves the position on and Reset starts again.
 */
#include "controls/hosted/CActiveXEnum.h"

CActiveXEnum::CActiveXEnum(IUnknown* object) : m_object(object) {
  if (m_object) m_object->AddRef();
}

CActiveXEnum::~CActiveXEnum() {
  if (m_object) m_object->Release();
}

STDMETHODIMP CActiveXEnum::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid != IID_IUnknown && riid != IID_IEnumUnknown) return E_NOINTERFACE;
  *object = static_cast<IEnumUnknown*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXEnum::AddRef() {
  return ++m_refCount;
}

STDMETHODIMP_(ULONG) CActiveXEnum::Release() {
  const ULONG count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

STDMETHODIMP CActiveXEnum::Next(ULONG count, IUnknown** objects, ULONG* fetched) {
  // A caller asking for one element may leave out the count fetched.
  if (fetched) *fetched = 0;
  if (count == 0) return S_OK;
  if (!objects) return E_POINTER;
  // The position moves before the test: the first call sees 1 and passes, the second sees 2 and
  // ends. A null object gives an empty enumeration.
  if (++m_position > 1 || !m_object) return S_FALSE;
  objects[0] = m_object;
  m_object->AddRef();
  if (fetched) *fetched = 1;
  // Asking for three yields one element and S_FALSE, meaning fewer than requested.
  return count == 1 ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXEnum::Skip(ULONG count) {
  m_position += count;
  return S_OK;
}

STDMETHODIMP CActiveXEnum::Reset() {
  m_position = 0;
  return S_OK;
}

STDMETHODIMP CActiveXEnum::Clone(IEnumUnknown**) {
  return E_NOTIMPL;
}
