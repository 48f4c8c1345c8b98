/*
 * Acts as the site through which an embedded OLE object talks to the control that hosts it. The
 * owner supplies the object, its rectangle and its visibility. Activation chooses between a child
 * window made here and drawing straight in the host window, and records the chosen window with the
 * owner, where the focus, capture and drawing calls look it up; deactivation takes it back. COM
 * references can keep this site alive longer than its owner, so the owner has to detach with
 * SetOwner(nullptr), after which calls that need an owner fail.
 */
#include "controls/hosted/CActiveXCtrl.h"

#include <new>

#include "controls/hosted/CActiveXCommandHandler.h"
#include "controls/hosted/CActiveXEnum.h"
#include "controls/hosted/CActiveXFrameWnd.h"
#include "controls/hosted/CActiveXWnd.h"
#include "controls/hosted/ComRelease.h"
#include "controls/hosted/CTavActiveX.h"
#include "core/TavSystem.h"

CActiveXCtrl::CActiveXCtrl() = default;

CActiveXCtrl::~CActiveXCtrl() {
  // Goes first, while m_owner can still be told that its control window is gone.
  DestroyChildWindow();
  ReleaseInto(m_outerSite);
  ReleaseObjectReferences();
  if (m_accelerators) ::DestroyAcceleratorTable(m_accelerators);
}

// The owner is held as a plain pointer without a reference. Detaching clears it before the child
// window is destroyed, so DestroyChildWindow makes no call back into an owner that may be in its
// own teardown. The outer site and the accelerator table stay until the destructor.
void CActiveXCtrl::SetOwner(CTavActiveX* owner) {
  m_owner = owner;
  if (owner) return;
  DestroyChildWindow();
  ReleaseObjectReferences();
  m_inPlaceActive = m_uiActive = m_windowless = false;
}

void CActiveXCtrl::SetViewObject(IViewObject* view) {
  // The new reference is taken before the old one is dropped: setting the same view again could
  // otherwise destroy it in between.
  if (view) view->AddRef();
  ReleaseInto(m_viewObject);
  m_viewObject = view;
}

void CActiveXCtrl::ReleaseObjectReferences() {
  ReleaseInto(m_viewObject);
  ReleaseInto(m_inPlaceObject);
}

// S_FALSE, for a hidden control, is a success code, so callers compare with S_OK; SUCCEEDED would
// let a hidden control through.
HRESULT CActiveXCtrl::CheckOwner() const {
  if (!m_owner) return E_UNEXPECTED;
  return m_owner->IsControlVisible() ? S_OK : S_FALSE;
}

HWND CActiveXCtrl::ControlWindow() const {
  return m_owner ? m_owner->GetControlWindow() : nullptr;
}

// The object's rectangle in the coordinates of the window it draws in. With the control at (10,
// 20, 110, 70), a windowless object gets just that, as it shares the host window, while a windowed
// one gets (0, 0, 100, 50), as its child window already sits at (10, 20).
RECT CActiveXCtrl::ObjectRect() const {
  CRect rect = m_owner ? m_owner->GetRect() : CRect(0, 0, 0, 0);
  if (!m_windowless) rect.OffsetRect(-rect.left, -rect.top);
  return rect;
}

// Can be called repeatedly: an existing window is kept and only reported to the owner again. If
// the window cannot be made, the CActiveXWnd object stays, and the next call tries again with it.
HRESULT CActiveXCtrl::CreateChildWindow() {
  if (!m_owner) return E_UNEXPECTED;
  if (!m_window) {
    m_window = new (std::nothrow) CActiveXWnd(this);
    if (!m_window) return E_OUTOFMEMORY;
  }
  if (!m_window->GetHWND()) {
    // Over the control at once, so that an object that does not go windowless has a window
    // sized to the control even before the control is placed again.
    // A control that is not shown (a page behind another tab) must not show its object's
    // window over what is shown.
    const CRect rect = m_owner->GetRect();
    const DWORD shown = m_owner->IsControlVisible() ? WS_VISIBLE : 0;
    m_window->Create(m_owner->GetHWND(), L"TavActiveX",
                     WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | shown, 0, rect);
  }
  if (!m_window->GetHWND()) {
    TavSystem::LogEvent(4, L"The window of a hosted object cannot be made (error %u)",
                        ::GetLastError());
    return E_FAIL;
  }
  m_owner->SetControlWindow(m_window->GetHWND());
  return S_OK;
}

void CActiveXCtrl::DestroyChildWindow() {
  if (!m_window) return;
  const HWND child = m_window->GetHWND();
  // The owner must not keep moving or showing a window that is gone.
  if (m_owner && child && m_owner->GetControlWindow() == child) m_owner->SetControlWindow(nullptr);
  m_window->DestroyWindow();
  delete m_window;
  m_window = nullptr;
}

