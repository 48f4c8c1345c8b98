#include "windows/CDlgBase.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "controls/base/CControlBaseFont.h"
#include "controls/base/DispatchScope.h"
#include "controls/standard/CCheckControl.h"
#include "controls/standard/CTavComboBox.h"
#include "controls/standard/CTavPicture.h"
#include "controls/standard/CTavProgress.h"
#include "core/CTavHandler.h"
#include "core/IBaseTask.h"
#include "core/ImageHelpers.h"
#include "core/InstanceHandOver.h"
#include "core/CXmlDocument.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "windows/CDlgPopup.h"
#include "windows/CDlgSkin.h"
#include "windows/CTavMenu.h"
#include "windows/LayerDispatch.h"
#include "windows/WindowExtent.h"
#include "platform/mfc/CWinApp.h"

namespace {

const UINT kCaptionId = 906;

struct ReservedButton {
  UINT id;
  LPCWSTR name;
};
const ReservedButton kMinButton = {900, L"button.min"};
const ReservedButton kMaxButton = {901, L"button.max"};
const ReservedButton kCloseButton = {902, L"button.close"};
const ReservedButton kSkinButton = {904, L"button.skin"};
const wchar_t kSkinChooserXml[] = L"dlg_skin";
const int kSkinChooserShift = 95;
const UINT kTrayIconId = 800;
const UINT kFramePictureId = 903;
const UINT kToolId = 1;

// The chooser's pick being handed over right now (one thread sends it, synchronously).
const TavSelectBoxPickInfo* g_pickInFlight = nullptr;
CDlgBase::FilePicker g_filePicker = nullptr;

BOOL IsPictureName(const CString& path) {
  const CString ending = path.Right(3);
  return ending.CompareNoCase(L"bmp") == 0 || ending.CompareNoCase(L"jpg") == 0 ||
         ending.CompareNoCase(L"png") == 0;
}

// A name without '.' is a resource id, anything else a file.
BOOL IsResourceId(const CString& value) {
  return value.Find(L'.') < 0;
}

BOOL PickPictureFile(CWnd* owner, CString& path) {
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  static const wchar_t kFilter[] = L"Skin picture(*.bmp;*.png;*.jpg)\0*.bmp;*.png;*.jpg\0\0";
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof(request);
  request.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
  request.lpstrFilter = kFilter;
  request.nFilterIndex = 1;
  request.lpstrTitle = L"Open";
  request.lpstrFile = buffer.data();
  request.nMaxFile = static_cast<DWORD>(buffer.size());
  request.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
  if (!GetOpenFileNameW(&request)) return FALSE;
  path = buffer.data();
  return TRUE;
}

// The icon of every dialog, the dialog's own (it destroys it): the image entry is a resource
// id or an icon file.
HICON LoadDialogIcon() {
  const CString entry = TavSystem::Instance()->GetImageFile(L"IDB_TRAY_ICON");
  if (entry.IsEmpty()) return nullptr;
  if (IsResourceId(entry)) {
    const int id = _wtoi(entry);
    if (id <= 0 || id > 0xFFFF) return nullptr;
    // Not shared: a shared icon belongs to the system, and destroying it would take it from
    // everyone else who loaded it.
    return static_cast<HICON>(
        LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  }
  HICON icon = nullptr;
  return TavSystem::Instance()->LoadIconFile(entry, icon) ? icon : nullptr;
}

void DeleteAll(std::vector<CControlBase*>& list) {
  for (CControlBase* control : list) delete control;
  list.clear();
}

// A task handed over from the task thread, run on the dialog's own thread.
LRESULT RunHandedOverTask(WPARAM wParam, LPARAM lParam) {
  auto* task = reinterpret_cast<Tavrin::IBaseTask*>(wParam);
  auto* manager = reinterpret_cast<CTaskManager*>(lParam);
  if (!task || !manager) return 0;
  // Any process can send a window this message number: the pointers are used only when they
  // are a manager of this process and the task it is handing over right now.
  if (!CTaskManager::IsHandingOver(manager, task)) {
    TavSystem::LogEvent(4, L"CDlgBase: a task message that this process did not send is ignored");
    return 0;
  }
  const BOOL succeeded = task->Run(manager);
  task->OnFinished(
      manager, succeeded ? Tavrin::IBaseTask::kStatusSucceeded : Tavrin::IBaseTask::kStatusFailed);
  return succeeded;
}

}  // namespace

CDlgBase::CDlgBase(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent),
      m_templateId(templateId),
      m_creatingThread(GetCurrentThreadId()),
      m_icon(LoadDialogIcon()) {}

CDlgBase::~CDlgBase() {
  m_deletePending = FALSE;  // the window's last messages must not delete the object again
  // A listed dialog deleted by a caller of its own must not stay listed for the system's end
  // (or a look-up of dialog 0) to reach.
  if (TavSystem::HasInstance()) TavSystem::Instance()->ForgetDialog(this);
  KillAllTimers();
  if (m_openPopup && CDlgPopup::IsAlive(m_openPopup, m_openPopupSerial)) {
    m_openPopup->ForgetParentObject(this);
  }
  if (m_font) DeleteObject(m_font);
  if (m_icon) DestroyIcon(m_icon);
  m_press.hot = m_focusControl = nullptr;
  DeleteAll(m_bodyControls);
  DeleteAll(m_baseControls);
  DeleteAll(m_bodyAreas);
  DeleteAll(m_baseAreas);
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgBase::Create(UINT templateId, CWnd* parent) {
  return CDialog::Create(templateId, parent);
}

HRESULT CDlgBase::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CTavObject::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  struct IntAttribute {
    LPCWSTR name;
    int CDlgBase::*field;
  };
  static const IntAttribute kInts[] = {
      {L"framesize", &CDlgBase::m_frameSize},   {L"width-lt", &CDlgBase::m_widthLT},
      {L"height-lt", &CDlgBase::m_heightLT},    {L"width-rb", &CDlgBase::m_widthRB},
      {L"height-rb", &CDlgBase::m_heightRB},    {L"translucent", &CDlgBase::m_translucent},
      {L"shadow-wlt", &CDlgBase::m_shadowWLT},  {L"shadow-hlt", &CDlgBase::m_shadowHLT},
      {L"shadow-wrb", &CDlgBase::m_shadowWRB},  {L"shadow-hrb", &CDlgBase::m_shadowHRB},
      {L"shadow-size", &CDlgBase::m_shadowSize}};
  for (const IntAttribute& attribute : kInts) {
    if (name == attribute.name) {
      this->*attribute.field = _wtoi(value);
      if (attribute.field == &CDlgBase::m_translucent) ClampTranslucency();
      return 1;
    }
  }
  struct TextAttribute {
    LPCWSTR name;
    CString CDlgBase::*field;
  };
  static const TextAttribute kTexts[] = {{L"title", &CDlgBase::m_title},
                                         {L"frame", &CDlgBase::m_frame},
                                         {L"bkimg", &CDlgBase::m_bkImage}};
  for (const TextAttribute& attribute : kTexts) {
    if (name == attribute.name) {
      CString text = value;
      ReplaceStringKeys(text);
      this->*attribute.field = text;
      return 1;
    }
  }
  if (name == L"width" || name == L"height") {
    // Kept as written: a size that cannot be shown is replaced, and told, when the window opens.
    (name == L"width" ? m_minSize.cx : m_minSize.cy) = _wtoi(value);
    return 1;
  }
  if (name == L"appwin") {
    m_appWindow = _wtoi(value) != 0;
    return 1;
  }
  if (name == L"topmost") {
    m_topmost = _wtoi(value) != 0;
    return 1;
  }
  if (name == L"crbk" || name == L"crtransparent") {
    (name == L"crbk" ? m_crBk : m_crTransparent) = HexToColorRef(value);
    return 1;
  }
  if (name == L"img-ecm") {
    m_embeddedColorManagement = _wtoi(value) != 0;
    return 0;
  }
  if (name == L"resize") {
    if (value.IsEmpty()) return E_FAIL;
    m_resizable = _wtoi(value) != 0;
    if (m_hWnd) ApplyStyle();
    return loading ? 1 : 0;
  }
  if (name == L"img-shadow") {
    Gdiplus::Image* image = nullptr;
    // The shadow draws from the image it was given: it lets go before the image does.
    const bool shadowing = m_shadow.GetShadowWindow() != nullptr;
    if (shadowing) m_shadow.SetImage(nullptr, 0, 0, 0, 0);
    m_shadowImage.reset();
    if (!TavSystem::Instance()->LoadImageReference(value, m_embeddedColorManagement, image)) {
      return E_FAIL;
    }
    m_shadowImage.reset(image);
    if (shadowing) {
      m_shadow.SetImage(image, m_shadowWLT, m_shadowHLT, m_shadowWRB, m_shadowHRB);
    }
    return loading ? 1 : 0;
  }
  return E_FAIL;
}

BOOL CDlgBase::OnInitDialog() {
  m_initialising = TRUE;
  CDialog::OnInitDialog();
  // A window made without an icon has none; saying so again costs two trips to the window
  // system.
  if (m_icon) {
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
  }

  const TavSystem::BuildScope build;
  CXmlDocument document;
  BOOL parsed = !m_xmlFile.IsEmpty() && TavSystem::Instance()->LoadXmlFile(document, m_xmlFile);
  if (!parsed && !m_xmlText.IsEmpty()) {
    pugi::xml_parse_result result = document.LoadText(m_xmlText);
    parsed = result ? TRUE : FALSE;
    if (!parsed) {
      TavSystem::LogEvent(4, L"CDlgBase: the dialog's XML text does not parse: %S",
                          result.description());
    }
  }
  CXmlNode dlg = parsed ? document.GetChild(L"dlg") : CXmlNode();
  if (parsed && !dlg.IsValid()) {
    TavSystem::LogEvent(4, L"CDlgBase: %s has no <dlg> element", XmlSourceName());
  }
  if (!dlg.IsValid()) {
    // Without its description the window would open empty and 0 x 0: nobody could see it or
    // close it, and a modal one would keep its owner disabled for good.
    TavSystem::LogEvent(4, L"CDlgBase: the dialog %s cannot be read; its window is not made",
                        XmlSourceName());
    m_initialising = FALSE;
    DestroyWindow();
    return FALSE;
  }
  Load(dlg);
  for (const ControlValueInfo& value : m_pendingValues) {
    if (!value.controlName.IsEmpty()) continue;
    if (value.attribute == L"width") m_minSize.cx = _wtoi(value.value);
    if (value.attribute == L"height") m_minSize.cy = _wtoi(value.value);
  }
  CRect templateWindow;
  GetWindowRect(&templateWindow);
  const CSize usable = UsableSize(m_minSize, templateWindow.Size());
  SetMinSize(usable.cx, usable.cy);
  SetWindowText(m_title);

  LOGFONTW logFont = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
  CString face = TavSystem::GetDefaultFont(L"");
  lstrcpynW(logFont.lfFaceName, face, LF_FACESIZE);
  HDC screen = GetDC(nullptr);
  logFont.lfHeight = -(GetDeviceCaps(screen, LOGPIXELSY) * 10) / 72;
  ReleaseDC(nullptr, screen);
  logFont.lfWeight = 600;
  if (m_font) DeleteObject(m_font);  // a window made again from the same object
  m_font = CreateFontIndirectW(&logFont);

  // Sized and centred in one move: nothing that follows changes the size, and every move of a
  // window is a trip to the window system.
  const CPoint centred = GetCenteredPosition(m_minSize);
  ::SetWindowPos(m_hWnd, m_topmost ? HWND_TOPMOST : HWND_TOP, centred.x, centred.y, m_minSize.cx,
                 m_minSize.cy, SWP_HIDEWINDOW);
  // Same size as the template: no WM_SIZE came to give the region.
  if (m_regionPending) ApplyWindowRegion();
  CRect client;
  GetClientRect(&client);
  if (dlg.IsValid()) {
    InitBaseUI(client, dlg.GetChild(L"base"));
    InitUI(client, dlg.GetChild(L"body"));
    ApplyControlValues();
  }
  if (!m_appWindow) ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
  LoadBackground();
  ShowWindow(SW_SHOW);
  CreateShadow();

  SetTimerWindow(m_hWnd);
  m_animationTimer = CTimer::SetTimer(30, CString(), FALSE);
  // The tooltip window is made when the first tip is shown (SetTooltip): it is a window of its
  // own, as dear to make as the dialog's, and most dialogs never show a tip.
  m_initialised = TRUE;
  InvalidateContent(nullptr);
  // The main dialog of a single-instance application takes a later start's hand-over; the
  // sender asks only marked windows.
  TavSystem* system = TavSystem::Instance();
  if (system->GetDialog(0) == this && !system->GetConfig(L"appMutex").IsEmpty()) {
    InstanceHandOver::MarkReceiver(m_hWnd);
  }
  if (CTavHandler* handler = GetHandler()) handler->OnInit();
  return TRUE;
}

void CDlgBase::InitBaseUI(CRect, CXmlNode base) {
  BuildLayer(base, m_baseControls, m_baseAreas);
}

void CDlgBase::InitUI(CRect clientRect, CXmlNode body) {
  if (!m_frame.IsEmpty()) AddFramePicture(clientRect);
  BuildLayer(body, m_bodyControls, m_bodyAreas);
}

void CDlgBase::AddFramePicture(CRect clientRect) {
  auto* frame = new CTavPicture(m_hWnd, this, kFramePictureId, clientRect, TRUE);  // owned below
  m_baseAreas.push_back(frame);
  if (FAILED(frame->OnAttributeImage(m_frame, FALSE))) {
    TavSystem::LogEvent(2, L"CDlgBase: the frame picture \"%s\" does not load", m_frame);
  }
  if (m_widthLT != 0) {
    frame->SetShowModeMid(m_widthLT, m_heightLT, m_widthRB, m_heightRB);
  } else {
    frame->SetShowMode(CTavPicture::kFrame, m_frameSize);
  }
  frame->SetAttribute(L"pos", L"0,0,-0,-0", FALSE);
}

void CDlgBase::CreateShadow() {
  if (!m_shadowImage && m_shadowSize <= 0) return;
  CWndShadow::Initialize(AfxGetInstanceHandle());  // once per process; later calls refuse
  if (!m_shadow.Create(m_hWnd)) {
    TavSystem::LogEvent(2, L"CDlgBase: the window gets no shadow");
    return;
  }
  if (m_shadowImage) {
    m_shadow.SetImage(m_shadowImage.get(), m_shadowWLT, m_shadowHLT, m_shadowWRB, m_shadowHRB);
  } else {
    m_shadow.SetSize(m_shadowSize);
  }
  m_shadow.SetPosition(0, 0);
}

void CDlgBase::BuildLayer(CXmlNode layer, Layer& controls, Layer& areas) {
  if (!layer.IsValid()) return;
  for (CXmlNode element = layer.GetFirstChild(); element.IsValid();
       element = element.GetNextSibling()) {
    if (*element.GetName() == L'\0') continue;  // text, comments
    CControlBase* control = TavSystem::CreateControlByName(element.GetName(), m_hWnd, this);
    if (!control) continue;
    control->Load(element);
    (control->IsClass(L"area") ? areas : controls).push_back(control);
    CControlBase::NoteLayoutChange();
  }
}

void CDlgBase::ApplyControlValues() {
  for (const ControlValueInfo& value : m_pendingValues) {
    if (value.controlName.IsEmpty()) continue;
    CControlBase* control = FindControl(value.controlName);
    if (!control) control = FindBaseControl(value.controlName);
    if (!control) continue;
    const CString& attribute = value.attribute;
    auto* fontControl = dynamic_cast<CControlBaseFont*>(control);
    if (attribute == L"visible") {
      control->SetVisible(_wtoi(value.value));
    } else if (attribute == L"disable") {
      control->SetDisable(_wtoi(value.value));
    } else if (attribute == L"title" && fontControl) {
      fontControl->SetControlTitle(value.value);
    } else if (attribute == L"image" && fontControl) {
      fontControl->OnAttributeImage(value.value, TRUE);
    } else if (attribute == L"check" || attribute == L"value") {
      ApplyCheckOrValue(*control, value);
    }
  }
  m_pendingValues.clear();
}

void CDlgBase::ApplyCheckOrValue(CControlBase& control, const ControlValueInfo& value) {
  const bool check = value.attribute == L"check";
  auto* box = check ? dynamic_cast<CCheckControl*>(&control) : nullptr;
  if (box) {
    box->SetCheck(value.value == L"true");
    return;
  }
  if (!check && control.IsClass(CTavComboBox::ElementName())) {
    static_cast<CTavComboBox&>(control).SetComboValue(value.value);
    return;
  }
  if (!check && control.IsClass(CTavProgress::ElementName())) {
    static_cast<CTavProgress&>(control).SetProgress(StrToIntW(value.value));
    return;
  }
  LPCWSTR className = control.GetClassName();
  TavSystem::LogEvent(2, L"CDlgBase: \"%s\" of %s is not applied: %s has no such value",
                      value.attribute, value.controlName, CString(className ? className : L"?"));
}

void CDlgBase::SetControlValue(const CString& controlName, const CString& attribute,
                               const CString& value) {
  // Read only while the dialog initialises: callers queue values before it runs.
  m_pendingValues.push_back({controlName, attribute, value});
}

CString CDlgBase::XmlSourceName() const {
  return m_xmlFile.IsEmpty() ? CString(L"from inline XML") : m_xmlFile;
}

CSize CDlgBase::UsableSize(CSize wanted, CSize templateSize) const {
  // Used when the template itself has no size.
  const CSize kFallback(200, 100);
  auto usable = [this](LONG size, LONG fromTemplate, LONG fallback, LPCWSTR what) {
    if (size > 0) return size;
    const LONG chosen = fromTemplate > 0 ? fromTemplate : fallback;
    TavSystem::LogEvent(4, L"CDlgBase: the dialog %s has %s %d, which cannot be shown; %d is used",
                        XmlSourceName(), what, static_cast<int>(size), static_cast<int>(chosen));
    return chosen;
  };
  return CSize(usable(wanted.cx, templateSize.cx, kFallback.cx, L"width"),
               usable(wanted.cy, templateSize.cy, kFallback.cy, L"height"));
}

void CDlgBase::SetMinSize(int width, int height) {
  const int maxWidth = MaxWindowExtent(true);
  const int maxHeight = MaxWindowExtent(false);
  if (width > maxWidth || height > maxHeight) {
    TavSystem::LogEvent(4,
                        L"CDlgBase: a size of %d x %d is larger than the desktop, %d x %d is used",
                        width, height, (std::min)(width, maxWidth), (std::min)(height, maxHeight));
    width = (std::min)(width, maxWidth);
    height = (std::min)(height, maxHeight);
  }
  m_minSize = CSize((std::max)(width, 0), (std::max)(height, 0));
  m_rect = CRect(0, 0, m_minSize.cx, m_minSize.cy);
}

BOOL CDlgBase::TestMainThread() const {
  if (GetCurrentThreadId() == m_creatingThread) return TRUE;
  TavSystem::LogEvent(4, L"TestMainThread failed");
  return FALSE;
}

void CDlgBase::PreSubclassWindow() {
  CDialog::PreSubclassWindow();
  if (TavSystem::Instance()->GetConfig(L"enableDragFile") != L"0") DragAcceptFiles(TRUE);
}

LRESULT CDlgBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  {
    // Controls removed during the message go when it is done, before the dialog would.
    DispatchScope scope;
    ++m_messageDepth;
    result = HandleMessage(message, wParam, lParam);
    --m_messageDepth;
  }
  // The window's last message is followed by the window stand-in's own clean-up of this object,
  // so a pending deletion waits for shutdown then.
  if (message != WM_NCDESTROY && message != WM_DESTROY) DeleteIfPending();
  return result;
}

