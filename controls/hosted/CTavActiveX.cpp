/*
 * Hosts one ActiveX object in a control's rectangle. Attributes choose the class, CreateControl
 * makes the object from a named module or through COM, and Activate ties it to a site and
 * activates it in place. Creation runs when the class is set, or, if delayed, when the delay ends
 * or a rectangle arrives. Later rectangle, visibility and drawing calls go on to the object, its
 * window or its view. ReleaseControl takes object, site and module down, before a new creation and
 * on destruction.
 */
#include "controls/hosted/CTavActiveX.h"

#include <shlwapi.h>

#include "controls/hosted/CActiveXCtrl.h"
#include "controls/hosted/ComRelease.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"

namespace {

// The values equal S_FALSE and S_OK, so both pass a SUCCEEDED test.
HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

BOOL IsZero(const CLSID& clsid) {
  return clsid == CLSID{};
}

// An export of a module as the function it is known to be.
template <typename Function>
Function ExportOf(HMODULE module, LPCSTR name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

}  // namespace

CTavActiveX::CTavActiveX(HWND hWnd, CTavObject* parent) : CControlBase(hWnd, parent) {}

CTavActiveX::~CTavActiveX() {
  ReleaseControl();
}

HRESULT CTavActiveX::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBase::SetAttribute(name, value, loading);
  // E_FAIL from the base means the name is still open; any other result is final.
  if (result != E_FAIL) return result;
  if (name == L"modulename") {
    CString text = value;
    ReplaceStringKeys(text);
    // Only stored here: CreateControl reads it. Without delayed creation it must therefore be set
    // before clsid, which creates the object at once.
    m_moduleName = text;
    return 1;
  }
  if (name == L"show-contextmenu" || name == L"show-scroll") {
    (name == L"show-contextmenu" ? m_showContextMenu : m_showScroll) = IsFlagValue(value);
    return 1;
  }
  if (name != L"clsid" && name != L"url" && name != L"delaycreate") return E_FAIL;
  // An empty value leaves the earlier class, address or delay setting as it was.
  if (value.IsEmpty()) return E_FAIL;
  if (name == L"clsid") {
    if (!SetCLSID(ParseClassText(value.Left(99)))) {
      TavSystem::LogEvent(4, L"Control %s: clsid \"%s\" names no class", m_name, value);
    }
  } else if (name == L"url") {
    m_url = value;
    // Without a site the address just waits in m_url, and Activate navigates to it later.
    if (m_site) Navigate(m_url);
  } else {
    SetDelayCreate(value == L"true");
  }
  return LoadingResult(loading);
}

// A leading brace selects the GUID form; other text, such as Shell.Explorer, is looked up as a
// ProgID in the registry.
CLSID CTavActiveX::ParseClassText(const CString& text) {
  CLSID clsid = {};
  if (text.IsEmpty()) return clsid;
  // Both leave the zero class when the text does not read.
  const HRESULT result = text[0] == L'{' ? ::CLSIDFromString(text.GetString(), &clsid)
                                         : ::CLSIDFromProgID(text.GetString(), &clsid);
  if (FAILED(result)) clsid = CLSID{};
  return clsid;
}

CString CTavActiveX::ClassText(const CLSID& clsid) {
  // The braced form takes 38 characters and a terminator, so 40 is enough.
  wchar_t text[40] = {};
  ::StringFromGUID2(clsid, text, 40);
  return CString(text);
}

BOOL CTavActiveX::SetCLSID(const CLSID& clsid) {
  if (IsZero(clsid)) return FALSE;
  // Clearing the flag lets a delayed control be created by the next SetControlRect. The previous
  // object lives on until CreateControl releases it.
  m_created = false;
  m_clsid = clsid;
  if (!m_delayCreate) CreateControl();
  return TRUE;
}

void CTavActiveX::SetDelayCreate(BOOL delay) {
  const bool wanted = delay != FALSE;
  if (wanted == m_delayCreate) return;
  m_delayCreate = wanted;
  // Ending the delay creates at once, but only if a class is set and creation was not tried yet.
  if (!wanted && !m_created && !IsZero(m_clsid)) CreateControl();
}

// Does nothing here; CreateControl calls it before m_clsid is used, the last moment to supply a
// class.
void CTavActiveX::SetDefaultClsid() {}

void CTavActiveX::OnObjectCreated(IUnknown*) {}

CActiveXCtrl* CTavActiveX::CreateSite() {
  return new CActiveXCtrl;
}

void CTavActiveX::OnActivated() {}

HRESULT CTavActiveX::Navigate(const CString&) {
  return 1;
}

CString CTavActiveX::ModulePath(const CString& name) {
  if (!::PathIsRelativeW(name.GetString())) return name;
  return TavSystem::GetExePath() + name;
}