// Does nothing without an owner or an object. This site is passed along as the client site, so the
// object can call back into the methods below before DoVerb returns.
void CActiveXCtrl::DoVerb(LONG verb) {
  IOleObject* object = m_owner ? m_owner->GetOleObject() : nullptr;
  if (!object) return;
  RECT rect = m_owner->GetRect();
  object->DoVerb(verb, nullptr, this, 0, ControlWindow(), &rect);
}

// IUnknown

STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The in-place interfaces form one inheritance chain, so a single pointer serves them all.
  // IUnknown has to take this same branch every time, because COM compares IUnknown pointers to
  // tell whether two interfaces belong to one object.
  if (riid == IID_IUnknown || riid == IID_IOleInPlaceSiteWindowless ||
      riid == IID_IOleInPlaceSiteEx || riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) {
    *object = static_cast<IOleInPlaceSiteWindowless*>(this);
  } else if (riid == IID_IOleClientSite) {
    *object = static_cast<IOleClientSite*>(this);
  } else if (riid == IID_IOleControlSite) {
    *object = static_cast<IOleControlSite*>(this);
  } else if (riid == IID_IOleContainer || riid == IID_IParseDisplayName) {
    *object = static_cast<IOleContainer*>(this);
  } else if (riid == IID_IObjectWithSite) {
    *object = static_cast<IObjectWithSite*>(this);
  } else if (riid == IID_IDocHostUIHandler) {
    *object = static_cast<IDocHostUIHandler*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef() {
  return ++m_refCount;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::Release() {
  const ULONG count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

// IOleClientSite

STDMETHODIMP CActiveXCtrl::SaveObject() {
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer** container) {
  if (!container) return E_POINTER;
  *container = nullptr;
  // An outer site that is itself a container takes precedence, so the object sees the outer
  // container's contents; otherwise this site is the container.
  if (m_outerSite && SUCCEEDED(m_outerSite->QueryInterface(IID_IOleContainer,
                                                           reinterpret_cast<void**>(container)))) {
    return S_OK;
  }
  *container = static_cast<IOleContainer*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowObject() {
  if (!m_owner) return E_UNEXPECTED;
  // Without a window GetDC would give the whole screen's DC.
  const HWND window = ControlWindow();
  HDC dc = window ? ::GetDC(window) : nullptr;
  if (!dc) return E_FAIL;
  if (m_viewObject) {
    // In the control window's coordinates, as every other drawing of the object.
    const RECT rect = ObjectRect();
    RECTL bounds = {rect.left, rect.top, rect.right, rect.bottom};
    m_viewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr,
                       nullptr, 0);
  }
  ::ReleaseDC(window, dc);
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnShowWindow(BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::RequestNewObjectLayout() {
  return E_NOTIMPL;
}

// IOleWindow

STDMETHODIMP CActiveXCtrl::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  const HRESULT check = CheckOwner();
  if (check != S_OK) return check;
  // An object may ask for its window before it is activated, so a windowed one gets it made here.
  // The result of the creation can be ignored, as the handle read next shows whether it worked.
  if (!ControlWindow() && !m_windowless) CreateChildWindow();
  *window = ControlWindow();
  return *window ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ContextSensitiveHelp(BOOL) {
  return S_OK;
}

// IOleInPlaceSite

STDMETHODIMP CActiveXCtrl::CanInPlaceActivate() {
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceActivate() {
  BOOL noRedraw = FALSE;
  // This older call has no flags, and 0 means that the object always gets a child window.
  return OnInPlaceActivateEx(&noRedraw, 0);
}

STDMETHODIMP CActiveXCtrl::OnUIActivate() {
  m_uiActive = true;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** frame,
                                            IOleInPlaceUIWindow** document, LPRECT position,
                                            LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
  // Only frameInfo may be null. The document window is handed back as null, which in OLE says that
  // it is the same as the frame window.
  if (!frame || !document || !position || !clip) return E_POINTER;
  *frame = nullptr;
  *document = nullptr;
  if (!m_owner) return E_UNEXPECTED;
  // Where the object lies in the window it lives in: the child window of a windowed object.
  *position = *clip = ObjectRect();
  *frame = new (std::nothrow) CActiveXFrameWnd(this);
  if (!*frame) return E_OUTOFMEMORY;
  if (frameInfo) {
    frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = m_owner->GetHWND();
    // The object gets no accelerators of ours; the table stays the site's.
    if (!m_accelerators) {
      // An accelerator table needs at least one entry, so an empty one stands in for "none". It is
      // made on the first request and reused for later ones.
      ACCEL none = {};
      m_accelerators = ::CreateAcceleratorTableW(&none, 1);
    }
    frameInfo->haccel = m_accelerators;
    frameInfo->cAccelEntries = 1;
  }
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::Scroll(SIZE) {
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(BOOL) {
  m_uiActive = false;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivate() {
  return OnInPlaceDeactivateEx(TRUE);
}

STDMETHODIMP CActiveXCtrl::DiscardUndoState() {
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::DeactivateAndUndo() {
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnPosRectChange(LPCRECT) {
  return E_NOTIMPL;
}

// IOleInPlaceSiteEx

STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(BOOL*, DWORD flags) {
  IOleObject* object = m_owner ? m_owner->GetOleObject() : nullptr;
  if (!object) return E_UNEXPECTED;
  ::OleLockRunning(object, TRUE, FALSE);
  // A repeated activation starts afresh: the pointer of the previous one is dropped and the mode
  // is decided again below.
  ReleaseInto(m_inPlaceObject);
  HRESULT result = S_OK;
  m_windowless = false;
  if (flags & ACTIVATE_WINDOWLESS) {
    IOleInPlaceObjectWindowless* windowless = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IOleInPlaceObjectWindowless,
                                         reinterpret_cast<void**>(&windowless)))) {
      // A windowless object draws and takes input in the host window itself; a child window
      // of its own would be an invisible one that every call of the object missed.
      m_windowless = true;
      m_inPlaceObject = windowless;
      DestroyChildWindow();
      m_owner->SetControlWindow(m_owner->GetHWND());
    }
  }
  if (!m_windowless) {
    result = CreateChildWindow();
    if (SUCCEEDED(result)) {
      object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_inPlaceObject));
    }
  }
  // Null when the object lacks the in-place interface or the child window failed; there is then
  // nothing to place.
  if (m_inPlaceObject) {
    const RECT rect = ObjectRect();
    m_inPlaceObject->SetObjectRects(&rect, &rect);
  }
  m_inPlaceActive = SUCCEEDED(result);
  return result;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(BOOL) {
  m_inPlaceActive = false;
  ReleaseInto(m_inPlaceObject);
  DestroyChildWindow();
  // A windowless object was using the host's own window, which must not be destroyed; the owner
  // just stops treating it as the control window.
  if (m_windowless && m_owner) m_owner->SetControlWindow(nullptr);
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::RequestUIActivate() {
  return S_OK;
}

// IOleInPlaceSiteWindowless

STDMETHODIMP CActiveXCtrl::CanWindowlessActivate() {
  // Agreeing here lets an object ask for ACTIVATE_WINDOWLESS, which OnInPlaceActivateEx then
  // handles.
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetCapture() {
  if (!m_owner) return E_UNEXPECTED;
  // S_OK means that the object has the capture and S_FALSE that it has not. A hidden control
  // answers S_FALSE even while the flag is still set.
  return m_owner->IsControlVisible() && m_captured ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetCapture(BOOL capture) {
  const HRESULT check = CheckOwner();
  if (check != S_OK) return check;
  m_captured = capture == TRUE;
  if (m_captured) {
    ::SetCapture(ControlWindow());
  } else {
    ::ReleaseCapture();
  }
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus() {
  if (!m_owner) return E_UNEXPECTED;
  return m_owner->IsControlVisible() && m_focus ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetFocus(BOOL focus) {
  const HRESULT check = CheckOwner();
  if (check != S_OK) return check;
  // Gaining the focus is passed on to the owner; giving it up only clears the flag.
  if (focus) m_owner->SetControlFocus(TRUE);
  m_focus = focus == TRUE;
  return S_OK;
}

// The requested rectangle is ignored, so the DC covers the whole window and drawing is not clipped
// to the part asked for.
STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT, DWORD flags, HDC* dc) {
  if (!dc) return E_POINTER;
  *dc = nullptr;
  const HRESULT check = CheckOwner();
  if (check != S_OK) return check;
  const HWND window = ControlWindow();
  *dc = window ? ::GetDC(window) : nullptr;
  if (!*dc) return E_FAIL;
  // The background is filled only on request and only over the object's rectangle, since the
  // window of a windowless object also shows other content. FillRect takes a system colour index
  // plus one in place of a brush.
  if (flags & OLEDC_PAINTBKGND) {
    const RECT rect = ObjectRect();
    ::FillRect(*dc, &rect, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  }
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC dc) {
  const HRESULT check = CheckOwner();
  if (check != S_OK) return check;
  ::ReleaseDC(ControlWindow(), dc);
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT, BOOL) {
  const HRESULT check = CheckOwner();
  if (check != S_OK) return check;
  if (!ControlWindow()) return E_FAIL;
  // The rectangle and the erase flag are dropped: however small the change, the owner is asked to
  // update the control as a whole.
  m_owner->UpdateControl();
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN region, BOOL erase) {
  const HRESULT check = CheckOwner();
  if (check != S_OK) return check;
  return ::InvalidateRgn(ControlWindow(), region, erase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT) {
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT) {
  return S_OK;
}

// Gives messages that a windowless object leaves unhandled the default treatment of the window it
// shares. Visibility is not checked here, and result may be null.
STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                              LRESULT* result) {
  if (!m_owner) return E_UNEXPECTED;
  const LRESULT answer = ::DefWindowProcW(ControlWindow(), message, wParam, lParam);
  if (result) *result = answer;
  return S_OK;
}

// IOleControlSite

STDMETHODIMP CActiveXCtrl::OnControlInfoChanged() {
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::LockInPlaceActive(BOOL) {
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch** dispatch) {
  if (!dispatch) return E_POINTER;
  *dispatch = nullptr;
  IOleObject* object = m_owner ? m_owner->GetOleObject() : nullptr;
  if (!object) return E_UNEXPECTED;
  // The object's own IDispatch is handed out, with no wrapper that would add properties of the
  // host.
  return object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch));
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL*, POINTF*, DWORD) {
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG*, DWORD) {
  return S_FALSE;
}

STDMETHODIMP CActiveXCtrl::OnFocus(BOOL gotFocus) {
  // The object reports a focus change that has already happened, so unlike in SetFocus the owner
  // is not asked to move the focus.
  m_focus = gotFocus == TRUE;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame() {
  return E_NOTIMPL;
}

// IObjectWithSite

STDMETHODIMP CActiveXCtrl::SetSite(IUnknown* site) {
  // As in SetViewObject, the reference is added first so that setting the same site twice cannot
  // destroy it.
  if (site) site->AddRef();
  ReleaseInto(m_outerSite);
  m_outerSite = site;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID riid, void** site) {
  if (!site) return E_POINTER;
  *site = nullptr;
  if (!m_outerSite) return E_FAIL;
  return m_outerSite->QueryInterface(riid, site);
}

// IOleContainer

STDMETHODIMP CActiveXCtrl::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) {
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown** enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  if (!m_owner) return E_UNEXPECTED;
  *enumerator = new (std::nothrow) CActiveXEnum(m_owner->GetOleObject());
  return *enumerator ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::LockContainer(BOOL lock) {
  // The lock is only noted; it takes no reference and so does not keep this site alive.
  m_containerLocked = lock != FALSE;
  return S_OK;
}

// IDocHostUIHandler

STDMETHODIMP CActiveXCtrl::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
  if (!m_owner) return E_NOTIMPL;
  // S_FALSE lets the object show its own menu; S_OK means the host showed one (none).
  return m_owner->GetShowContextMenu() ? S_FALSE : S_OK;
}

STDMETHODIMP CActiveXCtrl::GetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_POINTER;
  // Flags are added to those the caller has already set. Scroll bars are turned off only when an
  // owner is present and asks for none.
  info->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
  if (m_owner && !m_owner->GetShowScroll()) info->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                  IOleInPlaceFrame*, IOleInPlaceUIWindow*) {
  // S_OK says that the host has put up its own interface, so the object does not show its menus
  // and toolbars.
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::HideUI() {
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::UpdateUI() {
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::EnableModeless(BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnDocWindowActivate(BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnFrameWindowActivate(BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::TranslateAccelerator(LPMSG, const GUID*, DWORD) {
  // S_FALSE says that the host did not use the key, which leaves it to the object.
  return S_FALSE;
}

STDMETHODIMP CActiveXCtrl::GetOptionKeyPath(LPOLESTR* key, DWORD) {
  if (key) *key = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetDropTarget(IDropTarget*, IDropTarget** replacement) {
  if (replacement) *replacement = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetExternal(IDispatch** external) {
  if (!external) return E_POINTER;
  *external = nullptr;
  // Each call makes a new handler, which starts with a count of 0 and is deleted when the receiver
  // releases it.
  auto* handler = new (std::nothrow) CActiveXCommandHandler;
  if (!handler) return E_OUTOFMEMORY;
  // The query gives the receiver its reference.
  return handler->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(external));
}

STDMETHODIMP CActiveXCtrl::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) {
  // No replacement address is given, so the object goes on with the one it has.
  if (translated) *translated = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::FilterDataObject(IDataObject*, IDataObject** replacement) {
  if (replacement) *replacement = nullptr;
  return E_NOTIMPL;
}