BOOL CDlgBase::DeleteIfPending() {
  if (!m_deletePending || IsBusy()) return FALSE;
  delete this;  // which takes it out of the system's lists
  return TRUE;
}

void CDlgBase::DeleteWhenIdle() {
  KillAllTimers();
  if (m_hWnd) ShowWindow(SW_HIDE);
  // The code that runs a modal loop still uses the dialog when the loop ends: it is deleted
  // by whoever ran it (or at shutdown), not from here.
  if (IsModalPending()) {
    EndModalLoop(IDCANCEL);
    return;
  }
  m_deletePending = TRUE;
}

LRESULT CDlgBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == InstanceHandOver::Message() && message != 0) return OnInstanceMessage(wParam);
  switch (message) {
    case WM_CREATE:
      ApplyStyle();
      break;
    case WM_NCCALCSIZE:
      // Both forms: the whole window is client area.
      return 0;
    case WM_NCPAINT:
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_PRINTCLIENT: {
      CRect client;
      GetClientRect(&client);
      PaintInto(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_SIZE: {
      LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      OnSize(static_cast<UINT>(wParam));
      return result;
    }
    case WM_NCHITTEST:
      return OnNcHitTest(LayerDispatch::PointOf(lParam));
    case WM_GETMINMAXINFO: {
      LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = CPoint(m_minSize.cx, m_minSize.cy);
      RECT work = {0, 0, 1024, 768};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      info->ptMaxPosition = CPoint(work.left, work.top);
      info->ptMaxSize = CPoint(work.right - work.left, work.bottom - work.top);
      return result;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!(position->flags & SWP_NOSIZE)) {
        position->cx = (std::max)(position->cx, static_cast<int>(m_minSize.cx));
        position->cy = (std::max)(position->cy, static_cast<int>(m_minSize.cy));
      }
      break;
    }
    case WM_NCACTIVATE:
      OnNcActivate(static_cast<BOOL>(wParam));
      return TRUE;
    case WM_CLOSE:
      OnWindowClose();
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_CAPTURECHANGED:
      m_press.OnCaptureChanged(m_hWnd, reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_MOUSEHOVER:
      return 0;
    case WM_MOUSEWHEEL:
      return OnMouseWheel(static_cast<short>(HIWORD(wParam)), LayerDispatch::PointOf(lParam));
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      break;
    case WM_LBUTTONUP:
      OnButtonUp(TRUE, static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      break;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(TRUE, static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      break;
    case WM_RBUTTONDOWN:
      OnRButtonDown(static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      break;
    case WM_RBUTTONUP:
      OnButtonUp(FALSE, static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      break;
    case WM_RBUTTONDBLCLK:
      OnDoubleClick(FALSE, static_cast<UINT>(wParam), LayerDispatch::PointOf(lParam));
      break;
    case WM_DESTROY: {
      InstanceHandOver::UnmarkReceiver(m_hWnd);
      LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      KillAllTimers();
      m_paint.Release();
      return result;
    }
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(m_icon);
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case kBackgroundMessage:
      return OnBackgroundMessage(wParam, lParam);
    case kTrayMessage:
      return OnTrayMessage(lParam);
    case kRunTaskMessage:
      return RunHandedOverTask(wParam, lParam);
    case kEndDialogMessage:
      KillAllTimers();
      if (wParam == IDOK) {
        OnOK();
      } else if (wParam == IDCANCEL) {
        OnCancel();
      } else {
        EndDialog(static_cast<int>(wParam));
      }
      return 0;
    case CTimer::kTickMessage:
      DispatchTick(wParam, lParam);
      return 0;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgBase::ApplyStyle() {
  DWORD style = GetStyle() | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU | WS_THICKFRAME |
                WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_FIXEDSYS;
  style &= 0xFF3FFFFF;
  if (!m_resizable) style &= ~WS_THICKFRAME;
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
}

void CDlgBase::Paint() {
  PAINTSTRUCT paint;
  HDC target = BeginPaint(m_hWnd, &paint);
  // The paint DC is clipped to the update region, so copying its bounds copies the region.
  if (target && !IsIconic()) PaintInto(target, paint.rcPaint);
  EndPaint(m_hWnd, &paint);
}

void CDlgBase::PaintInto(HDC target, const CRect& part) {
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty() || part.IsRectEmpty()) return;
  const HDC surface = m_paint.Render(target, CSize(client.Width(), client.Height()),
                                     [this](CDC& dc, const CRect& rect) { DrawPart(dc, rect); });
  if (surface) m_paint.CopyTo(target, part);
}

void CDlgBase::DrawPart(CDC& dc, const CRect& part) {
  HBRUSH brush = CreateSolidBrush(m_bkColor);
  FillRect(dc.GetSafeHdc(), &part, brush);
  DeleteObject(brush);
  m_background.CopyTo(dc.GetSafeHdc(), part);
  DrawControl(dc, part);
}

void CDlgBase::InvalidateContent(LPCRECT rect) {
  if (rect) {
    m_paint.MarkStale(CRect(rect));
  } else {
    m_paint.MarkAllStale();
  }
  if (m_hWnd) ::InvalidateRect(m_hWnd, rect, TRUE);
}

std::array<CDlgBase::Layer*, 4> CDlgBase::DrawingOrder() {
  return {&m_bodyAreas, &m_baseAreas, &m_bodyControls, &m_baseControls};
}

void CDlgBase::DrawControl(CDC& dc, CRect rcUpdate) {
  for (Layer* layer : DrawingOrder()) {
    for (CControlBase* control : *layer) control->Draw(dc, rcUpdate);
  }
}

LRESULT CDlgBase::OnControlUpdate(CRect rect, BOOL update, CControlBase* control) {
  if (!control) return 0;
  if (update) control->SetUpdate(FALSE);
  // Nothing is on screen before initialisation ends, and the window is painted whole then.
  if (!m_initialised || !m_hWnd) return 0;
  const auto order = DrawingOrder();
  const CRect repaint =
      LayerDispatch::CollectRepaint({order[0], order[1], order[2], order[3]}, control, rect);
  InvalidateContent(&repaint);
  return 0;
}

void CDlgBase::ResetControl() {
  LayerDispatch::InvalidateCaches({&m_bodyAreas, &m_baseAreas, &m_bodyControls, &m_baseControls});
  InvalidateContent(nullptr);
}

void CDlgBase::SetBkColor(COLORREF color) {
  m_bkColor = color;
  m_background.Clear();
  ResetControl();
}

void CDlgBase::OnSize(UINT type) {
  const bool minimised = type == SIZE_MINIMIZED;
  const bool maximised = type == SIZE_MAXIMIZED;
  if (!minimised) {
    // The template's size, met while the window is made, gives way at once to the XML's
    // (OnInitDialog): a region made for it would be replaced before anything showed it.
    if (m_initialising) {
      ApplyWindowRegion();
    } else {
      m_regionPending = TRUE;
    }
    m_borderWidth = m_borderHeight = maximised ? 0 : 3;
    ApplyTranslucency();
    // A plain frame would edge a window that fills the screen; a nine-grid one stays.
    if (m_widthLT == 0) {
      if (CControlBase* frame = FindBaseControlByID(kFramePictureId)) {
        frame->SetControlVisible(!maximised);
      }
    }
  }
  CRect client;
  GetClientRect(&client);
  m_rect = client;
  OnSizeChange(client);
  if (!minimised) {
    Layer* order[] = {&m_baseAreas, &m_baseControls, &m_bodyAreas, &m_bodyControls};
    for (Layer* layer : order) {
      for (CControlBase* control : *layer) control->OnPositionChange();
    }
    if (m_initialised) RefreshHover();
  }
  // Minimised, nothing moved; otherwise everything may have.
  if (minimised) {
    Invalidate(TRUE);
  } else {
    InvalidateContent(nullptr);
  }
}

void CDlgBase::ApplyWindowRegion() {
  m_regionPending = FALSE;
  CRect window;
  GetWindowRect(&window);
  // The window owns the region once it is set; a region it refused is ours to delete.
  HRGN region = CreateRectRgn(0, 0, window.Width(), window.Height());
  if (region && !SetWindowRgn(region, TRUE)) DeleteObject(region);
}

void CDlgBase::ClampTranslucency() {
  const int asked = m_translucent;
  m_translucent = (std::min)((std::max)(asked, 0), 255);
  if (asked != m_translucent) {
    TavSystem::LogEvent(2, L"CDlgBase: translucent %d is outside 0 to 255, %d is used", asked,
                        m_translucent);
  }
}

void CDlgBase::ApplyTranslucency() {
  if (m_translucent != 255) {
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_translucent), LWA_ALPHA);
  } else if (m_crTransparent != 0xFFFFFF) {
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(m_hWnd, m_crTransparent, 255, LWA_COLORKEY);
  }
}

void CDlgBase::OnSizeChange(CRect) {}

LRESULT CDlgBase::OnNcHitTest(CPoint screenPoint) {
  if (!m_resizable) return HTCLIENT;
  CPoint point = screenPoint;
  ScreenToClient(&point);
  CRect window;
  GetWindowRect(&window);
  const int x = point.x, y = point.y, w = window.Width(), h = window.Height();
  const int bw = m_borderWidth, bh = m_borderHeight;
  if (x < bw && y < bh) return HTTOPLEFT;
  if (x <= bw && y >= h - bh) return HTBOTTOMLEFT;
  if (x > w - bw && y < bh) return HTTOPRIGHT;
  if (x >= w - bw && y >= h - bh) return HTBOTTOMRIGHT;
  if (x < bw) return HTLEFT;
  if (x >= w - bw) return HTRIGHT;
  if (y < bh) return HTTOP;
  if (y > h - bh) return HTBOTTOM;
  return HTCLIENT;
}

void CDlgBase::OnMouseMove(UINT flags, CPoint point, BOOL mayTrack) {
  if (mayTrack && m_press.TrackLeave(m_hWnd, point)) KillAutoCloseTimer();
  if (m_press.hot &&
      (LayerDispatch::TakesMouse(m_press.hot, flags, point) || m_press.leftPressed)) {
    if (m_press.tracked) m_press.hot->OnMouseMove(flags, point);
    return;
  }
  if (m_press.leftPressed) return;
  CControlBase* hot = nullptr;
  if (m_press.tracked) {
    // Only the controls the move concerns get it: the others would do nothing with it.
    auto move = [flags](CControlBase* control, CPoint seen) {
      return control->OnMouseMove(flags, seen);
    };
    m_baseRoute.ForEach(m_baseControls, point, point, m_press.hot, move,
                        [&hot](CControlBase* control, CPoint seen, BOOL) {
                          if (control->PtInRect(seen) && control->GetResponse()) hot = control;
                        });
    const bool baseHot = hot != nullptr;
    m_bodyRoute.ForEach(m_bodyControls, point, point, m_press.hot, move,
                        [&hot, baseHot](CControlBase* control, CPoint seen, BOOL) {
                          if (!baseHot && control->PtInRect(seen) && control->GetResponse()) {
                            hot = control;
                          }
                        });
  }
  m_press.hot = hot;
}

void CDlgBase::FollowMouse(CControlBase* control) {
  const bool base =
      std::find(m_baseControls.begin(), m_baseControls.end(), control) != m_baseControls.end();
  (base ? m_baseRoute : m_bodyRoute).Follow(control);
}

void CDlgBase::OnMouseLeave() {
  m_press.tracked = FALSE;
  if (!m_press.leftPressed) {
    if (m_press.hot) m_press.hot->OnMouseMove(0, CPoint(-1, -1));
    m_press.hot = nullptr;
  }
  if (!m_autoCloseTimer) StartAutoCloseTimer();
}

void CDlgBase::OnLButtonDown(UINT flags, CPoint point) {
  if (m_focusControl && m_focusControl != m_press.hot) SetFocusControl(nullptr);
  BOOL taken = FALSE;
  if (LayerDispatch::TakesMouse(m_press.hot, flags, point)) {
    m_press.leftPressed = TRUE;
    m_focusControl = m_press.hot;
    taken = m_press.hot->OnLButtonDown(flags, point);
  }
  if (m_press.leftPressed && !m_press.captured &&
      (!m_press.hot || m_press.hot->OnCheckMouseResponse(flags, point))) {
    SetCapture(m_hWnd);
    m_press.captured = TRUE;
    return;
  }
  // Pressing an empty spot moves the window. The system's move loop waits for the button to
  // come up, so it is started only while the button really is down: a synthesised press would
  // keep the UI thread in that loop until the next real click.
  if (!taken && GetKeyState(VK_LBUTTON) < 0) {
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  }
}

void CDlgBase::OnButtonUp(BOOL left, UINT flags, CPoint point) {
  if (left) {
    // Cleared first: releasing the capture reports a capture change straight away.
    const BOOL captured = m_press.captured;
    m_press.captured = FALSE;
    m_press.leftPressed = FALSE;
    if (captured) ReleaseCapture();
  }
  if (!m_press.hot) return;
  if (!m_press.hot->GetVisible() || !m_press.hot->GetResponse()) {
    m_press.hot = nullptr;
    return;
  }
  CControlBase* hot = m_press.hot;
  left ? hot->OnLButtonUp(flags, point) : hot->OnRButtonUp(flags, point);
  if (m_press.hot == hot && !hot->GetRect().PtInRect(point)) m_press.hot = nullptr;
}

void CDlgBase::OnDoubleClick(BOOL left, UINT flags, CPoint point) {
  if (m_press.hot) {
    if (!m_press.hot->GetVisible() || !m_press.hot->GetResponse()) {
      m_press.hot = nullptr;
    } else {
      CControlBase* hot = m_press.hot;
      left ? hot->OnLButtonDblClk(flags, point) : hot->OnRButtonDblClk(flags, point);
      if (m_press.hot == hot && !hot->GetRect().PtInRect(point)) m_press.hot = nullptr;
    }
  }
  if (!left) return;
  CControlBase* caption = FindBaseControl(L"win.caption");
  if (!caption) caption = FindBaseControlByID(kCaptionId);
  if (caption && caption->GetRect().PtInRect(point)) {
    PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(point.x, point.y));
  }
}

void CDlgBase::OnRButtonDown(UINT flags, CPoint point) {
  if (m_focusControl && m_focusControl != m_press.hot) SetFocusControl(nullptr);
  if (!LayerDispatch::TakesMouse(m_press.hot, flags, point)) return;
  m_focusControl = m_press.hot;
  m_press.hot->OnRButtonDown(flags, point);
}

BOOL CDlgBase::OnMouseWheel(int delta, CPoint screenPoint) {
  CPoint point = screenPoint;
  ScreenToClient(&point);
  return LayerDispatch::RouteWheel(m_press.hot, {&m_baseControls, &m_bodyControls}, delta, point);
}

void CDlgBase::OnNcActivate(BOOL active) {
  if (!active) m_press.OnDeactivated(m_hWnd);
  Invalidate(TRUE);
}

void CDlgBase::RefreshHover() {
  if (!m_hWnd) return;
  CPoint cursor;
  if (!GetCursorPos(&cursor)) return;
  CPoint point = cursor;
  ScreenToClient(&point);
  // A pointer over a window in front of this one (a popup, another program's window) is not
  // over this one, whatever the rectangles say: tracking begun then would never end.
  OnMouseMove(0, point, PointerPress::IsPointerOver(m_hWnd, cursor));
}

BOOL CDlgBase::RouteKey(BOOL down, UINT key, UINT modifier) {
  return LayerDispatch::RouteKey(m_press.hot, {&m_baseControls, &m_bodyControls}, down, key, 1,
                                 modifier);
}

BOOL CDlgBase::PreTranslateMessage(MSG* msg) {
  if (!msg || !m_hWnd || (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd))) {
    return CDialog::PreTranslateMessage(msg);
  }
  BOOL consumed = FALSE;
  {
    // The keys reach the controls from here, outside the window procedure: a handler may remove
    // controls, or the dialog, as from inside it.
    DispatchScope scope;
    ++m_messageDepth;
    consumed = TranslateForControls(msg);
    --m_messageDepth;
  }
  if (DeleteIfPending()) return TRUE;  // the window went with the dialog
  return consumed || CDialog::PreTranslateMessage(msg);
}

BOOL CDlgBase::TranslateForControls(MSG* msg) {
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN ||
      msg->message == WM_LBUTTONUP) {
    m_tooltip.RelayEvent(msg);
  }
  const UINT key = static_cast<UINT>(msg->wParam);
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
    const UINT modifier = LayerDispatch::ModifierValue();
    if (key == VK_TAB && (modifier == 0 || modifier == VK_SHIFT)) {
      CControlBase* next = GetNextFocusControl(modifier == 0);
      if (next && next != m_focusControl) {
        SetFocusControl(next);
        return TRUE;
      }
    }
    if (RouteKey(TRUE, key, modifier)) return TRUE;
    if (key == VK_ESCAPE || key == VK_RETURN) return TRUE;
  } else if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) {
    if (RouteKey(FALSE, key, LayerDispatch::ModifierValue())) return TRUE;
  }
  return FALSE;
}

