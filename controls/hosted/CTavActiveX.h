#pragma once
#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include "controls/base/CControlBase.h"

class CActiveXCtrl;

// A windowless control that hosts one ActiveX object in a dialog's control tree: made from a
// CLSID, a ProgID or the class factory of a module, activated in place with a site of its own,
// kept at the control's extent and place, drawn in the dialog's paint when the object is
// windowless, and released again. The kinds of hosted object override the hooks after the
// control base's slots.
class CTavActiveX : public CControlBase {
  TAV_DECLARE_ELEMENT(CControlBase, L"activex")

 public:
  CTavActiveX(HWND hWnd, CTavObject* parent);
  ~CTavActiveX() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  void SetControlRect(CRect rect) override;
  void SetControlWndVisible(BOOL visible) override;
  // The object's window is shown and hidden with the control.
  void SetControlVisible(BOOL visible) override;

  // The kind's fixed class, when it has one.
  virtual void SetDefaultClsid();
  // Right after CoCreateInstance made the object (not for an object of a module's factory).
  virtual void OnObjectCreated(IUnknown* object);
  // A new site holding one reference, which the control keeps.
  virtual CActiveXCtrl* CreateSite();
  // After the object was activated and given its site.
  virtual void OnActivated();
  // Loads the address the kind's way; the control itself loads nothing.
  virtual HRESULT Navigate(const CString& url);

  // Releases what an earlier creation made, then creates, activates and places the object.
  BOOL CreateControl();
  // Unadvises events, closes and releases the object, lets the site go and frees the module.
  void ReleaseControl();
  // The zero class is refused; another class is created at once unless creation is delayed.
  BOOL SetCLSID(const CLSID& clsid);
  void SetDelayCreate(BOOL delay);
  void SetModuleName(const CString& name) { m_moduleName = name; }
  CString GetModuleName() const { return m_moduleName; }
  CLSID GetCLSID() const { return m_clsid; }
  BOOL GetDelayCreate() const { return m_delayCreate; }

  // What the site asks.
  IOleObject* GetOleObject() const { return m_object; }
  CActiveXCtrl* GetSite() const { return m_site; }
  BOOL GetShowContextMenu() const { return m_showContextMenu; }
  BOOL GetShowScroll() const { return m_showScroll; }
  // The object's window: the site's child window, the host window for a windowless object.
  HWND GetControlWindow() const { return m_hOwnWnd; }
  void SetControlWindow(HWND hWnd) { m_hOwnWnd = hWnd; }

  // The object's size in HIMETRIC for a size in pixels at the screen's resolution.
  static SIZEL PixelsToHimetric(int width, int height);
  // "{...}" as a class id, any other text as a ProgID; the zero class when neither reads.
  static CLSID ParseClassText(const CString& text);
  static CString ClassText(const CLSID& clsid);

 protected:
  // The module's path: a relative name lies in the program's folder, never found through the
  // search path (where a planted library could answer).
  static CString ModulePath(const CString& name);
  // The kinds' fixed class, stored without creating anything.
  void StoreClsid(const CLSID& clsid) { m_clsid = clsid; }
  // The event connection of the kinds that listen to their object.
  IConnectionPoint* m_eventPoint = nullptr;  // referenced
  DWORD m_eventCookie = 0;
  CString m_url;

 private:
  IUnknown* CreateFromModule();
  // Sets the client site, runs InitNew, takes the view object, names the host and activates.
  BOOL Activate();
  void PlaceObject();
  void UnloadModule();

  CLSID m_clsid = {};
  CString m_moduleName;
  bool m_created = false;
  bool m_delayCreate = false;
  BOOL m_showContextMenu = TRUE;
  BOOL m_showScroll = TRUE;
  IOleObject* m_object = nullptr;  // referenced
  CActiveXCtrl* m_site = nullptr;  // one reference held
  HMODULE m_module = nullptr;      // loaded for the object of its class factory; freed after it
};
