#pragma once
#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>
#include <mshtmhst.h>

class CActiveXWnd;
class CTavActiveX;

// The container side of the in-place protocol for one hosted object: client site, in-place
// site (windowless capable), control site, object-with-site, container and document host UI
// handler in one reference-counted object. It asks its owner, the hosting control, for the
// rectangle, the windows, the visibility and the two host flags; without an owner it answers
// E_UNEXPECTED, and an owner that is not visible gets S_FALSE from the calls that would touch
// the screen. UI thread only, so the count is a plain one.
class CActiveXCtrl : public IOleClientSite,
                     public IOleInPlaceSiteWindowless,
                     public IOleControlSite,
                     public IObjectWithSite,
                     public IOleContainer,
                     public IDocHostUIHandler {
 public:
  CActiveXCtrl();
  CActiveXCtrl(const CActiveXCtrl&) = delete;
  CActiveXCtrl& operator=(const CActiveXCtrl&) = delete;

  // The owner sets itself after creating the site and clears itself when it lets go; letting
  // go also drops the child window and the site's references to the object, so nothing of the
  // object runs after the owner released it, however long the object keeps the site.
  void SetOwner(CTavActiveX* owner);
  CTavActiveX* GetOwner() const { return m_owner; }
  // Referenced by the site.
  void SetViewObject(IViewObject* view);
  IViewObject* GetViewObject() const { return m_viewObject; }
  IOleInPlaceObject* GetInPlaceObject() const { return m_inPlaceObject; }
  IOleClientSite* GetClientSite() { return this; }
  IUnknown* GetUnknown() { return static_cast<IOleInPlaceSiteWindowless*>(this); }
  bool IsWindowless() const { return m_windowless; }
  bool IsInPlaceActive() const { return m_inPlaceActive; }
  bool IsUIActive() const { return m_uiActive; }
  bool HasFocus() const { return m_focus; }
  void SetFocusFlag(bool focus) { m_focus = focus; }
  // Asks the object for a verb in the child window (the owner's object and rectangle);
  // nothing when the owner or its object is gone.
  void DoVerb(LONG verb);

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IOleClientSite
  STDMETHODIMP SaveObject() override;
  STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  STDMETHODIMP GetContainer(IOleContainer** container) override;
  STDMETHODIMP ShowObject() override;
  STDMETHODIMP OnShowWindow(BOOL show) override;
  STDMETHODIMP RequestNewObjectLayout() override;

  // IOleWindow
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL enterMode) override;

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override;
  STDMETHODIMP OnInPlaceActivate() override;
  STDMETHODIMP OnUIActivate() override;
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO frameInfo) override;
  STDMETHODIMP Scroll(SIZE extent) override;
  STDMETHODIMP OnUIDeactivate(BOOL undoable) override;
  STDMETHODIMP OnInPlaceDeactivate() override;
  STDMETHODIMP DiscardUndoState() override;
  STDMETHODIMP DeactivateAndUndo() override;
  STDMETHODIMP OnPosRectChange(LPCRECT position) override;

  // IOleInPlaceSiteEx
  STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override;
  STDMETHODIMP OnInPlaceDeactivateEx(BOOL noRedraw) override;
  STDMETHODIMP RequestUIActivate() override;

  // IOleInPlaceSiteWindowless
  STDMETHODIMP CanWindowlessActivate() override;
  STDMETHODIMP GetCapture() override;
  STDMETHODIMP SetCapture(BOOL capture) override;
  STDMETHODIMP GetFocus() override;
  STDMETHODIMP SetFocus(BOOL focus) override;
  STDMETHODIMP GetDC(LPCRECT rect, DWORD flags, HDC* dc) override;
  STDMETHODIMP ReleaseDC(HDC dc) override;
  STDMETHODIMP InvalidateRect(LPCRECT rect, BOOL erase) override;
  STDMETHODIMP InvalidateRgn(HRGN region, BOOL erase) override;
  STDMETHODIMP ScrollRect(INT dx, INT dy, LPCRECT scroll, LPCRECT clip) override;
  STDMETHODIMP AdjustRect(LPRECT rect) override;
  STDMETHODIMP OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                  LRESULT* result) override;

  // IOleControlSite
  STDMETHODIMP OnControlInfoChanged() override;
  STDMETHODIMP LockInPlaceActive(BOOL lock) override;
  STDMETHODIMP GetExtendedControl(IDispatch** dispatch) override;
  STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override;
  STDMETHODIMP TranslateAccelerator(MSG* msg, DWORD modifiers) override;
  STDMETHODIMP OnFocus(BOOL gotFocus) override;
  STDMETHODIMP ShowPropertyFrame() override;

  // IObjectWithSite
  STDMETHODIMP SetSite(IUnknown* site) override;
  STDMETHODIMP GetSite(REFIID riid, void** site) override;

  // IOleContainer
  STDMETHODIMP ParseDisplayName(IBindCtx* context, LPOLESTR name, ULONG* eaten,
                                IMoniker** moniker) override;
  STDMETHODIMP EnumObjects(DWORD flags, IEnumUnknown** enumerator) override;
  STDMETHODIMP LockContainer(BOOL lock) override;

  // IDocHostUIHandler
  STDMETHODIMP ShowContextMenu(DWORD id, POINT* point, IUnknown* target,
                               IDispatch* reserved) override;
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
  STDMETHODIMP ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target,
                      IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) override;
  STDMETHODIMP HideUI() override;
  STDMETHODIMP UpdateUI() override;
  STDMETHODIMP EnableModeless(BOOL enable) override;
  STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
  STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
  STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
  STDMETHODIMP TranslateAccelerator(LPMSG msg, const GUID* group, DWORD id) override;
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
  STDMETHODIMP GetDropTarget(IDropTarget* target, IDropTarget** replacement) override;
  STDMETHODIMP GetExternal(IDispatch** external) override;
  STDMETHODIMP TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* translated) override;
  STDMETHODIMP FilterDataObject(IDataObject* object, IDataObject** replacement) override;

 protected:
  virtual ~CActiveXCtrl();

 private:
  // E_UNEXPECTED without an owner, S_FALSE for an owner that is not visible, else S_OK.
  HRESULT CheckOwner() const;
  // Where the object draws and takes input: the child window for a windowed object, the
  // owner's host window for a windowless one.
  HWND ControlWindow() const;
  // The owner's rectangle, at the origin of the child window for a windowed object.
  RECT ObjectRect() const;
  HRESULT CreateChildWindow();
  void DestroyChildWindow();
  void ReleaseObjectReferences();

  ULONG m_refCount = 1;
  CTavActiveX* m_owner = nullptr;                // not owned; the control that made the site
  CActiveXWnd* m_window = nullptr;               // owned: the child window of a windowed object
  IUnknown* m_outerSite = nullptr;               // referenced
  IViewObject* m_viewObject = nullptr;           // referenced
  IOleInPlaceObject* m_inPlaceObject = nullptr;  // referenced
  HACCEL m_accelerators = nullptr;               // owned: the one empty table handed to the object
  BOOL m_containerLocked = FALSE;
  bool m_focus = false;
  bool m_captured = false;
  bool m_uiActive = false;
  bool m_inPlaceActive = false;
  bool m_windowless = false;
};