CControlBase* CDlgBase::GetNextFocusControl(BOOL forward) {
  auto isCandidate = [](CControlBase* control) {
    return control && control->GetVisible() && !control->GetDisable() && control->GetTabStop();
  };
  std::vector<CControlBase*> order = m_bodyControls;
  if (!forward) std::reverse(order.begin(), order.end());
  bool metFocus = false;
  for (CControlBase* control : order) {
    if (metFocus && isCandidate(control)) return control;
    if (control == m_focusControl) metFocus = true;
  }
  for (CControlBase* control : order) {
    if (!m_press.hot) m_press.hot = control;
    if ((metFocus || !m_focusControl) && isCandidate(control)) return control;
    if (control == m_press.hot) {
      CControlBase* inside = forward ? control->FindNextTabStop(m_focusControl)
                                     : control->FindPrevTabStop(m_focusControl);
      if (inside) return inside;
    }
  }
  return nullptr;
}

void CDlgBase::SetFocusControl(CControlBase* control) {
  if (control == m_focusControl) return;
  CControlBase* previous = m_focusControl;
  m_focusControl = control;
  if (previous) previous->SetFocus(FALSE);
  if (control) control->SetFocus(TRUE);
}

void CDlgBase::ForgetControl(CControlBase* control) {
  if (!control) return;
  if (m_press.hot && control->Contains(m_press.hot)) m_press.hot = nullptr;
  if (m_focusControl && control->Contains(m_focusControl)) m_focusControl = nullptr;
  m_baseRoute.Forget(control);
  m_bodyRoute.Forget(control);
}

