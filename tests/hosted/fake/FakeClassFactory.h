#pragma once
#include <windows.h>
#include <unknwn.h>

// Makes the fake object of one class, or nothing when the journal's options say it fails.
class FakeClassFactory final : public IClassFactory {
 public:
  explicit FakeClassFactory(const CLSID& clsid);
  FakeClassFactory(const FakeClassFactory&) = delete;
  FakeClassFactory& operator=(const FakeClassFactory&) = delete;

  // The classes the module makes.
  static bool Makes(const CLSID& clsid);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
  STDMETHODIMP LockServer(BOOL lock) override;

  // Factories and server locks alive: the module cannot be unloaded while there are any.
  static LONG& Locks();

 private:
  ~FakeClassFactory();

  ULONG m_refCount = 1;
  CLSID m_clsid;
};
