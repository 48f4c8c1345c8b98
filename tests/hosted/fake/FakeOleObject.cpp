#include "tests/hosted/fake/FakeOleObject.h"

#include <cstdio>

#include "tests/hosted/fake/FakeJournal.h"
#include "tests/hosted/fake/FakeObjectApi.h"

namespace {

const wchar_t kOwnWindowClass[] = L"FakeObjectWnd";

std::wstring RectText(const wchar_t* what, LONG l, LONG t, LONG r, LONG b) {
  wchar_t text[96];
  std::swprintf(text, 96, L"%ls(%ld,%ld,%ld,%ld)", what, l, t, r, b);
  return text;
}

template <typename Interface>
void ReleaseInto(Interface*& pointer) {
  if (!pointer) return;
  Interface* old = pointer;
  pointer = nullptr;
  old->Release();
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

}  // namespace

FakeOleObject::FakeOleObject(bool windowless, DWORD options)
    : m_windowless(windowless), m_options(options) {
  ++FakeJournal::LiveObjects();
}

FakeOleObject::~FakeOleObject() {
  DestroyOwnWindow();
  ReleaseInto(m_inPlaceSite);
  ReleaseInto(m_clientSite);
  ReleaseInto(m_site);
  --FakeJournal::LiveObjects();
}

void FakeOleObject::Record(const std::wstring& line) {
  FakeJournal::Add(line);
}

void* FakeOleObject::QueryMore(REFIID) {
  return nullptr;
}

STDMETHODIMP FakeOleObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = QueryMore(riid);
  if (!*object) {
    if (riid == IID_IUnknown || riid == IID_IOleObject) {
      *object = static_cast<IOleObject*>(this);
    } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject ||
               (riid == IID_IOleInPlaceObjectWindowless && m_windowless)) {
      *object = static_cast<IOleInPlaceObjectWindowless*>(this);
    } else if ((riid == IID_IViewObject || riid == IID_IViewObject2 || riid == IID_IViewObjectEx) &&
               !(m_options & kFakeNoViewObject)) {
      *object = static_cast<IViewObjectEx*>(this);
    } else if (riid == IID_IPersist || riid == IID_IPersistStreamInit) {
      *object = static_cast<IPersistStreamInit*>(this);
    } else if (riid == IID_IObjectWithSite) {
      *object = static_cast<IObjectWithSite*>(this);
    } else if (riid == IID_IOleControl) {
      *object = static_cast<IOleControl*>(this);
    }
  }
  if (!*object) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) FakeOleObject::AddRef() {
  return ++m_refCount;
}

STDMETHODIMP_(ULONG) FakeOleObject::Release() {
  const ULONG count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

// IOleObject

STDMETHODIMP FakeOleObject::SetClientSite(IOleClientSite* site) {
  Record(site ? L"SetClientSite(site)" : L"SetClientSite(null)");
  if (site) site->AddRef();
  ReleaseInto(m_clientSite);
  m_clientSite = site;
  return S_OK;
}

STDMETHODIMP FakeOleObject::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = m_clientSite;
  if (m_clientSite) m_clientSite->AddRef();
  return S_OK;
}

STDMETHODIMP FakeOleObject::SetHostNames(LPCOLESTR app, LPCOLESTR) {
  Record(std::wstring(L"SetHostNames(") + (app ? app : L"") + L")");
  return S_OK;
}

STDMETHODIMP FakeOleObject::Close(DWORD save) {
  Record(L"Close(" + std::to_wstring(save) + L")");
  DeactivateInPlace();
  return S_OK;
}

STDMETHODIMP FakeOleObject::SetMoniker(DWORD, IMoniker*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::InitFromData(IDataObject*, BOOL, DWORD) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                   LPCRECT rect) {
  wchar_t text[128];
  std::swprintf(text, 128, L"DoVerb(%ld,%ls,%ld,%ld,%ld,%ld)%ls", verb, parent ? L"host" : L"null",
                rect ? rect->left : 0L, rect ? rect->top : 0L, rect ? rect->right : 0L,
                rect ? rect->bottom : 0L, site == m_clientSite ? L"" : L" other site");
  Record(text);
  if (verb == OLEIVERB_INPLACEACTIVATE || verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_SHOW) {
    return ActivateInPlace();
  }
  return S_OK;
}

