/*
 * Builds child controls from XML, draws them scrolled inside the panel's rectangle, and passes
 * drawing and input to a plug-in when one is attached. Loading creates the children, measures how
 * far they reach and sets up two scroll bars, which sit in the same list as the children. The
 * offsets taken from those bars tie the rest together: drawing and mouse points are shifted by
 * them one way, repaint requests the other. The last drawn offsets show when the content has moved
 * and cached backgrounds are stale. A plug-in calls back through a host object that lives inside
 * the panel.
 */
#include "controls/base/CTavPanel.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "controls/base/CTavScrollHorizontal.h"
#include "controls/base/CTavScrollVertical.h"
#include "controls/base/IntRange.h"
#include "core/CXmlDocument.h"
#include "core/MemorySurface.h"
#include "core/TavSystem.h"
#include "platform/mfc/CWnd.h"
#include "windows/CDlgBase.h"

namespace {

const wchar_t kPluginInterface[] = L"ITavPluginPanel";

// Both values count as success for callers that test result >= 0.
HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

// The shift of one axis: (content - visible) × position ÷ range, kept within 0 … content -
// visible, and 0 when the content fits.
int AxisOffset(int content, int visible, const CTavScroll* bar) {
  // A missing bar is treated like content that fits: no shift.
  if (!bar || content <= visible) return 0;
  const int range = bar->GetScrollMaxRange();
  // Also keeps the division below from dividing by zero.
  if (range < 1) return 0;
  const long long room = static_cast<long long>(content) - visible;
  // Content 1000 in a visible 400 leaves room for 600; at position 500 of range 1000 the shift is
  // 600 × 500 ÷ 1000 = 300, and at position 1000 it is the full 600. The product is formed in 64
  // bits because it can exceed int.
  const long long offset = room * bar->GetScrollCurrentPos() / range;
  return ClampToInt((std::max)(0LL, (std::min)(room, offset)));
}

// A coordinate moved by a scroll offset, kept within int: a hostile position can put a panel
// at the far end of the range, with its content further still.
int Shifted(int coordinate, long long by) {
  return ClampToInt(coordinate + by);
}

// Each edge is clamped on its own, so a rectangle pushed against the end of the int range shrinks
// instead of wrapping round.
CRect Shifted(const CRect& rect, int dx, int dy) {
  return CRect(Shifted(rect.left, dx), Shifted(rect.top, dy), Shifted(rect.right, dx),
               Shifted(rect.bottom, dy));
}

// The difference of two ints may not fit an int: from -2,000,000,000 to 2,000,000,000 is
// 4,000,000,000. Callers subtract the bar width first and clamp afterwards.
long long Extent(int from, int to) {
  return static_cast<long long>(to) - from;
}

// Names of the sub-files being applied, outermost first: a file met again is including itself.
// UI thread only.
std::vector<CString>& XmlFilesInProgress() {
  static std::vector<CString> files;
  return files;
}

// Gives one file one spelling, so that a repeat is recognised: "xml:Main.xml" and "main.xml" both
// become "main.xml".
CString XmlFileKey(const CString& file) {
  CString key = file.Find(L"xml:") == 0 ? file.Mid(4) : file;
  key.MakeLower();
  return key;
}

// Keeps a file on the list for as long as the object lives, so every return path takes it off
// again. The destructor removes the last entry whatever it is, so these objects must be destroyed
// in reverse order of creation, as nested locals are. A copy would remove an entry twice, hence
// the deleted copy operations.
class XmlFileInProgress {
 public:
  explicit XmlFileInProgress(const CString& key) { XmlFilesInProgress().push_back(key); }
  ~XmlFileInProgress() { XmlFilesInProgress().pop_back(); }
  XmlFileInProgress(const XmlFileInProgress&) = delete;
  XmlFileInProgress& operator=(const XmlFileInProgress&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The host interface.

HRESULT CTavPanel::XTavPanel::QueryInterface(REFIID, void** object) {
  if (!object) return E_POINTER;
  *object = static_cast<ITavHostWnd*>(this);
  return S_OK;
}

// The count does not control the object's lifetime: the host is a member of the panel and goes
// when the panel goes.
ULONG CTavPanel::XTavPanel::AddRef() {
  return ++m_refCount;
}

ULONG CTavPanel::XTavPanel::Release() {
  // A plug-in that releases more than it holds must not wrap the count around.
  if (m_refCount == 0) return 0;
  // Reaching zero frees nothing, it only leaves a debug line.
  if (--m_refCount == 0) OutputDebugStringW(L"CTavPanel: the plug-in let go of its host\n");
  return m_refCount;
}

CString CTavPanel::XTavPanel::GetAppName() {
  return TavSystem::Instance()->GetString(L"APP_NAME");
}

CString CTavPanel::XTavPanel::GetAppPath() {
  return TavSystem::GetExePath();
}

CString CTavPanel::XTavPanel::GetAppVersion() {
  return TavSystem::Instance()->GetString(L"APP_VER");
}

DWORD CTavPanel::XTavPanel::GetLanguage() {
  return TavSystem::Instance()->GetLanguageID();
}

CString CTavPanel::XTavPanel::GetAppRegistry() {
  return TavSystem::Instance()->GetConfig(L"APP_REGISTRY");
}

CString CTavPanel::XTavPanel::GetAppCopyright() {
  return TavSystem::Instance()->GetString(L"APP_COPYRIGHT");
}

CString CTavPanel::XTavPanel::GetAppHomeURL() {
  return TavSystem::Instance()->GetString(L"APP_URL_HOME");
}

CString CTavPanel::XTavPanel::GetAppDownloadURL() {
  return TavSystem::Instance()->GetString(L"APP_URL_DOWNLOAD");
}

DWORD CTavPanel::XTavPanel::GetAppID() {
  return TavSystem::Instance()->GetAppID();
}

BOOL CTavPanel::XTavPanel::GetWindowBkInfo(int* type, int* resourceId, COLORREF* color,
                                           CString* file) {
  // All four results are required; if one pointer is null, nothing is written to the others.
  if (!type || !resourceId || !color || !file) return FALSE;
  return TavSystem::Instance()->GetWindowBkInfo(*type, *resourceId, *color, *file);
}

BOOL CTavPanel::XTavPanel::SetWindowBkInfo(int type, int resourceId, COLORREF color, LPCWSTR file) {
  return TavSystem::Instance()->SetWindowBkInfo(type, resourceId, color, CString(file));
}

void CTavPanel::XTavPanel::ClientToScreen(POINT* point) {
  if (!point) return;
  // The outer host converts the point only when the panel has no window of its own to paint in;
  // otherwise the panel does it.
  ITavHostWnd* outer = m_panel->GetOuterHost();
  if (outer && !m_panel->GetPaintHWnd()) {
    outer->ClientToScreen(point);
    return;
  }
  CPoint converted(*point);
  m_panel->ClientToScreen(converted);
  *point = converted;
}

HWND CTavPanel::XTavPanel::GetPaintHWnd() {
  // The panel's own window wins, then that of the host around it. The answer is null when neither
  // exists, so callers must be ready for that.
  if (HWND window = m_panel->GetPaintHWnd()) return window;
  ITavHostWnd* outer = m_panel->GetOuterHost();
  return outer ? outer->GetPaintHWnd() : nullptr;
}

void CTavPanel::XTavPanel::SetTooltip(UINT, LPCWSTR text, RECT rect, int width) {
  m_panel->SetTooltip(m_panel, CString(text), CRect(rect), FALSE, width);
}

void CTavPanel::XTavPanel::ClearTooltip() {
  m_panel->ClearTooltip();
}

void CTavPanel::XTavPanel::SetTooltipCtrlID(int id) {
  m_panel->SetTooltipCtrlID(static_cast<UINT>(id));
}

int CTavPanel::XTavPanel::GetTooltipCtrlID() {
  return static_cast<int>(m_panel->GetTooltipCtrlID());
}

// ---------------------------------------------------------------------------------------------
// The panel.

CTavPanel::CTavPanel(HWND hWnd, CTavObject* parent) : CControlBaseFont(hWnd, parent) {
  // The bars exist from construction on, and later code uses both pointers without testing them,
  // so they must stay in the control list for the panel's whole life. These rectangles give only
  // the thickness; SetControlRect puts the bars along the edges.
  m_scrollVertical =
      new CTavScrollVertical(hWnd, this, kVerticalBarId, CRect(-m_scrollWidth, 0, 0, 0), TRUE);
  AddControl(m_scrollVertical);  // the control list owns it
  m_scrollHorizontal =
      new CTavScrollHorizontal(hWnd, this, kHorizontalBarId, CRect(0, -m_scrollWidth, 0, 0), TRUE);
  AddControl(m_scrollHorizontal);  // the control list owns it
  m_takesDblClk = TRUE;
}

CTavPanel::~CTavPanel() {
  // The plug-in goes first: while being released it may still call the host object, which can
  // reach for the outer host.
  ReleasePlugin();
  SetOuterHost(nullptr);
}

void CTavPanel::SetOuterHost(ITavHostWnd* host) {
  if (host == m_outerHost) return;
  // The new host is held before the old one is let go, and the member already points to the new
  // one when the old one's Release runs. The panel owns one reference to whatever is stored here.
  if (host) host->AddRef();
  ITavHostWnd* previous = m_outerHost;
  m_outerHost = host;
  if (previous) previous->Release();
}

// Undoes AttachPlugin, and also works with nothing attached, since each pointer is tested before
// use.
void CTavPanel::ReleasePlugin() {
  ITavPluginPanel* plugin = m_plugin;
  // Cleared before Release, so a call that comes back into the panel during the release no longer
  // finds the plug-in.
  m_plugin = nullptr;
  m_takesEveryMove = FALSE;
  NoteLayoutChange();
  if (plugin) plugin->Release();
  // Only after the object is gone: its code lives in the module.
  if (m_pluginModule) FreeLibrary(m_pluginModule);
  m_pluginModule = nullptr;
  m_pluginFile.Empty();
}

HRESULT CTavPanel::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  // Only names refused by both base classes get as far as the panel's own.
  if (result >= 0) return result;
  if (name == L"img-scroll") return OnAttributeScrollImage(m_scrollVertical, value, loading);
  if (name == L"img-scrollh") return OnAttributeScrollImage(m_scrollHorizontal, value, loading);
  if (name == L"scroll-width") {
    const int asked = StrToIntW(value);
    // Only the number is stored here; the bars take the new thickness when SetControlRect places
    // them. A value of -5 becomes 0 and is logged, as is one above the maximum.
    m_scrollWidth = (std::min)((std::max)(asked, 0), kMaxScrollWidth);
    if (asked != m_scrollWidth) {
      TavSystem::LogEvent(4, L"Panel %s: scroll-width %d is outside 0 to %d, %d is used", m_name,
                          asked, kMaxScrollWidth, m_scrollWidth);
    }
    return 1;
  }
  if (name == L"scroll") {
    // Drawing and input only ask whether this is zero: zero turns the shifting off even when the
    // content overflows.
    m_scroll = StrToIntW(value);
    NoteLayoutChange();
    return 1;
  }
  if (name == L"xml") {
    if (value.IsEmpty()) return E_FAIL;
    // The result is not passed on: a file that fails is logged by ApplyXmlFile, and the attribute
    // still counts as handled.
    ApplyXmlFile(value);
    return LoadingResult(loading);
  }
  if (name == L"plugin") return OnAttributePlugin(value, loading);
  return E_FAIL;
}

HRESULT CTavPanel::OnAttributeScrollImage(CControlBaseFont* bar, const CString& value,
                                          BOOL loading) {
  const CString reference =
      value.IsEmpty() ? CString() : TavSystem::Instance()->ResolveSkinReference(value);
  // The loaders are bound to the bar, so the picture and its frame size end up there and not in
  // the panel's own image.
  const BOOL loaded = !reference.IsEmpty() &&
                      TavSystem::LoadByReferenceKind(
                          reference, [bar](const CString& file) { return bar->SetImageFile(file); },
                          [bar](UINT id, LPCWSTR type) { return bar->SetImageResource(id, type); });
  if (!loaded) {
    TavSystem::LogEvent(4, L"Panel %s: scroll bar image \"%s\" could not be loaded", m_name, value);
    return E_FAIL;
  }
  return LoadingResult(loading);
}

BOOL CTavPanel::LoadXmlFile(const CString& file) {
  return ApplyXmlFile(file);
}

// Applies a file's div element to this panel. A child panel inside it may name another file, which
// brings control back here before the outer call has returned; the list of files in progress stops
// such a chain from running for ever.
BOOL CTavPanel::ApplyXmlFile(const CString& file) {
  const CString key = XmlFileKey(file);
  const std::vector<CString>& inProgress = XmlFilesInProgress();
  // If a.xml holds a panel with b.xml, and that one names a.xml again, the list is a.xml, b.xml
  // and the third call is refused here.
  if (std::find(inProgress.begin(), inProgress.end(), key) != inProgress.end()) {
    TavSystem::LogEvent(4, L"CTavPanel::LoadXmlFile %s failed, the file includes itself", file);
    return FALSE;
  }
  // The size counts the files already open, this one not yet included, so at most kMaxXmlDepth are
  // ever open together.
  if (static_cast<int>(inProgress.size()) >= kMaxXmlDepth) {
    TavSystem::LogEvent(4, L"CTavPanel::LoadXmlFile %s failed, more than %d files nested", file,
                        kMaxXmlDepth);
    return FALSE;
  }
  // Must outlive the Load call below, because nested files are applied from inside it. Refused
  // files return before this line and never join the list.
  XmlFileInProgress guard(key);
  const TavSystem::BuildScope build;
  CXmlDocument document;
  if (!TavSystem::Instance()->LoadXmlFile(document, file)) {
    TavSystem::LogEvent(4, L"CTavPanel::LoadXmlFile %s failed", file);
    return FALSE;
  }
  // Recorded as soon as the file has been read, so the name is kept even if the div is missing or
  // fails to load.
  m_xmlFile = file;
  CXmlNode div = document.GetChild(L"div");
  if (!div.IsValid()) {
    TavSystem::LogEvent(4, L"CTavPanel::LoadXmlFile %s failed, not found div node", file);
    return FALSE;
  }
  if (!Load(div)) {
    TavSystem::LogEvent(4, L"CTavPanel::LoadXmlFile %s failed, load div node fail", file);
    return FALSE;
  }
  return TRUE;
}

BOOL CTavPanel::Load(CXmlNode element) {
  // The base class loads first because the children are measured against m_rect.
  if (!CControlBaseFont::Load(element)) return FALSE;
  if (element.IsValid()) LoadChildControls(m_rect, element);
  return TRUE;
}

void CTavPanel::LoadChildControls(CRect, CXmlNode node) {
  m_contentHeight = 0;
  m_contentWidth = 0;
  for (CXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
    const CString element = child.GetName();
    if (element.IsEmpty()) continue;  // text and comments between the elements
    // An element that yields no control is skipped, and its siblings are still loaded.
    CControlBase* control = CreateControl(element);
    if (!control) continue;
    // Loaded before it is measured: GrowContent below needs the rectangle the control has after
    // loading.
    control->Load(child);
    if (control->IsClass(L"area")) {
      AddArea(control);  // the area list owns it
    } else {
      AddControl(control);  // the control list owns it
    }
    // Areas live in a list of their own but count towards the content size like other children.
    GrowContent(control->GetRect());
  }
  // Waits for the end of the loop, when the content size is final.
  UpdateScrollBars();
  // From here on OnControlUpdate also looks at overlapping siblings; during loading it passes on
  // just the child's own rectangle.
  m_childrenLoaded = TRUE;
}

// The size runs from the panel's top left corner to the child's far edge, so empty space before a
// child counts: panel top 100 and child bottom 700 give a height of 600. It never shrinks the
// stored size.
void CTavPanel::GrowContent(const CRect& rect) {
  const int height = ClampToInt(static_cast<long long>(rect.bottom) - m_rect.top);
  const int width = ClampToInt(static_cast<long long>(rect.right) - m_rect.left);
  if (height > m_contentHeight) m_contentHeight = height;
  if (width > m_contentWidth) m_contentWidth = width;
}

// The range is the whole content size, not the part that overflows; AxisOffset scales a position
// down to the overflow.
void CTavPanel::UpdateScrollBars() {
  m_scrollVertical->SetVisible(OverflowsVertically());
  m_scrollVertical->SetScrollMaxRange(m_contentHeight);
  m_scrollHorizontal->SetVisible(OverflowsHorizontally());
  m_scrollHorizontal->SetScrollMaxRange(m_contentWidth);
}

// Finds a window for the new control: the panel's own, or else that of the nearest dialog or popup
// up the chain of parents. The walk ends without a window when it meets a parent that is not a
// control, and then no control is made.
CControlBase* CTavPanel::CreateControl(LPCWSTR elementName) {
  HWND window = m_hWnd;
  for (CTavObject* object = m_parent; !window && object;) {
    if (object->IsClass(L"dlg") || object->IsClass(L"popup")) {
      auto* host = dynamic_cast<CWnd*>(object);
      // A dialog or popup ends the search even if it has no window yet.
      window = host ? host->GetSafeHwnd() : nullptr;
      break;
    }
    auto* control = dynamic_cast<CControlBase*>(object);
    object = control ? control->GetParent() : nullptr;
  }
  if (!window) {
    TavSystem::LogEvent(4, L"Panel %s: no window to make a %s in", m_name, CString(elementName));
    return nullptr;
  }
  return TavSystem::CreateControlByName(elementName, window, this);
}

ITavHostWnd* CTavPanel::GetHostWnd() {
  // Each call adds a reference, which the caller has to give back with Release.
  m_hostObject.AddRef();
  return &m_hostObject;
}

int CTavPanel::GetVerticalOffset() const {
  return AxisOffset(m_contentHeight, m_rect.Height(), m_scrollVertical);
}

int CTavPanel::GetHorizontalOffset() const {
  return AxisOffset(m_contentWidth, m_rect.Width(), m_scrollHorizontal);
}

// ---------------------------------------------------------------------------------------------
// Plug-in panels.

HRESULT CTavPanel::OnAttributePlugin(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  HMODULE module = nullptr;
  void* object = nullptr;
  // A plug-in that does not load leaves the panel as it was, and the attribute still counts as
  // handled.
  if (TavSystem::Instance()->LoadPlugin(value, kPluginInterface, module, object)) {
    AttachPlugin(static_cast<ITavPluginPanel*>(object), module, value);
  }
  return LoadingResult(loading);
}

// Takes over both the plug-in's reference and its module; the caller must not release either
// afterwards.
void CTavPanel::AttachPlugin(ITavPluginPanel* plugin, HMODULE module, const CString& file) {
  if (!plugin) {
    // With no object to keep the module in use, it is unloaded straight away.
    if (module) FreeLibrary(module);
    return;
  }
  // A second plug-in replaces the first, which would otherwise never be released.
  ReleasePlugin();
  m_plugin = plugin;
  // The plug-in decides what a move does, wherever it is.
  m_takesEveryMove = TRUE;
  NoteLayoutChange();
  m_pluginModule = module;
  m_pluginFile = file;
  CDlgBase* dialog = GetParentDialog(TRUE);
  // A panel outside a dialog still starts its plug-in, with template 0 and a null window.
  const UINT templateId = dialog ? dialog->GetTemplateId() : 0;
  HWND window = dialog ? dialog->GetSafeHwnd() : nullptr;
  // Comes after the members are set, because the plug-in may call the host during OnInit and so
  // reach the panel.
  m_plugin->OnInit(templateId, window, m_name, m_rect, &m_hostObject);
  WakeAnimation();  // the window may be resting already; see OnControlTimer
}

// ---------------------------------------------------------------------------------------------
// Drawing and repaint requests.

void CTavPanel::DrawControl(CDC& dc, CRect rcUpdate) {
  if (m_plugin) m_plugin->DrawControl(dc.GetSafeHdc(), rcUpdate);
}

BOOL CTavPanel::DrawSubControls(CDC& dc, CRect rcUpdate) {
  // Without scrolling, children are drawn in place by the base class and no extra surface is
  // needed.
  if (m_scroll == 0 || !Overflows()) return CControlBaseFont::DrawSubControls(dc, rcUpdate);
  const BOOL vertical = OverflowsVertically();
  const BOOL horizontal = OverflowsHorizontally();
  const int verticalOffset = GetVerticalOffset();
  const int horizontalOffset = GetHorizontalOffset();
  // A bar that shows takes its thickness off the area where children may appear.
  const int width = ClampToInt(Extent(m_rect.left, m_rect.right) - (vertical ? m_scrollWidth : 0));
  const int height =
      ClampToInt(Extent(m_rect.top, m_rect.bottom) - (horizontal ? m_scrollWidth : 0));
  // Children whose caches hold the background under them need new ones once it has moved.
  const bool moved =
      verticalOffset != m_lastVerticalOffset || horizontalOffset != m_lastHorizontalOffset;
  if (width > 0 && height > 0) {
    // A surface of the visible part only, whose origin makes the children draw at their content
    // places: the scrolled-in part lands in it, the rest is clipped.
    MemorySurface surface(dc.GetSafeHdc(), width, height);
    if (surface.IsValid()) {
      CDC& mem = surface.Dc();
      // Starts from what is already drawn under the panel, so the gaps between children keep their
      // background when the surface is copied back.
      BitBlt(mem, 0, 0, width, height, dc, m_rect.left, m_rect.top, SRCCOPY);
      // With the panel at top 100 and an offset of 300 the vertical origin is -400: a child at
      // content position 420 lands in row 20 of the surface, which is 120 in the panel's own
      // coordinates, 300 above its unscrolled place.
      SetViewportOrgEx(mem, ClampToInt(-(static_cast<long long>(m_rect.left) + horizontalOffset)),
                       ClampToInt(-(static_cast<long long>(m_rect.top) + verticalOffset)), nullptr);
      // The children compare the update area with their content places, so it moves by the same
      // offsets.
      const CRect update = Shifted(rcUpdate, horizontalOffset, verticalOffset);
      for (CControlBase* child : m_controls) {
        // The bars do not scroll with the content; they are drawn straight to the target below.
        if (child == m_scrollVertical || child == m_scrollHorizontal) continue;
        if (!child->GetVisible()) continue;  // the panel itself is being drawn, so it shows
        if (moved) child->SetUpdate(FALSE, FALSE);
        child->Draw(mem, update);
      }
      // Source coordinates of BitBlt follow the viewport origin, so it has to be back at zero for
      // the copy from 0, 0.
      SetViewportOrgEx(mem, 0, 0, nullptr);
      BitBlt(dc, m_rect.left, m_rect.top, width, height, mem, 0, 0, SRCCOPY);
    } else {
      TavSystem::LogEvent(4, L"Panel %s: no drawing surface of %d x %d", m_name, width, height);
    }
  }
  // Drawn after the content so that it cannot cover them.
  m_scrollVertical->Draw(dc, m_scrollVertical->GetRect());
  m_scrollHorizontal->Draw(dc, m_scrollHorizontal->GetRect());
  // Stored once the drawing is done; OnControlUpdate compares against these to tell whether the
  // content has moved since.
  m_lastVerticalOffset = verticalOffset;
  m_lastHorizontalOffset = horizontalOffset;
  return TRUE;
}

// Turns a child's repaint request, given in content coordinates, into one in the panel's
// coordinates and hands it on.
LRESULT CTavPanel::OnControlUpdate(CRect rect, BOOL update, CControlBase* control) {
  if (!control) return 0;
  // Marks the child's cached picture as out of date, so the next drawing makes it anew.
  if (update) control->SetUpdate(FALSE, FALSE);
  CRect repaint = rect;
  if (m_childrenLoaded) {
    bool after = false;
    for (CControlBase* child : m_controls) {
      if (child == control) {
        after = true;
        // Children earlier in the list are drawn before this one and lie beneath it, so only those
        // after it need checking.
        continue;
      }
      const CRect childRect = child->GetRect();
      CRect overlap;
      // The overlap first: it is a few comparisons, where visibility walks up the parents.
      if (!after || !overlap.IntersectRect(&childRect, &rect) || !child->IsControlVisible()) {
        continue;
      }
      repaint.UnionRect(&repaint, &childRect);
      // The sibling lies on top and its cache may hold the old look of the changed child as
      // background.
      child->SetUpdate(FALSE, FALSE);
    }
  }
  const int horizontalOffset = GetHorizontalOffset();
  const int verticalOffset = GetVerticalOffset();
  // The reverse of the shift for mouse points: with an offset of 300, a child at 420 is repainted
  // at 120.
  repaint = Shifted(repaint, -horizontalOffset, -verticalOffset);
  // All of the panel once its content has moved (a bar was dragged, the content grew past the
  // panel); otherwise only what the child covers changed.
  if (horizontalOffset != m_lastHorizontalOffset || verticalOffset != m_lastVerticalOffset) {
    repaint.UnionRect(&repaint, &m_rect);
  }
  // Through the parent, not straight to the window: a panel inside a scrolled panel is itself
  // drawn shifted, and the parent knows what lies over this panel.
  UpdateControlRect(repaint, FALSE, FALSE);
  return 0;
}

BOOL CTavPanel::SetUpdate(BOOL valid, BOOL extra) {
  // The base class is told in either case; a plug-in's answer then replaces its result.
  const BOOL result = CControlBaseFont::SetUpdate(valid, extra);
  return m_plugin ? m_plugin->SetUpdate(valid, extra) : result;
}

// ---------------------------------------------------------------------------------------------
// Layout, visibility, enabling and focus.

void CTavPanel::SetControlRect(CRect rect) {
  // Must come first, because GrowContent measures against the new m_rect.
  CControlBaseFont::SetControlRect(rect);
  if (m_plugin) m_plugin->SetRect(rect);
  for (CControlBase* child : m_controls) {
    const UINT id = child->GetID();
    if (id == kVerticalBarId) {
      // With a right edge of 500 and a thickness of 16 the bar spans 484 to 500, over the panel's
      // full height.
      child->SetRect(CRect(rect.right - m_scrollWidth, rect.top, rect.right, rect.bottom));
    } else if (id == kHorizontalBarId) {
      child->SetRect(CRect(rect.left, rect.bottom - m_scrollWidth, rect.right, rect.bottom));
    } else {
      GrowContent(child->GetRect());
    }
  }
  // The panel's size decides what overflows, so the bars may appear or vanish after a resize.
  UpdateScrollBars();
}

void CTavPanel::SetControlVisible(BOOL visible) {
  CControlBaseFont::SetControlVisible(visible);
  SetControlWndVisible(visible);
  if (m_plugin) m_plugin->SetVisible(visible);
}

void CTavPanel::SetControlWndVisible(BOOL visible) {
  CControlBaseFont::SetControlWndVisible(visible);
  for (CControlBase* child : m_controls) {
    // Each child answers for its own visibility, so one hidden separately stays hidden when the
    // panel is shown. Edit children are told FALSE whatever their state.
    child->SetControlWndVisible(child->IsClass(L"edit") ? FALSE : child->IsControlVisible());
  }
}

void CTavPanel::SetControlDisable(BOOL disabled) {
  CControlBaseFont::SetControlDisable(disabled);
  // Overwrites each child's own setting: enabling the panel also enables children that were
  // disabled one by one.
  for (CControlBase* child : m_controls) child->SetControlDisable(disabled);
  if (m_plugin) m_plugin->SetDisable(disabled);
}

BOOL CTavPanel::SetControlFocus(BOOL focus) {
  // With a plug-in attached the base class is not told of the focus change.
  if (m_plugin) return m_plugin->SetFocus(focus);
  return CControlBaseFont::SetControlFocus(focus);
}

// ---------------------------------------------------------------------------------------------
// Input.

void CTavPanel::OnMousePointChange(CPoint& point) {
  if (m_plugin) {
    // The plug-in writes through a plain POINT, so the result is copied back into the caller's
    // point.
    POINT shifted = point;
    m_plugin->OnMousePointChange(&shifted);
    point = shifted;
    return;
  }
  if (m_scroll == 0 || !Overflows()) return;
  // Uses the same test and offsets as DrawSubControls, so a click finds the child drawn under it:
  // at offset 300, a click at 120 reaches content position 420.
  point = CPoint(Shifted(point.x, GetHorizontalOffset()), Shifted(point.y, GetVerticalOffset()));
}

BOOL CTavPanel::OnCheckMouseResponse(UINT flags, CPoint point) {
  // Without a plug-in the panel responds over its whole area.
  return m_plugin ? m_plugin->OnCheckMouseResponse(flags, point) : TRUE;
}

BOOL CTavPanel::OnControlMouseMove(UINT flags, CPoint point) {
  // FALSE tells the caller that the panel did nothing with the event; the other mouse handlers and
  // key-down answer the same way when no plug-in is attached.
  return m_plugin ? m_plugin->OnMouseMove(flags, point) : FALSE;
}

BOOL CTavPanel::OnControlLButtonDown(UINT flags, CPoint point) {
  return m_plugin ? m_plugin->OnLButtonDown(flags, point) : FALSE;
}

BOOL CTavPanel::OnControlLButtonUp(UINT flags, CPoint point) {
  return m_plugin ? m_plugin->OnLButtonUp(flags, point) : FALSE;
}

BOOL CTavPanel::OnControlLButtonDblClk(UINT flags, CPoint point) {
  return m_plugin ? m_plugin->OnLButtonDblClk(flags, point) : FALSE;
}

BOOL CTavPanel::OnControlKeyDown(UINT key, UINT repeat, UINT modifier) {
  return m_plugin ? m_plugin->OnKeyDown(key, repeat, modifier) : FALSE;
}

BOOL CTavPanel::OnControlKeyUp(UINT, UINT, UINT) {
  return FALSE;
}

BOOL CTavPanel::OnControlRButtonDown(UINT flags, CPoint point) {
  return m_plugin ? m_plugin->OnRButtonDown(flags, point) : FALSE;
}

BOOL CTavPanel::OnControlRButtonUp(UINT flags, CPoint point) {
  return m_plugin ? m_plugin->OnRButtonUp(flags, point) : FALSE;
}

BOOL CTavPanel::OnControlRButtonDblClk(UINT flags, CPoint point) {
  return m_plugin ? m_plugin->OnRButtonDblClk(flags, point) : FALSE;
}

BOOL CTavPanel::OnControlScroll(BOOL vertical, BOOL down, CPoint point) {
  // The plug-in hears of the scroll first, but its answer does not stop the panel from scrolling
  // its own children.
  if (m_plugin) m_plugin->OnScroll(vertical, down ? 1 : 0, point);
  // Content exactly as tall as the panel does not scroll either: moving the hidden bar would
  // only make the content jump once it grows.
  if (m_scroll == 0 || !OverflowsVertically()) return FALSE;
  // Whichever direction flag arrives, it is the vertical bar that moves, by one row. The method
  // answers TRUE even when the bar reports no movement, for instance at its end, and repaints only
  // when it does.
  if (m_scrollVertical->ScrollRow(down ? 1 : -1)) {
    UpdateControl(TRUE);
    m_scrollVertical->UpdateControl(TRUE);
  }
  return TRUE;
}

BOOL CTavPanel::OnControlTimer() {
  if (!m_plugin) return CControlBaseFont::OnControlTimer();
  // A plug-in has no way to ask for ticks when it starts to move, so its window keeps ticking
  // for it, whatever it answers.
  WakeAnimation();
  return m_plugin->OnTimer(0, L"");
}

LRESULT CTavPanel::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  return OnControlMessage(id, code, wParam, lParam);
}

// Offers the message to the first direct child with that id, then to the plug-in, then to the base
// class; whoever takes it gives the answer.
LRESULT CTavPanel::OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  for (CControlBase* child : m_controls) {
    if (child->GetID() == id) return child->OnControlMessage(id, code, wParam, lParam);
  }
  if (m_plugin) return m_plugin->OnMessage(id, code, wParam, lParam);
  return CControlBaseFont::OnControlMessage(id, code, wParam, lParam);
}
