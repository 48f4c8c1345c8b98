#pragma once
#include <windows.h>
#include <ocidl.h>

// The browser events' connection point of a fake browser: one sink at a time, which it calls
// with built argument blocks.
class FakeConnectionPoint final : public IConnectionPoint {
 public:
  explicit FakeConnectionPoint(IConnectionPointContainer* container);
  FakeConnectionPoint(const FakeConnectionPoint&) = delete;
  FakeConnectionPoint& operator=(const FakeConnectionPoint&) = delete;

  // The container is going: its pointer and the sink are dropped.
  void Disconnect();
  HRESULT Fire(DISPID id, LPCWSTR text);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

 private:
  ~FakeConnectionPoint();

  ULONG m_refCount = 1;
  IConnectionPointContainer* m_container;  // not owned: the browser owns this point
  IDispatch* m_sink = nullptr;             // referenced
};
