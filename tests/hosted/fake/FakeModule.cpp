// The exports of the fake object module: the class factory and the journal.
#include <windows.h>

#include <cwchar>

#include "tests/hosted/fake/FakeBrowser.h"
#include "tests/hosted/fake/FakeClassFactory.h"
#include "tests/hosted/fake/FakeJournal.h"

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!FakeClassFactory::Makes(clsid)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new FakeClassFactory(clsid);
  const HRESULT result = factory->QueryInterface(riid, object);
  factory->Release();
  return result;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return FakeJournal::LiveObjects() == 0 && FakeClassFactory::Locks() == 0 ? S_OK : S_FALSE;
}

__declspec(dllexport) void __cdecl FakeReset(DWORD options) {
  FakeJournal::Reset(options);
}

__declspec(dllexport) int __cdecl FakeJournalText(wchar_t* buffer, int size) {
  const std::wstring& text = FakeJournal::Text();
  if (buffer && size > 0) {
    const size_t count = (std::min)(text.size(), static_cast<size_t>(size - 1));
    std::wmemcpy(buffer, text.c_str(), count);
    buffer[count] = 0;
  }
  return static_cast<int>(text.size());
}

__declspec(dllexport) LONG __cdecl FakeLiveObjects() {
  return FakeJournal::LiveObjects();
}

__declspec(dllexport) LONG __cdecl FakeLiveWindows() {
  return FakeJournal::LiveWindows();
}

__declspec(dllexport) HRESULT __cdecl FakeFireEvent(DISPID id, LPCWSTR text) {
  FakeBrowser* browser = FakeBrowser::Last();
  return browser ? browser->Fire(id, text) : E_UNEXPECTED;
}

}  // extern "C"