LRESULT CDlgBase::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  CControlBase* base = FindBaseControlByID(id);
  if (!base && !FindControlByID(id)) return 0;
  if (!base) return OnControlMessage(id, code, wParam, lParam);
  auto is = [base](const ReservedButton& button) {
    return base->IsThisObject(button.id, button.name);
  };
  if (is(kMinButton)) {
    if (code == NOTIFY_BUTTON_UP) OnMinimize();
  } else if (is(kMaxButton)) {
    if (code == NOTIFY_BUTTON_UP) OnMaximize();
  } else if (is(kCloseButton)) {
    if (base->GetAction() == L"hide-window") {
      ShowWindow(SW_HIDE);
    } else if (code == NOTIFY_BUTTON_UP) {
      DoClose();
    }
  } else if (is(kSkinButton)) {
    if (code == NOTIFY_BUTTON_UP) OnSkin();
  } else {
    for (CControlBase* control : m_baseControls) {
      if (control->GetID() == id) control->OnControlMessage(id, code, wParam, lParam);
    }
  }
  return 0;
}

LRESULT CDlgBase::OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  for (CControlBase* control : m_bodyControls) {
    if (control->GetID() == id) control->OnControlMessage(id, code, wParam, lParam);
  }
  return 0;
}

void CDlgBase::OnWindowClose() {
  CControlBase* close = FindBaseControl(kCloseButton.name);
  if (!close) return;
  if (close->GetAction() == L"hide-window") {
    ShowWindow(SW_HIDE);
  } else {
    DoClose();
  }
}

