/*
 * Declares one COM object that answers for several OLE roles at once, so a hosting test can hand
 * it to a container and then read back the calls that arrived. The interface methods are the entry
 * points of the host, and the private helpers carry in-place activation and its undoing, which
 * several entry points can lead to. All of them share one reference count, the site pointers, the
 * own window and the extent. Whether the object is windowless is settled at construction and
 * cannot change afterwards. Derived kinds add interfaces through QueryMore.
 */
#pragma once
#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include <string>

// A recording ActiveX object: the OLE object, in-place object (windowless capable), view
// object, stream initialisation, object-with-site and control interfaces. It writes the calls
// of the hosting protocol into the journal and plays the object's part in it as a real control
// does: in-place activation asks the site, a windowed object makes a window of its own in the
// site's window, closing deactivates and lets every site pointer go.
class FakeOleObject : public IOleObject,
                      public IOleInPlaceObjectWindowless,
                      public IViewObjectEx,
                      public IPersistStreamInit,
                      public IObjectWithSite,
                      public IOleControl {
 public:
  FakeOleObject(bool windowless, DWORD options);
  // A copy would duplicate the raw site pointers and the window handle without taking references
  // of its own.
  FakeOleObject(const FakeOleObject&) = delete;
  FakeOleObject& operator=(const FakeOleObject&) = delete;

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  // One count serves all the interfaces: each base derives from IUnknown, and this single override
  // fills the slot in every one of them. For the same reason a plain cast of this to IUnknown* is
  // ambiguous and has to go through a chosen base.
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR object) override;
  STDMETHODIMP Close(DWORD save) override;
  STDMETHODIMP SetMoniker(DWORD which, IMoniker* moniker) override;
  STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** data) override;
  STDMETHODIMP DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                      LPCRECT rect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
  STDMETHODIMP Update() override;
  STDMETHODIMP IsUpToDate() override;
  STDMETHODIMP GetUserClassID(CLSID* clsid) override;
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) override;
  // OLE extents are in HIMETRIC units of 0.01 mm, not pixels: 2540 is one inch, or 96 pixels at 96
  // dpi. The rectangles of DoVerb and SetObjectRects are in pixels.
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override;
  STDMETHODIMP Unadvise(DWORD connection) override;
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override;
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override;

  // IOleWindow, IOleInPlaceObject, IOleInPlaceObjectWindowless
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL enter) override;
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override;
  // A windowless object has no window procedure, so its container forwards messages here. The
  // HRESULT tells whether the message was handled, and the message's own return value travels
  // separately through result.
  STDMETHODIMP OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT* result) override;
  STDMETHODIMP GetDropTarget(IDropTarget** target) override;

  // IViewObject, IViewObject2, IViewObjectEx
  STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                    HDC targetDevice, HDC dc, LPCRECTL bounds, LPCRECTL window,
                    BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR), ULONG_PTR contArg) override;
  STDMETHODIMP GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                           HDC targetDevice, LOGPALETTE** colors) override;
  STDMETHODIMP Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
  STDMETHODIMP Unfreeze(DWORD freeze) override;
  STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  // Overloads the IOleObject method of the same name. Both are pure in their interfaces, so
  // dropping either one leaves the class abstract.
  STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;
  STDMETHODIMP GetRect(DWORD aspect, LPRECTL rect) override;
  STDMETHODIMP GetViewStatus(DWORD* status) override;
  STDMETHODIMP QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG closeHint,
                             DWORD* hitResult) override;
  STDMETHODIMP QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG closeHint,
                            DWORD* hitResult) override;
  STDMETHODIMP GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, HDC targetDevice,
                                DVEXTENTINFO* info, LPSIZEL size) override;

  // IPersist, IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP Load(LPSTREAM stream) override;
  STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
  // A host calls either this or Load on a new object, not both.
  STDMETHODIMP InitNew() override;

  // IObjectWithSite
  STDMETHODIMP SetSite(IUnknown* site) override;
  STDMETHODIMP GetSite(REFIID riid, void** site) override;

  // IOleControl
  STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
  STDMETHODIMP OnMnemonic(MSG* msg) override;
  STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
  STDMETHODIMP FreezeEvents(BOOL freeze) override;

 protected:
  // Protected, so outside code can neither delete the object nor put it on the stack; its life is
  // governed by the reference count. Virtual, so deleting through this class also destroys a
  // derived kind.
  virtual ~FakeOleObject();
  // Interfaces of a derived kind, asked before the object's own.
  virtual void* QueryMore(REFIID riid);
  // Static, so a line tells nothing about which object wrote it unless the caller puts that into
  // the text.
  static void Record(const std::wstring& line);

 private:
  HRESULT ActivateInPlace();
  void DeactivateInPlace();
  void DestroyOwnWindow();
  // Static because Windows calls it without an object; the instance has to be found from the
  // window handle or the message.
  static LRESULT CALLBACK OwnWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Starts at one: the creator holds the first reference and must release it.
  ULONG m_refCount = 1;
  const bool m_windowless;
  const DWORD m_options;
  // A raw pointer that owns a reference, so replacing it means pairing an AddRef with a Release.
  // Containers usually reference their object as well, and a pointer kept after closing would hold
  // both alive in a cycle.
  IOleClientSite* m_clientSite = nullptr;    // referenced
  // Counted apart from m_clientSite, even if a host passes the same site by both routes.
  IUnknown* m_site = nullptr;                // referenced (IObjectWithSite)
  IOleInPlaceSite* m_inPlaceSite = nullptr;  // referenced while in place
  HWND m_ownWindow = nullptr;                // a windowed object's own window
  SIZEL m_extent = {0, 0};
};