HRESULT FakeOleObject::ActivateInPlace() {
  if (m_inPlaceSite) return S_OK;
  if (!m_clientSite) return E_UNEXPECTED;
  IOleInPlaceSite* site = nullptr;
  if (FAILED(m_clientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site)))) {
    return E_NOINTERFACE;
  }
  if (site->CanInPlaceActivate() != S_OK) {
    site->Release();
    return E_FAIL;
  }
  HRESULT activated = E_FAIL;
  IOleInPlaceSiteWindowless* windowless = nullptr;
  if (m_windowless && SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSiteWindowless,
                                                     reinterpret_cast<void**>(&windowless)))) {
    BOOL noRedraw = FALSE;
    const bool can = windowless->CanWindowlessActivate() == S_OK;
    activated = windowless->OnInPlaceActivateEx(&noRedraw, can ? ACTIVATE_WINDOWLESS : 0);
    windowless->Release();
    Record(can ? L"OnInPlaceActivateEx(windowless)" : L"OnInPlaceActivateEx(0)");
  } else {
    activated = site->OnInPlaceActivate();
    Record(L"OnInPlaceActivate");
  }
  if (FAILED(activated)) {
    site->Release();
    return activated;
  }
  m_inPlaceSite = site;
  HWND window = nullptr;
  site->GetWindow(&window);
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  RECT position = {}, clip = {};
  OLEINPLACEFRAMEINFO info = {};
  info.cb = sizeof(info);
  const HRESULT context = site->GetWindowContext(&frame, &document, &position, &clip, &info);
  Record(
      RectText(L"GetWindowContext", position.left, position.top, position.right, position.bottom) +
      (SUCCEEDED(context) && frame ? L" frame" : L" no frame"));
  ReleaseInto(frame);
  ReleaseInto(document);
  if (!m_windowless && window) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &FakeOleObject::OwnWindowProc;
    wc.hInstance = ThisModule();
    wc.lpszClassName = kOwnWindowClass;
    ::RegisterClassW(&wc);
    m_ownWindow =
        ::CreateWindowExW(0, kOwnWindowClass, L"fake", WS_CHILD | WS_VISIBLE, position.left,
                          position.top, position.right - position.left,
                          position.bottom - position.top, window, nullptr, ThisModule(), nullptr);
    if (m_ownWindow) ++FakeJournal::LiveWindows();
  }
  return S_OK;
}

void FakeOleObject::DeactivateInPlace() {
  if (!m_inPlaceSite) return;
  DestroyOwnWindow();
  IOleInPlaceSite* site = m_inPlaceSite;
  m_inPlaceSite = nullptr;
  site->OnInPlaceDeactivate();
  site->Release();
  Record(L"OnInPlaceDeactivate");
}

void FakeOleObject::DestroyOwnWindow() {
  if (!m_ownWindow) return;
  if (::IsWindow(m_ownWindow)) ::DestroyWindow(m_ownWindow);
  m_ownWindow = nullptr;
}

LRESULT CALLBACK FakeOleObject::OwnWindowProc(HWND hWnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(hWnd, &paint);
    HBRUSH brush = ::CreateSolidBrush(kFakeWindowedColor);
    RECT client;
    ::GetClientRect(hWnd, &client);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
    ::EndPaint(hWnd, &paint);
    return 0;
  }
  if (message == WM_NCDESTROY) --FakeJournal::LiveWindows();
  return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

STDMETHODIMP FakeOleObject::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs) *verbs = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::Update() {
  return S_OK;
}

STDMETHODIMP FakeOleObject::IsUpToDate() {
  return S_OK;
}

STDMETHODIMP FakeOleObject::GetUserClassID(CLSID* clsid) {
  return GetClassID(clsid);
}