LRESULT CDlgBase::OnSkin() {
  CControlBase* button = FindBaseControl(kSkinButton.name);
  if (!button) return 0;
  const CString xml = TavSystem::Instance()->GetXmlFile(kSkinChooserXml);
  if (xml.IsEmpty()) {
    TavSystem::LogEvent(4, L"CDlgBase: the background chooser \"%s\" is not in the package",
                        CString(kSkinChooserXml));
    return 0;
  }
  auto chooser = std::make_unique<CDlgSkin>();
  chooser->SetParentObject(this);
  chooser->LoadXmlFile(xml);
  // Below the button and to its left, so that it opens over the window rather than past it.
  CRect rect = button->GetRect();
  rect.OffsetRect(-kSkinChooserShift, rect.Height());
  // Handed over: the chooser deletes itself when it closes.
  return OpenDlgPopup(chooser.release(), rect, kBackgroundMessage, TRUE);
}

void CDlgBase::OnMinimize() {
  ShowWindow(SW_MINIMIZE);
  ShowOwnedPopups(TRUE);
}

BOOL CDlgBase::OnMaximize() {
  if (IsZoomed()) {
    ShowWindow(SW_RESTORE);
    return FALSE;
  }
  ShowWindow(SW_SHOWMAXIMIZED);
  return TRUE;
}

