/*
 * Declares a COM enumerator over a single object, which it keeps alive with a reference of its
 * own.
 */
#pragma once
#include <windows.h>
#include <objidl.h>

// Enumerates the container's one object.
class CActiveXEnum final : public IEnumUnknown {
 public:
  explicit CActiveXEnum(IUnknown* object);
  CActiveXEnum(const CActiveXEnum&) = delete;
  CActiveXEnum& operator=(const CActiveXEnum&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Next(ULONG count, IUnknown** objects, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumUnknown** copy) override;

 private:
  // Private, so the enumerator can be neither a local variable nor deleted from outside; Release
  // ends it.
  ~CActiveXEnum();

  ULONG m_position = 0;
  // The creator holds this first reference.
  ULONG m_refCount = 1;
  IUnknown* m_object;  // referenced from construction to destruction
};