IUnknown* CTavActiveX::CreateFromModule() {
  const CString path = ModulePath(m_moduleName);
  // The library's own dependencies are looked for beside it, not beside the program.
  HMODULE module = ::LoadLibraryExW(path.GetString(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) {
    TavSystem::LogEvent(4, L"Control %s: module %s cannot be loaded (error %u)", m_name, path,
                        ::GetLastError());
    return nullptr;
  }
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  // Null when the module lacks the export; result then stays E_FAIL and the shared failure path
  // below logs it and frees the module.
  auto getClassObject = ExportOf<GetClassObject>(module, "DllGetClassObject");
  IClassFactory* factory = nullptr;
  IUnknown* object = nullptr;
  HRESULT result = E_FAIL;
  if (getClassObject) {
    result = getClassObject(m_clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  }
  if (SUCCEEDED(result) && factory) {
    result = factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&object));
    factory->Release();
  }
  if (FAILED(result) || !object) {
    TavSystem::LogEvent(4, L"Control %s: module %s makes no object of class %s (0x%08X)", m_name,
                        path, ClassText(m_clsid), static_cast<unsigned>(result));
    ::FreeLibrary(module);
    return nullptr;
  }
  // Kept only on success, because the object's code lives in this module until UnloadModule.
  m_module = module;
  return object;
}

BOOL CTavActiveX::CreateControl() {
  ReleaseControl();
  // Set before the attempt, so a failed creation is not repeated at every SetControlRect; SetCLSID
  // clears it for a new try.
  m_created = true;
  SetDefaultClsid();
  IUnknown* made = m_moduleName.IsEmpty() ? nullptr : CreateFromModule();
  if (!made) {
    // Also the fallback when a module is named but yields no object.
    const HRESULT result = ::CoCreateInstance(m_clsid, nullptr, CLSCTX_ALL, IID_IOleControl,
                                              reinterpret_cast<void**>(&made));
    if (FAILED(result) || !made) {
      TavSystem::LogEvent(4, L"CoCreateInstance %s failed", ClassText(m_clsid));
      return FALSE;
    }
    // Reached only for objects made by CoCreateInstance, before they are asked for IOleObject.
    OnObjectCreated(made);
  }
  const HRESULT asked = made->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_object));
  made->Release();
  if (FAILED(asked) || !m_object) {
    m_object = nullptr;
    TavSystem::LogEvent(4, L"Control %s: the object of class %s is no OLE object", m_name,
                        ClassText(m_clsid));
    UnloadModule();
    return FALSE;
  }
  m_site = CreateSite();
  // The owner must be set before Activate, since the object calls the site during activation and
  // the site takes its window and rectangle from the owner.
  m_site->SetOwner(this);
  return Activate();
}

BOOL CTavActiveX::Activate() {
  DWORD misc = 0;
  m_object->GetMiscStatus(DVASPECT_CONTENT, &misc);
  IOleClientSite* clientSite = m_site->GetClientSite();
  // Objects with this flag need the site before InitNew; the others receive it after
  // initialisation.
  if (misc & OLEMISC_SETCLIENTSITEFIRST) m_object->SetClientSite(clientSite);
  IPersistStreamInit* persist = nullptr;
  if (SUCCEEDED(
          m_object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
    const HRESULT initialised = persist->InitNew();
    persist->Release();
    if (FAILED(initialised)) {
      TavSystem::LogEvent(4, L"Control %s: the object of class %s refuses InitNew (0x%08X)", m_name,
                          ClassText(m_clsid), static_cast<unsigned>(initialised));
      return FALSE;
    }
  }
  if (!(misc & OLEMISC_SETCLIENTSITEFIRST)) m_object->SetClientSite(clientSite);

  IViewObject* view = nullptr;
  // Tried from the most derived interface to the base, so whichever answers first can be used as
  // an IViewObject.
  const IID* const kViews[] = {&IID_IViewObjectEx, &IID_IViewObject2, &IID_IViewObject};
  for (const IID* iid : kViews) {
    if (SUCCEEDED(m_object->QueryInterface(*iid, reinterpret_cast<void**>(&view))) && view) break;
    view = nullptr;
  }
  m_site->SetViewObject(view);
  const bool hasView = view != nullptr;
  // The site holds its own reference, so this one is given back.
  if (view) view->Release();

  m_object->SetHostNames(L"UIActiveX", nullptr);
  HRESULT verb = E_FAIL;
  if (!(misc & OLEMISC_INVISIBLEATRUNTIME)) {
    RECT rect = m_rect;
    verb = m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, m_hWnd, &rect);
  }
  IObjectWithSite* withSite = nullptr;
  if (SUCCEEDED(
          m_object->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite)))) {
    withSite->SetSite(m_site->GetUnknown());
    withSite->Release();
  }
  OnActivated();
  if (!m_url.IsEmpty()) Navigate(m_url);
  // An object invisible at run time was never sent the verb, so having a view decides its result.
  if (misc & OLEMISC_INVISIBLEATRUNTIME) return hasView;
  if (FAILED(verb)) {
    TavSystem::LogEvent(4, L"Control %s: the object of class %s is not activated (0x%08X)", m_name,
                        ClassText(m_clsid), static_cast<unsigned>(verb));
  }
  return SUCCEEDED(verb);
}

