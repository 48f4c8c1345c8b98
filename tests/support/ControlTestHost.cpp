/*
 * Loads controls from XML, collects what they report and draws them into a memory bitmap.
 * LoadControls wraps the snippet, creates and loads a control per known element, and keeps it in
 * m_controls. Repaint requests go both to m_updates, for tests to read, and to m_pending, which
 * Repaint consumes. Draw paints the whole surface and Repaint only the pending parts; both rely on
 * MakeSurface, which replaces the bitmap when the host's rectangle changes. PixelRgb reads the
 * bitmap's own bits, so it shows the latest drawing.
 */
#include "tests/support/ControlTestHost.h"

#include "controls/base/CControlBase.h"
#include "core/CXmlDocument.h"
#include "core/ImageHelpers.h"
#include "core/TavSystem.h"

ControlTestHost::ControlTestHost(CRect rect) {
  SetRect(rect);
}

ControlTestHost::~ControlTestHost() {
  // The DIB can only be deleted once it is no longer selected into the DC.
  if (m_oldBitmap) m_dc.SelectObject(m_oldBitmap);
}

LRESULT ControlTestHost::OnControlUpdate(CRect rect, BOOL update, CControlBase* control) {
  m_updates.push_back({rect, update, control});
  if (update && control) control->SetUpdate(FALSE);
  // Kept apart from m_updates, so ClearRecords does not lose a repaint still due.
  m_pending.push_back(rect);
  return 0;
}

LRESULT ControlTestHost::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  // Recorded before it is passed on, so notifications sent while it is handled come later in the
  // list.
  m_messages.push_back({id, code, wParam, lParam});
  for (const auto& control : m_controls) {
    if (control->GetID() == id) return control->OnControlMessage(id, code, wParam, lParam);
  }
  return 0;
}

BOOL ControlTestHost::LoadControls(LPCWSTR xml) {
  CXmlDocument document;
  // XML allows a single root element, so the list of elements gets one around it.
  std::wstring text = std::wstring(L"<host>") + xml + L"</host>";
  if (!document.LoadText(text.c_str())) return FALSE;
  for (CXmlNode node = document.GetChild(L"host").GetFirstChild(); node.IsValid();
       node = node.GetNextSibling()) {
    AddControl(CreateControl(node, nullptr, this));
  }
  return TRUE;
}

CControlBase* ControlTestHost::CreateControl(CXmlNode element, HWND hWnd, CTavObject* parent) {
  if (!element.IsValid() || !*element.GetName()) return nullptr;  // text and comment nodes
  CControlBase* control = TavSystem::CreateControlByName(element.GetName(), hWnd, parent);
  if (control) control->Load(element);
  return control;
}

void ControlTestHost::AddControl(CControlBase* control) {
  // Null is ignored, so LoadControls can pass on the result for text nodes and unknown elements.
  if (control) m_controls.emplace_back(control);
}

CControlBase* ControlTestHost::GetControl(size_t index) const {
  return index < m_controls.size() ? m_controls[index].get() : nullptr;
}

CControlBase* ControlTestHost::FindControl(LPCWSTR name) const {
  // All roots are tried before any is searched inside, so a later root wins over a nested control
  // of an earlier one.
  for (const auto& control : m_controls) {
    if (control->GetName() == name) return control.get();
  }
  for (const auto& control : m_controls) {
    if (CControlBase* found = control->FindControl(name)) return found;
  }
  return nullptr;
}

BOOL ControlTestHost::Draw(COLORREF background) {
  if (!MakeSurface()) return FALSE;
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(m_dc, &m_surfaceRect, brush);
  DeleteObject(brush);
  for (const auto& control : m_controls) control->Draw(m_dc, m_surfaceRect);
  GdiFlush();
  // Requests made before or during a full drawing are dropped, unlike in Repaint, which keeps
  // those made while it draws.
  m_pending.clear();
  m_drawn = true;
  return TRUE;
}

BOOL ControlTestHost::Repaint(COLORREF background) {
  // Parts can only be added to a finished drawing of the same rectangle; otherwise everything is
  // drawn.
  if (!m_drawn || !m_pixels || m_surfaceRect != m_rect) return Draw(background);
  // Taken first: drawing may ask for more, which the next repaint draws.
  std::vector<CRect> pending;
  pending.swap(m_pending);
  HBRUSH brush = CreateSolidBrush(background);
  for (const CRect& asked : pending) {
    CRect part;
    // A request wholly outside the surface, or an empty one, has nothing to draw.
    if (!part.IntersectRect(&asked, &m_surfaceRect)) continue;
    // Controls that meet the part draw whole, as in a window; the rest of the surface stays.
    const int saved = SaveDC(m_dc);
    IntersectClipRect(m_dc, part.left, part.top, part.right, part.bottom);
    FillRect(m_dc, &part, brush);
    for (const auto& control : m_controls) control->Draw(m_dc, part);
    // Removes this part's clip, which would otherwise narrow the next one, and undoes other DC
    // state the controls changed.
    RestoreDC(m_dc, saved);
  }
  DeleteObject(brush);
  GdiFlush();
  return TRUE;
}

DWORD ControlTestHost::PixelRgb(int x, int y) const {
  if (!m_pixels || !m_surfaceRect.PtInRect(CPoint(x, y))) return 0xFFFFFFFF;
  // Bottom-up rows of B, G, R, A bytes.
  int row = m_surfaceRect.bottom - 1 - y;
  // For a surface of 200 by 100 at 0,0, the pixel (3, 0) is in row 99, at index 99 * 200 + 3 =
  // 19803.
  return m_pixels[row * m_surfaceRect.Width() + (x - m_surfaceRect.left)] & 0x00FFFFFF;
}

void ControlTestHost::ClearRecords() {
  m_updates.clear();
  m_messages.clear();
  m_wakeRequests = 0;
}

BOOL ControlTestHost::MakeSurface() {
  if (m_pixels && m_surfaceRect == m_rect) return TRUE;
  if (!m_dc.GetSafeHdc() && !m_dc.CreateCompatibleDC(nullptr)) return FALSE;
  // A bitmap cannot be deleted while selected, so the DC gets its own back first. With m_pixels
  // null, a failure further on makes PixelRgb answer as outside.
  if (m_oldBitmap) m_dc.SelectObject(m_oldBitmap);
  m_oldBitmap = nullptr;
  m_pixels = nullptr;
  m_dib.DeleteObject();
  if (!m_dib.Attach(CreateDib32(m_rect))) return FALSE;
  DIBSECTION section = {};
  if (!GetObjectW(m_dib, sizeof(section), &section) || !section.dsBm.bmBits) return FALSE;
  m_oldBitmap = m_dc.SelectObject(&m_dib);
  m_surfaceRect = m_rect;
  m_pixels = static_cast<const DWORD*>(section.dsBm.bmBits);
  // Controls draw in the host's coordinates; the surface starts at the host's top-left.
  SetViewportOrgEx(m_dc, -m_rect.left, -m_rect.top, nullptr);
  return TRUE;
}
