#pragma once
#include <windows.h>
#include <exdisp.h>

#include "controls/hosted/CTavActiveX.h"

// The control of the system's web browser object: a small navigation interface for the
// application, and the browser's events passed on to the control tree as notifications when
// "tavmsg" names "invoke" (code = the event's DISPID, wParam = its DISPPARAMS, lParam = its
// result VARIANT). The browser is asked for afresh by every operation; without one the
// operations answer -1 (or an empty address).
class CTavWebBrowserCtrl : public CTavActiveX {
  TAV_DECLARE_ELEMENT(CTavActiveX, L"webbrowser")

 public:
  CTavWebBrowserCtrl(HWND hWnd, CTavObject* parent);
  ~CTavWebBrowserCtrl() override;

  void SetDefaultClsid() override;
  void OnObjectCreated(IUnknown* object) override;
  CActiveXCtrl* CreateSite() override;
  void OnActivated() override;
  HRESULT Navigate(const CString& url) override;
  BOOL EnableEventMsg(const CString& name) override;

  HRESULT GoBack();
  HRESULT GoForward();
  HRESULT Refresh();
  HRESULT Stop();
  HRESULT IsBusy(BOOL& busy);
  CString GetLocationURL();
  BOOL ForwardsEvents() const { return m_forwardEvents; }

  // The address handed to the browser: "file://" and a name or path without a drive is a file
  // of the program's folder; a well-formed file URL ("file:///C:/x") and every other address
  // pass unchanged, as does "file://" before a drive path, which loses its prefix.
  static CString ResolveAddress(const CString& url, const CString& programFolder);

 private:
  // Referenced; the caller releases it. Null without an object or a browser.
  IWebBrowser2* Browser() const;

  BOOL m_forwardEvents = FALSE;
};
