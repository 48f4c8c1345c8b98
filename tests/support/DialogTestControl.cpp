/*
 * A control for tests that fills itself with one colour and keeps a trace of what is done to it.
 * Mouse events become short texts in m_events, while drops, timer ticks and drawings have their
 * own records. Focus and destruction go to journals shared by all instances, so they can be read
 * after a control is gone; ClearJournals empties them between tests. Child elements become child
 * controls through ControlTestHost, and their notifications are handed back to them by id.
 */
#include "tests/support/DialogTestControl.h"

#include <cwchar>

#include "core/ValueFormats.h"
#include "tests/support/ControlTestHost.h"

DialogTestControl::DialogTestControl(HWND hWnd, CTavObject* parent) : CControlBase(hWnd, parent) {}

DialogTestControl::~DialogTestControl() {
  DestroyJournal().push_back(m_name.GetString());
}

ControlFactory* DialogTestControl::NewFactory() {
  return new ControlFactory{&DialogTestControl::ElementName, &DialogTestControl::Create, nullptr};
}

CControlBase* DialogTestControl::Create(LPCWSTR elementName, HWND hWnd, CTavObject* parent) {
  if (!elementName || std::wcscmp(elementName, ElementName()) != 0) return nullptr;
  return new DialogTestControl(hWnd, parent);  // owned by the caller
}

HRESULT DialogTestControl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  // The base class goes first; only names it rejects with a negative result are tried here.
  HRESULT result = CControlBase::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"animate") {
    // _wtoi gives 0 for text that is no number, which means no further ticks.
    m_animateTicks = value == L"forever" ? kForever : _wtoi(value);
    return loading ? 1 : 0;
  }
  if (name != L"color") return E_FAIL;
  Gdiplus::ARGB argb = ParseColorValue(value);
  // ARGB has red above blue and COLORREF the reverse: 0xFF112233 becomes RGB(0x11, 0x22, 0x33),
  // stored as 0x00332211.
  m_color = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  return loading ? 1 : 0;
}

BOOL DialogTestControl::Load(CXmlNode element) {
  CControlBase::Load(element);
  for (CXmlNode child = element.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
    AddControl(ControlTestHost::CreateControl(child, GetHWND(), this));
  }
  return TRUE;
}

LRESULT DialogTestControl::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  for (CControlBase* control : m_controls) {
    if (control->GetID() == id) return control->OnControlMessage(id, code, wParam, lParam);
  }
  return 0;
}

void DialogTestControl::DrawControl(CDC& dc, CRect) {
  // Counts every drawing, while m_cacheBuilds counts runs of the fill callback, so a test can tell
  // a repaint from a rebuilt cache.
  ++m_draws;
  DrawThroughCache(dc, [this](CDC& cache, int width, int height) {
    HBRUSH brush = CreateSolidBrush(m_color);
    RECT fill = {0, 0, width, height};
    FillRect(cache, &fill, brush);
    DeleteObject(brush);
    ++m_cacheBuilds;
  });
}

BOOL DialogTestControl::OnControlDropFile(CPoint, const CString& file) {
  // Recorded whether or not it is accepted; the answer is TRUE just for names ending in .txt, in
  // either case.
  m_drops.push_back(file.GetString());
  return file.Right(4).CompareNoCase(L".txt") == 0;
}

BOOL DialogTestControl::SetControlFocus(BOOL focus) {
  // Only gaining the focus is noted, so the journal gives the order in which controls got it.
  if (focus) FocusJournal().push_back(m_name.GetString());
  return CControlBase::SetControlFocus(focus);
}

BOOL DialogTestControl::OnControlMouseMove(UINT, CPoint point) {
  Record("move", point);
  // Inside: this control takes the mouse, so a parent of this type makes it its hot child.
  return m_rect.PtInRect(point);
}

BOOL DialogTestControl::OnControlLButtonDown(UINT, CPoint point) {
  Record("ldown", point);
  return TRUE;
}

BOOL DialogTestControl::OnControlLButtonUp(UINT flags, CPoint point) {
  Record("lup", point);
  // A release outside the control is recorded but sends no notification, as with a button the user
  // drags away from.
  if (m_rect.PtInRect(point)) SendMessage(NOTIFY_BUTTON_UP, flags, MAKELPARAM(point.x, point.y));
  return TRUE;
}

BOOL DialogTestControl::OnControlTimer() {
  m_tickThreads.push_back(GetCurrentThreadId());
  m_tickTimes.push_back(GetTickCount());
  // With m_animateTicks at 2, two calls return TRUE and count down to 0, and the third returns
  // FALSE. kForever is never counted down.
  if (m_animateTicks == 0) return FALSE;
  if (m_animateTicks != kForever) --m_animateTicks;
  return TRUE;
}

void DialogTestControl::Animate(int ticks) {
  // Set before waking, so the first tick already finds the new count.
  m_animateTicks = ticks;
  WakeAnimation();
}

void DialogTestControl::SetColor(COLORREF color) {
  m_color = color;
  UpdateControl(TRUE);
}

bool DialogTestControl::Saw(const std::string& event) const {
  for (const std::string& seen : m_events) {
    if (seen == event) return true;
  }
  return false;
}

bool DialogTestControl::SawAny(const std::string& prefix) const {
  for (const std::string& seen : m_events) {
    // Compares just the first characters, so "move" matches "move 12,7"; an event shorter than the
    // prefix does not match.
    if (seen.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// Never destroyed: a control that outlives the test (one the system releases at exit) still
// writes into a live journal.
std::vector<std::wstring>& DialogTestControl::FocusJournal() {
  static auto* journal = new std::vector<std::wstring>;
  return *journal;
}

std::vector<std::wstring>& DialogTestControl::DestroyJournal() {
  static auto* journal = new std::vector<std::wstring>;
  return *journal;
}

void DialogTestControl::ClearJournals() {
  FocusJournal().clear();
  DestroyJournal().clear();
}

void DialogTestControl::Record(const char* what, CPoint point) {
  // Gives texts such as "ldown 12,7", the exact form Saw expects.
  m_events.push_back(std::string(what) + " " + std::to_string(point.x) + "," +
                     std::to_string(point.y));
}