void CDlgBase::DoOK() {
  PostMessage(kEndDialogMessage, IDOK, 0);
}
void CDlgBase::DoCancel() {
  PostMessage(kEndDialogMessage, IDCANCEL, 0);
}
void CDlgBase::DoYes() {
  PostMessage(kEndDialogMessage, IDYES, 0);
}
void CDlgBase::DoNo() {
  PostMessage(kEndDialogMessage, IDNO, 0);
}
void CDlgBase::DoClose() {
  PostMessage(kEndDialogMessage, IDCANCEL, 0);
}

namespace {
std::function<bool(const CControlBase&)> Named(LPCWSTR name) {
  return [name](const CControlBase& control) { return control.GetName() == name; };
}
std::function<bool(const CControlBase&)> WithId(UINT id) {
  return [id](const CControlBase& control) { return control.GetID() == id; };
}
}  // namespace

CControlBase* CDlgBase::FindControl(LPCWSTR name) {
  if (!name) return nullptr;
  return CControlBase::FindIn({&m_bodyControls, &m_bodyAreas}, Named(name), TRUE);
}

CControlBase* CDlgBase::FindControlByID(UINT id) {
  return CControlBase::FindIn({&m_bodyControls, &m_bodyAreas}, WithId(id), TRUE);
}

CControlBase* CDlgBase::FindBaseControl(LPCWSTR name) {
  if (!name) return nullptr;
  return CControlBase::FindIn({&m_baseControls, &m_baseAreas}, Named(name), FALSE);
}

CControlBase* CDlgBase::FindBaseControlByID(UINT id) {
  return CControlBase::FindIn({&m_baseControls, &m_baseAreas}, WithId(id), FALSE);
}

CControlBase* CDlgBase::SetControlRect(CControlBase* control, CRect rect) {
  if (!control) return nullptr;
  control->SetRect(rect);
  RefreshHover();
  return control;
}

CControlBase* CDlgBase::SetControlRect(UINT id, CRect rect) {
  return SetControlRect(FindControlByID(id), rect);
}

CControlBase* CDlgBase::SetControlVisible(CControlBase* control, BOOL visible) {
  if (!control) return nullptr;
  control->SetVisible(visible);
  RefreshHover();
  return control;
}