void CTavActiveX::ReleaseControl() {
  if (m_eventPoint) {
    // The event connection is cut first, so closing the object raises no events into this control
    // through it.
    m_eventPoint->Unadvise(m_eventCookie);
    m_eventCookie = 0;
    ReleaseInto(m_eventPoint);
  }
  m_hOwnWnd = nullptr;
  if (m_object) {
    IObjectWithSite* withSite = nullptr;
    if (SUCCEEDED(
            m_object->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite)))) {
      withSite->SetSite(nullptr);
      withSite->Release();
    }
    m_object->Close(OLECLOSE_NOSAVE);
    m_object->SetClientSite(nullptr);
    ReleaseInto(m_object);
  }
  if (m_site) {
    // The object may still hold references to the site, so the site must forget this control
    // before our reference goes.
    m_site->SetOwner(nullptr);
    ReleaseInto(m_site);
  }
  // Last, because the calls above run code inside the module.
  UnloadModule();
}

void CTavActiveX::UnloadModule() {
  if (!m_module) return;
  // A module whose objects are still held elsewhere keeps its code loaded.
  using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
  auto canUnload = ExportOf<CanUnloadNow>(m_module, "DllCanUnloadNow");
  // A module without this export is freed directly. In either case the handle is dropped, so a
  // module that stays loaded is not tried again.
  if (canUnload && canUnload() != S_OK) {
    TavSystem::LogEvent(4, L"Control %s: module %s is still in use and stays loaded", m_name,
                        m_moduleName);
  } else {
    ::FreeLibrary(m_module);
  }
  m_module = nullptr;
}

// HIMETRIC counts 2540 units to the inch: 200 pixels at 96 dpi give 5292, at 192 dpi 2646. MulDiv
// rounds and avoids overflow in the product. 96 stands in when no screen DC is available.
SIZEL CTavActiveX::PixelsToHimetric(int width, int height) {
  HDC screen = ::GetDC(nullptr);
  const int dpiX = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  const int dpiY = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return SIZEL{::MulDiv(width, 2540, dpiX > 0 ? dpiX : 96),
               ::MulDiv(height, 2540, dpiY > 0 ? dpiY : 96)};
}

void CTavActiveX::SetControlRect(CRect rect) {
  CControlBase::SetControlRect(rect);
  // A delayed control is created here, on its first rectangle. The base has already stored the
  // rectangle, which Activate needs.
  if (!m_created) CreateControl();
  PlaceObject();
}

void CTavActiveX::PlaceObject() {
  if (!m_object || !m_site) return;
  SIZEL extent = PixelsToHimetric(m_rect.Width(), m_rect.Height());
  m_object->SetExtent(DVASPECT_CONTENT, &extent);
  const bool windowed = !m_site->IsWindowless();
  if (IOleInPlaceObject* inPlace = m_site->GetInPlaceObject()) {
    CRect rect = m_rect;
    // A windowed object is placed relative to its child window: (10, 20, 110, 70) becomes (0, 0,
    // 100, 50). A windowless one keeps host window coordinates.
    if (windowed) rect.OffsetRect(-rect.left, -rect.top);
    inPlace->SetObjectRects(&rect, &rect);
  }
  if (windowed && m_hOwnWnd && m_hOwnWnd != m_hWnd) {
    ::MoveWindow(m_hOwnWnd, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), TRUE);
  }
}

void CTavActiveX::SetControlWndVisible(BOOL visible) {
  // A windowless object's window is the host window, which is not the control's to hide.
  if (!m_hOwnWnd || m_hOwnWnd == m_hWnd) return;
  ::ShowWindow(m_hOwnWnd, visible ? SW_SHOW : SW_HIDE);
}

void CTavActiveX::SetControlVisible(BOOL visible) {
  CControlBase::SetControlVisible(visible);
  // Follows the visibility the base arrives at, not the argument itself.
  SetControlWndVisible(IsControlVisible());
}

void CTavActiveX::DrawControl(CDC& dc, CRect rcUpdate) {
  // A windowed object paints in its own window; only a windowless one is drawn through the host's
  // DC.
  if (!m_site || !m_site->IsWindowless()) return;
  IViewObject* view = m_site->GetViewObject();
  CRect overlap;
  if (!view || !overlap.IntersectRect(&rcUpdate, &m_rect)) return;
  // The full rectangle is passed, not the overlap, because Draw fits the whole picture into these
  // bounds; the overlap only decides whether to draw.
  RECTL bounds = {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
  view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.GetSafeHdc(), &bounds, nullptr,
             nullptr, 0);
}
