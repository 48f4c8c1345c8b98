#include "tests/hosted/fake/FakeClassFactory.h"

#include "tests/hosted/fake/FakeBrowser.h"
#include "tests/hosted/fake/FakeJournal.h"
#include "tests/hosted/fake/FakeObjectApi.h"
#include "tests/hosted/fake/FakeOleObject.h"

FakeClassFactory::FakeClassFactory(const CLSID& clsid) : m_clsid(clsid) {
  ++Locks();
}

FakeClassFactory::~FakeClassFactory() {
  --Locks();
}

LONG& FakeClassFactory::Locks() {
  static LONG locks = 0;
  return locks;
}

bool FakeClassFactory::Makes(const CLSID& clsid) {
  return clsid == CLSID_FakeWindowed || clsid == CLSID_FakeWindowless ||
         clsid == CLSID_FakeUnregistered || clsid == CLSID_FakeBrowser;
}

STDMETHODIMP FakeClassFactory::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
  *object = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) FakeClassFactory::AddRef() {
  return ++m_refCount;
}

STDMETHODIMP_(ULONG) FakeClassFactory::Release() {
  const ULONG count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

STDMETHODIMP FakeClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  const DWORD options = FakeJournal::Options();
  FakeJournal::Add(L"CreateInstance");
  if (options & kFakeFailCreateInstance) return E_OUTOFMEMORY;
  FakeOleObject* made = nullptr;
  if (m_clsid == CLSID_FakeBrowser) {
    made = new FakeBrowser(options);
  } else {
    made = new FakeOleObject(m_clsid == CLSID_FakeWindowless, options);
  }
  const HRESULT result = made->QueryInterface(riid, object);
  made->Release();
  return result;
}

STDMETHODIMP FakeClassFactory::LockServer(BOOL lock) {
  Locks() += lock ? 1 : -1;
  return S_OK;
}