CControlBase* CDlgBase::SetControlVisible(UINT id, BOOL visible) {
  return SetControlVisible(FindControlByID(id), visible);
}

CControlBase* CDlgBase::SetControlDisable(CControlBase* control, BOOL disable) {
  if (!control) return nullptr;
  control->SetDisable(disable);
  RefreshHover();
  return control;
}

CControlBase* CDlgBase::SetControlDisable(UINT id, BOOL disable) {
  return SetControlDisable(FindControlByID(id), disable);
}

void CDlgBase::OnTimer(UINT timerId, const CString& name) {
  TavSystem::Instance()->CallHandlersTimer(timerId, name);
}

void CDlgBase::OnTimer(UINT timerId) {
  if (timerId != 0 && timerId == m_autoCloseTimer) {
    OnAutoCloseTimer();
    return;
  }
  if (timerId != m_animationTimer) return;
  // A tick in which nothing moved is the last until a control wakes the timer: a dialog at
  // rest costs nothing.
  TickOnDemand(m_animationTimer, [this] {
    BOOL moving = FALSE;
    for (Layer* layer : {&m_baseControls, &m_bodyControls}) {
      for (CControlBase* control : *layer) moving = control->OnTimer() || moving;
    }
    return moving;
  });
}

void CDlgBase::OnControlAnimate() {
  WakeTimer(m_animationTimer);
}

void CDlgBase::SetBkBitmap(CBitmap& bitmap) {
  if (!bitmap.GetSafeHandle()) return;
  CDC screen;
  screen.Attach(GetDC(nullptr));
  COLORREF average = m_bkColor;
  const CSize size = m_bkPictureSize;
  if (GetBitmapAverageColor(&screen, &bitmap, size, average)) m_bkColor = average;
  if (!m_background.Prepare(screen, bitmap, size, m_minSize, m_bkColor)) {
    TavSystem::LogEvent(4, L"CDlgBase: the background picture could not be prepared");
  }
  ReleaseDC(nullptr, screen.Detach());
  ResetControl();
}

BOOL CDlgBase::SetBkImageResource(UINT id, LPCWSTR type) {
  CBitmap bitmap;
  CSize size;
  if (!LoadBitmapFromResource(id, bitmap, size, type)) {
    TavSystem::LogEvent(2, L"CDlgBase: background resource %u of type %s does not load", id,
                        type ? type : L"");
    return FALSE;
  }
  m_bkPictureSize = size;
  SetBkBitmap(bitmap);
  return TRUE;
}

BOOL CDlgBase::SetBkImageFile(const CString& file) {
  CBitmap bitmap;
  CSize size;
  if (file.IsEmpty() || !TavSystem::Instance()->LoadBitmapFile(file, bitmap, size)) {
    TavSystem::LogEvent(2, L"CDlgBase: background picture \"%s\" does not load", file);
    return FALSE;
  }
  m_bkPictureSize = size;
  SetBkBitmap(bitmap);
  return TRUE;
}

void CDlgBase::LoadBackground() {
  TavSystem* system = TavSystem::Instance();
  if (!m_bkImage.IsEmpty()) {
    const CString image =
        m_bkImage.Left(5) == L"skin:" ? system->GetImageFile(m_bkImage.Mid(5)) : m_bkImage;
    if (!IsResourceId(image)) {
      SetBkImageFile(image);
      return;
    }
    const UINT id = static_cast<UINT>(_wtoi(image));
    if (id != 0) {
      SetBkImageResource(id, L"PNG");
      return;
    }
  } else if (m_crBk != 0) {
    SetBkColor(m_crBk);
    return;
  } else {
    int type = 0;
    int resourceId = 0;
    COLORREF color = 0;
    CString file;
    if (system->GetWindowBkInfo(type, resourceId, color, file) && !(type == 0 && resourceId == 0)) {
      if (type == 0) SetBkImageResource(static_cast<UINT>(resourceId), L"PNG");
      if (type == 1) SetBkColor(color);
      if (type == 2) SetBkImageFile(file);
      return;
    }
  }
  SetBkImageFile(system->GetImageFile(L"SKIN_PIC_0"));
}

LRESULT CDlgBase::SendBackgroundPick(HWND dialog, const TavSelectBoxPickInfo& pick) {
  const TavSelectBoxPickInfo* outer = g_pickInFlight;
  g_pickInFlight = &pick;
  const LRESULT result =
      ::SendMessageW(dialog, kBackgroundMessage, kBackgroundPick, reinterpret_cast<LPARAM>(&pick));
  g_pickInFlight = outer;
  return result;
}

void CDlgBase::SetFilePicker(FilePicker picker) {
  g_filePicker = picker;
}

LRESULT CDlgBase::OnBackgroundMessage(WPARAM wParam, LPARAM lParam) {
  if (wParam == kBackgroundPick) {
    // Any window may send this number: the record is read only when it is the one being
    // handed over by this thread right now.
    const auto* pick = reinterpret_cast<const TavSelectBoxPickInfo*>(lParam);
    if (!pick || pick != g_pickInFlight) {
      if (pick) TavSystem::LogEvent(4, L"CDlgBase: a background pick this process did not send");
      return 0;
    }
    ApplyPick(*pick);
  } else if (wParam == kBackgroundOwnPicture) {
    ChooseOwnPicture();
  }
  return 0;
}

void CDlgBase::ApplyPick(const TavSelectBoxPickInfo& pick) {
  TavSystem* system = TavSystem::Instance();
  if (pick.kind == 1) {
    const Gdiplus::Color argb(pick.color);
    const COLORREF color = RGB(argb.GetR(), argb.GetG(), argb.GetB());
    SetBkColor(color);
    system->SetWindowBkInfo(1, 0, color, CString());
    system->RefreshDialogBackgrounds();
  } else if (pick.kind == 0) {
    CString entry;
    entry.Format(L"SKIN_PIC_%d", pick.index);
    UseBackgroundFile(system->GetImageFile(entry));
  }
}

void CDlgBase::ChooseOwnPicture() {
  CString path;
  const BOOL chosen = g_filePicker ? g_filePicker(this, path) : PickPictureFile(this, path);
  if (chosen && IsPictureName(path)) UseBackgroundFile(path);
}

BOOL CDlgBase::UseBackgroundFile(const CString& file) {
  // A picture that does not load is not stored: the next start would show the fallback.
  if (!SetBkImageFile(file)) return FALSE;
  TavSystem::Instance()->SetWindowBkInfo(2, 0, 0, file);
  TavSystem::Instance()->RefreshDialogBackgrounds();
  return TRUE;
}

LRESULT CDlgBase::OnInstanceMessage(WPARAM appId) {
  TavSystem* system = TavSystem::Instance();
  if (system->GetDialog(0) != this || appId != system->GetAppID()) return 0;
  // The handlers get the record only while this message is handled: the copy lives here.
  return InstanceHandOver::Receive(
      system->GetConfig(L"appMutex"), [system](const InstanceMessageInfo& record) {
        system->CallHandlers(record.controlId, CString(record.controlName), record.message,
                             record.wParam, reinterpret_cast<LPARAM>(&record));
      });
}