STDMETHODIMP FakeOleObject::GetUserType(DWORD, LPOLESTR* type) {
  if (type) *type = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::SetExtent(DWORD, SIZEL* size) {
  if (!size) return E_POINTER;
  m_extent = *size;
  Record(L"SetExtent(" + std::to_wstring(size->cx) + L"," + std::to_wstring(size->cy) + L")");
  return S_OK;
}

STDMETHODIMP FakeOleObject::GetExtent(DWORD, SIZEL* size) {
  if (!size) return E_POINTER;
  *size = m_extent;
  return S_OK;
}

STDMETHODIMP FakeOleObject::Advise(IAdviseSink*, DWORD* connection) {
  if (connection) *connection = 0;
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::Unadvise(DWORD) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::EnumAdvise(IEnumSTATDATA** advise) {
  if (advise) *advise = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = OLEMISC_RECOMPOSEONRESIZE;
  if (m_options & kFakeSetClientSiteFirst) *status |= OLEMISC_SETCLIENTSITEFIRST;
  if (m_options & kFakeInvisibleAtRuntime) *status |= OLEMISC_INVISIBLEATRUNTIME;
  return S_OK;
}

STDMETHODIMP FakeOleObject::SetColorScheme(LOGPALETTE*) {
  return E_NOTIMPL;
}

// IOleInPlaceObjectWindowless

STDMETHODIMP FakeOleObject::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_ownWindow;
  return m_ownWindow ? S_OK : E_FAIL;
}

STDMETHODIMP FakeOleObject::ContextSensitiveHelp(BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::InPlaceDeactivate() {
  Record(L"InPlaceDeactivate");
  DeactivateInPlace();
  return S_OK;
}

STDMETHODIMP FakeOleObject::UIDeactivate() {
  return S_OK;
}

STDMETHODIMP FakeOleObject::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_POINTER;
  Record(RectText(L"SetObjectRects", position->left, position->top, position->right,
                  position->bottom));
  if (m_ownWindow) {
    ::MoveWindow(m_ownWindow, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
  }
  return S_OK;
}

STDMETHODIMP FakeOleObject::ReactivateAndUndo() {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) {
  if (result) *result = 0;
  return S_FALSE;
}

STDMETHODIMP FakeOleObject::GetDropTarget(IDropTarget** target) {
  if (target) *target = nullptr;
  return E_NOTIMPL;
}

// IViewObjectEx

STDMETHODIMP FakeOleObject::Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                                 LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
  if (!dc || !bounds) return E_INVALIDARG;
  Record(RectText(L"Draw", bounds->left, bounds->top, bounds->right, bounds->bottom));
  const RECT rect = {bounds->left, bounds->top, bounds->right, bounds->bottom};
  HBRUSH brush = ::CreateSolidBrush(kFakeWindowlessColor);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
  return S_OK;
}

STDMETHODIMP FakeOleObject::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                        LOGPALETTE** colors) {
  if (colors) *colors = nullptr;
  return S_FALSE;
}

STDMETHODIMP FakeOleObject::Freeze(DWORD, LONG, void*, DWORD*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::Unfreeze(DWORD) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::SetAdvise(DWORD, DWORD, IAdviseSink*) {
  return S_OK;
}

STDMETHODIMP FakeOleObject::GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) {
  if (sink) *sink = nullptr;
  return S_OK;
}

STDMETHODIMP FakeOleObject::GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  if (!size) return E_POINTER;
  *size = m_extent;
  return S_OK;
}

STDMETHODIMP FakeOleObject::GetRect(DWORD, LPRECTL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::GetViewStatus(DWORD* status) {
  if (!status) return E_POINTER;
  *status = VIEWSTATUS_OPAQUE;
  return S_OK;
}

STDMETHODIMP FakeOleObject::QueryHitPoint(DWORD, LPCRECT bounds, POINT location, LONG,
                                          DWORD* hitResult) {
  if (!bounds || !hitResult) return E_POINTER;
  *hitResult = ::PtInRect(bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

STDMETHODIMP FakeOleObject::QueryHitRect(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*,
                                             LPSIZEL) {
  return E_NOTIMPL;
}

// IPersistStreamInit

STDMETHODIMP FakeOleObject::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = m_windowless ? CLSID_FakeWindowless : CLSID_FakeWindowed;
  return S_OK;
}

STDMETHODIMP FakeOleObject::IsDirty() {
  return S_FALSE;
}

STDMETHODIMP FakeOleObject::Load(LPSTREAM) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::Save(LPSTREAM, BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::GetSizeMax(ULARGE_INTEGER*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::InitNew() {
  Record(L"InitNew");
  return (m_options & kFakeFailInitNew) ? E_FAIL : S_OK;
}

// IObjectWithSite

STDMETHODIMP FakeOleObject::SetSite(IUnknown* site) {
  Record(site ? L"SetSite(site)" : L"SetSite(null)");
  if (site) site->AddRef();
  ReleaseInto(m_site);
  m_site = site;
  return S_OK;
}

STDMETHODIMP FakeOleObject::GetSite(REFIID riid, void** site) {
  if (!site) return E_POINTER;
  *site = nullptr;
  return m_site ? m_site->QueryInterface(riid, site) : E_FAIL;
}

// IOleControl

STDMETHODIMP FakeOleObject::GetControlInfo(CONTROLINFO*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::OnMnemonic(MSG*) {
  return E_NOTIMPL;
}

STDMETHODIMP FakeOleObject::OnAmbientPropertyChange(DISPID) {
  return S_OK;
}

STDMETHODIMP FakeOleObject::FreezeEvents(BOOL) {
  return S_OK;
}
