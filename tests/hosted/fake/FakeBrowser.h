#pragma once
#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>

#include "tests/hosted/fake/FakeOleObject.h"

class FakeConnectionPoint;

// A windowed fake that also answers as the system web browser: it records the navigation calls
// and sends browser events to the sink advised on its event connection point.
class FakeBrowser : public FakeOleObject, public IWebBrowser2, public IConnectionPointContainer {
 public:
  explicit FakeBrowser(DWORD options);

  // The last browser made that is still alive, or null.
  static FakeBrowser* Last();
  // Sends the event to the advised sink.
  HRESULT Fire(DISPID id, LPCWSTR text);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    return FakeOleObject::QueryInterface(riid, object);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return FakeOleObject::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return FakeOleObject::Release(); }

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  // IWebBrowser, IWebBrowserApp, IWebBrowser2
  STDMETHODIMP GoBack() override;
  STDMETHODIMP GoForward() override;
  STDMETHODIMP GoHome() override;
  STDMETHODIMP GoSearch() override;
  STDMETHODIMP Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                        VARIANT* Headers) override;
  STDMETHODIMP Refresh() override;
  STDMETHODIMP Refresh2(VARIANT* Level) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP get_Application(IDispatch** ppDisp) override;
  STDMETHODIMP get_Parent(IDispatch** ppDisp) override;
  STDMETHODIMP get_Container(IDispatch** ppDisp) override;
  STDMETHODIMP get_Document(IDispatch** ppDisp) override;
  STDMETHODIMP get_TopLevelContainer(VARIANT_BOOL* pBool) override;
  STDMETHODIMP get_Type(BSTR* Type) override;
  STDMETHODIMP get_Left(LONG* pl) override;
  STDMETHODIMP put_Left(LONG Left) override;
  STDMETHODIMP get_Top(LONG* pl) override;
  STDMETHODIMP put_Top(LONG Top) override;
  STDMETHODIMP get_Width(LONG* pl) override;
  STDMETHODIMP put_Width(LONG Width) override;
  STDMETHODIMP get_Height(LONG* pl) override;
  STDMETHODIMP put_Height(LONG Height) override;
  STDMETHODIMP get_LocationName(BSTR* LocationName) override;
  STDMETHODIMP get_LocationURL(BSTR* LocationURL) override;
  STDMETHODIMP get_Busy(VARIANT_BOOL* pBool) override;
  STDMETHODIMP Quit() override;
  STDMETHODIMP ClientToWindow(int* pcx, int* pcy) override;
  STDMETHODIMP PutProperty(BSTR Property, VARIANT vtValue) override;
  STDMETHODIMP GetProperty(BSTR Property, VARIANT* pvtValue) override;
  STDMETHODIMP get_Name(BSTR* Name) override;
  STDMETHODIMP get_HWND(SHANDLE_PTR* pHWND) override;
  STDMETHODIMP get_FullName(BSTR* FullName) override;
  STDMETHODIMP get_Path(BSTR* Path) override;
  STDMETHODIMP get_Visible(VARIANT_BOOL* pBool) override;
  STDMETHODIMP put_Visible(VARIANT_BOOL Value) override;
  STDMETHODIMP get_StatusBar(VARIANT_BOOL* pBool) override;
  STDMETHODIMP put_StatusBar(VARIANT_BOOL Value) override;
  STDMETHODIMP get_StatusText(BSTR* StatusText) override;
  STDMETHODIMP put_StatusText(BSTR StatusText) override;
  STDMETHODIMP get_ToolBar(int* Value) override;
  STDMETHODIMP put_ToolBar(int Value) override;
  STDMETHODIMP get_MenuBar(VARIANT_BOOL* Value) override;
  STDMETHODIMP put_MenuBar(VARIANT_BOOL Value) override;
  STDMETHODIMP get_FullScreen(VARIANT_BOOL* pbFullScreen) override;
  STDMETHODIMP put_FullScreen(VARIANT_BOOL bFullScreen) override;
  STDMETHODIMP Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                         VARIANT* Headers) override;
  STDMETHODIMP QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) override;
  STDMETHODIMP ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn,
                      VARIANT* pvaOut) override;
  STDMETHODIMP ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) override;
  STDMETHODIMP get_ReadyState(READYSTATE* plReadyState) override;
  STDMETHODIMP get_Offline(VARIANT_BOOL* pbOffline) override;
  STDMETHODIMP put_Offline(VARIANT_BOOL bOffline) override;
  STDMETHODIMP get_Silent(VARIANT_BOOL* pbSilent) override;
  STDMETHODIMP put_Silent(VARIANT_BOOL bSilent) override;
  STDMETHODIMP get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) override;
  STDMETHODIMP put_RegisterAsBrowser(VARIANT_BOOL bRegister) override;
  STDMETHODIMP get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) override;
  STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL bRegister) override;
  STDMETHODIMP get_TheaterMode(VARIANT_BOOL* pbRegister) override;
  STDMETHODIMP put_TheaterMode(VARIANT_BOOL bRegister) override;
  STDMETHODIMP get_AddressBar(VARIANT_BOOL* Value) override;
  STDMETHODIMP put_AddressBar(VARIANT_BOOL Value) override;
  STDMETHODIMP get_Resizable(VARIANT_BOOL* Value) override;
  STDMETHODIMP put_Resizable(VARIANT_BOOL Value) override;

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
  STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

 protected:
  ~FakeBrowser() override;
  void* QueryMore(REFIID riid) override;

 private:
  FakeConnectionPoint* m_events;  // owned reference
  BSTR m_location = nullptr;      // owned
};