LRESULT CDlgBase::OnTrayMessage(LPARAM mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONDOWN:
      TavSystem::AddActionTask(kTrayIconId, 2, 0, 0, L"tray.icon", CString(), this);
      break;
    case WM_LBUTTONDBLCLK:
      if (TavSystem::Instance()->GetConfig(L"trayDbClickMsg") == L"1") {
        TavSystem::AddActionTask(kTrayIconId, 1, 0, 0, L"tray.icon", CString(), this);
      } else {
        RestoreFromTray();
      }
      break;
    case WM_RBUTTONUP:
      OpenTrayMenu();
      break;
    default:
      break;
  }
  return 0;
}

void CDlgBase::OpenTrayMenu() {
  SetForegroundWindow();
  POINT cursor = {};
  GetCursorPos(&cursor);
  std::unique_ptr<CTavMenu> made = CTavMenu::ForOpener(this);
  if (m_trayHandler) made->RegisterHandler(m_trayHandler);
  const CString name = m_trayMenu.IsEmpty() ? CString(L"menu_tray") : m_trayMenu;
  if (!made->LoadMenu(name, this, CPoint(cursor), CDlgPopup::ClosedMessage())) return;  // logged
  CTavMenu* menu = made.release();  // its window is made: it deletes itself
  CRect window;
  menu->GetWindowRect(&window);
  const CRect placed = TrayMenuRect(window, GetSystemMetrics(SM_CXSCREEN));
  menu->SetWindowPos(nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  KeepPopup(menu);
  menu->ShowWindow(SW_SHOW);
  menu->ArmAutoClose();
}

void CDlgBase::KeepPopup(CDlgPopup* popup) {
  CloseDlgPopup();
  m_openPopup = popup;
  m_openPopupSerial = popup ? popup->GetSerial() : 0;
}

void CDlgBase::RestoreFromTray() {
  SetForegroundWindow();
  ShowWindow(SW_SHOWNORMAL);
  ShowWindow(SW_SHOW);
  UpdateWindow();
  BringWindowToTop();
}

CRect CDlgBase::TrayMenuRect(CRect menu, int screenWidth) {
  menu.OffsetRect(0, -menu.Height());
  if (menu.right > screenWidth) menu.OffsetRect(-menu.Width(), 0);
  if (menu.top < 0) menu.OffsetRect(0, 10 - menu.top);
  return menu;
}

void CDlgBase::OnDropFiles(HDROP drop) {
  if (!drop) return;
  const CString mode = TavSystem::Instance()->GetConfig(L"enableDragFile");
  POINT point = {};
  const BOOL inClient = DragQueryPoint(drop, &point);
  const BOOL onControl = inClient && m_press.hot != nullptr;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The length first: paths longer than the classic limit are read whole.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::vector<wchar_t> buffer(length + 1, L'\0');
    if (DragQueryFileW(drop, i, buffer.data(), length + 1) != length) continue;
    const CString path(buffer.data());
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    // Controls can remove themselves while they take a file: look the hot control up again.
    if (mode != L"2" && onControl && m_press.hot &&
        m_press.hot->OnControlDropFile(CPoint(point), path)) {
      continue;
    }
    if (mode != L"1" && IsPictureName(path)) {
      UseBackgroundFile(path);
      break;
    }
  }
  DragFinish(drop);
}

BOOL CDlgBase::OpenDlgPopup(CDlgPopup* popup, CRect rect, UINT messageId, BOOL show) {
  CloseDlgPopup();
  if (!popup) return FALSE;
  ClientToScreen(&rect);
  if (!popup->Create(this, rect, messageId)) {
    TavSystem::LogEvent(4, L"CDlgBase: a popup window could not be made");
    delete popup;  // handed over, and never created, so it is still ours
    return FALSE;
  }
  KeepPopup(popup);
  if (show) popup->ShowWindow(SW_SHOW);
  return TRUE;
}

void CDlgBase::CloseDlgPopup() {
  if (!m_openPopup) return;
  if (m_focusControl && m_focusControl != m_press.hot) SetFocusControl(nullptr);
  // A popup that closed by itself is gone: it is asked for by its address and serial only.
  if (CDlgPopup::IsAlive(m_openPopup, m_openPopupSerial) && m_openPopup->GetSafeHwnd()) {
    m_openPopup->CloseWindow();
  }
  m_openPopup = nullptr;
  m_openPopupSerial = 0;
}

void CDlgBase::SetAutoClose(UINT delay, BOOL hide) {
  KillAutoCloseTimer();
  m_autoCloseDelay = delay;
  m_closeOnLeave = m_hideOnLeave = FALSE;
  if (delay == 0) return;
  (hide ? m_hideOnLeave : m_closeOnLeave) = TRUE;
  if (!m_press.tracked) StartAutoCloseTimer();
}

UINT CDlgBase::AddAppTimer(UINT elapseMs, const CString& name, BOOL appTimer) {
  // Before the window exists the ticks have nowhere to go; its creation hands them the window.
  if (m_hWnd) SetTimerWindow(m_hWnd);
  return CTimer::SetTimer(elapseMs, name, appTimer);
}

int CDlgBase::RemoveAppTimer(const CString& name) {
  return KillTimerWhere(
      [this, &name](const TimerInfo& info) { return info.name == name && !IsOwnTimer(info.id); });
}

int CDlgBase::RemoveAppTimerById(UINT timerId) {
  return KillTimerWhere([this, timerId](const TimerInfo& info) {
    return info.id == timerId && !IsOwnTimer(info.id);
  });
}

void CDlgBase::StartAutoCloseTimer() {
  if (!(m_closeOnLeave || m_hideOnLeave) || m_autoCloseDelay == 0 || m_autoCloseTimer) return;
  SetTimerWindow(m_hWnd);
  m_autoCloseTimer = CTimer::SetTimer(m_autoCloseDelay, CString(), FALSE);
}

void CDlgBase::KillAutoCloseTimer() {
  if (!m_autoCloseTimer) return;
  CTimer::KillTimer(m_autoCloseTimer);
  m_autoCloseTimer = 0;
}

void CDlgBase::OnAutoCloseTimer() {
  KillAutoCloseTimer();
  if (m_hideOnLeave) {
    ShowWindow(SW_HIDE);
  } else {
    DoClose();
  }
}

void CDlgBase::SetTooltip(CControlBase* control, const CString& text, CRect rect,
                          BOOL useControlWidth, int width) {
  if (!m_tooltip.GetSafeHwnd()) {
    if (text.IsEmpty() || !m_hWnd) return;
    if (!m_tooltip.Create(this)) {
      TavSystem::LogEvent(2, L"CDlgBase: the tooltip window was not made");
      return;
    }
  }
  m_tooltip.DelTool(this, kToolId);
  m_tooltip.Activate(FALSE);
  if (text.IsEmpty()) return;
  if (useControlWidth && control) {
    m_tooltip.SetMaxTipWidth(control->GetRect().Width());
  } else if (width > 0) {
    m_tooltip.SetMaxTipWidth(width);
  }
  m_tooltip.AddTool(this, text, &rect, kToolId);
  m_tooltip.Activate(TRUE);
  if (control) m_tooltipCtrlId = control->GetID();
}

void CDlgBase::ClearTooltip() {
  m_tooltip.DelTool(this, kToolId);
}

void CDlgBase::RefreshFrame(const WINDOWPOS& position) {
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessage(WM_MOVE, 0, MAKELPARAM(position.x, position.y));
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(position.cx, position.cy));
}
