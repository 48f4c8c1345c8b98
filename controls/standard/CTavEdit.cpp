/*
 * Draws a text box as part of its host window and lays a native edit control over it while the
 * user types. m_title holds the text: a native edit is filled from it when made, and what was
 * typed is read back when the edit is hidden, destroyed or asked for its text. Focus and mouse
 * presses lead to ShowEdit, while losing focus, hiding, moving or disabling takes the native edit
 * away. m_innerState and m_backState choose the frames of the pictures and of the background.
 * LayOut must follow a change of rectangle or picture, because painting and the native edit's
 * place both start from m_textRect.
 */
#include "controls/standard/CTavEdit.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>

#include "controls/base/IntRange.h"
#include "controls/standard/CColorEdit.h"
#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"

namespace {

const int kFrameBorder = 4;  // the nine-grid border of the background strip's frames
const int kSingleLineEditHeight = 24;
const BYTE kEditCharSet = 134;
// A font taller than this is no text box font: the native edit's font is held to it.
const int kMaxEditFontHeight = 1000;
const Gdiplus::ARGB kOpaqueBlack = Gdiplus::Color::MakeARGB(255, 0, 0, 0);

HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

// A COLORREF has no alpha, so transparency is lost here; MakeEditObject passes it on as a separate
// flag.
COLORREF ToColorRef(Gdiplus::ARGB argb) {
  const Gdiplus::Color color(argb);
  return RGB(color.GetR(), color.GetG(), color.GetB());
}

// CEdit::Create takes the parent as an object: the host window's own, else one that borrows the
// window for the call (a window of another program's panel has none of ours).
class BorrowedParent {
 public:
  explicit BorrowedParent(HWND hWnd) : m_parent(CWnd::FromHandlePermanent(hWnd)) {
    if (!m_parent && m_borrowed.Attach(hWnd)) m_parent = &m_borrowed;
  }
  // A CWnd destroys the window still attached to it when it goes. Detaching first keeps the
  // borrowed host window alive; with nothing attached it does nothing.
  ~BorrowedParent() { m_borrowed.Detach(); }
  BorrowedParent(const BorrowedParent&) = delete;
  BorrowedParent& operator=(const BorrowedParent&) = delete;
  CWnd* Get() const { return m_parent; }

 private:
  CWnd m_borrowed;
  CWnd* m_parent;  // not owned
};

// The native edit also dies with its parent window, which nobody announces to the control: it
// hands its text over while it still has it.
template <class Edit>
class TextKeepingEdit : public Edit {
 public:
  template <typename... Args>
  explicit TextKeepingEdit(std::function<void()> onDestroy, Args&&... args)
      : Edit(std::forward<Args>(args)...), m_onDestroy(std::move(onDestroy)) {}
  // Deleting the object destroys its window as well. By then DestroyEdit has read the text, or the
  // control itself is going, so the callback is dropped first.
  ~TextKeepingEdit() override { m_onDestroy = nullptr; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The callback runs before the base class handles the message, while the window can still
    // return its text.
    if (message == WM_DESTROY && m_onDestroy) m_onDestroy();
    return Edit::WindowProc(message, wParam, lParam);
  }

 private:
  std::function<void()> m_onDestroy;
};

}  // namespace

CTavEdit::CTavEdit(HWND hWnd, CTavObject* parent) : CControlBaseFont(hWnd, parent) {
  m_tabStop = TRUE;
}

// The text is not read back here: nobody can ask for it any more.
CTavEdit::~CTavEdit() {
  // Done in the body, before the members are destroyed, so the native edit is gone while
  // m_editFont, which it draws with, still exists.
  m_edit.reset();
}

HRESULT CTavEdit::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  struct Flag {
    LPCWSTR name;
    BOOL CTavEdit::*field;
  };
  // The table pairs each attribute name with the field it sets. Flags that become window styles
  // are read by GetEditStyle when a native edit is made; one that already exists keeps its style.
  static const Flag kFlags[] = {
      {L"password", &CTavEdit::m_password},       {L"multiline", &CTavEdit::m_multiline},
      {L"wantreturn", &CTavEdit::m_wantReturn},   {L"autohscroll", &CTavEdit::m_autoHScroll},
      {L"autovscroll", &CTavEdit::m_autoVScroll}, {L"hscroll", &CTavEdit::m_hScroll},
      {L"vscroll", &CTavEdit::m_vScroll},         {L"number", &CTavEdit::m_number},
      {L"readonly", &CTavEdit::m_readOnly}};
  for (const Flag& flag : kFlags) {
    if (name != flag.name) continue;
    this->*flag.field = IsFlagValue(value);
    return 0;
  }
  if (name == L"maxchar") {
    m_maxChar = StrToIntW(value);
    // CreateEdit sets a limit only for values above 0, so 0 and -1 mean no limit without a log
    // entry, while -5 means the same and is logged.
    if (m_maxChar < -1) {
      TavSystem::LogEvent(4, L"Edit %s: maxchar=\"%s\" is negative, no limit is set", m_name,
                          value);
    }
    return 0;
  }
  if (name == L"left-image") return OnAttributeLeftImage(value, loading);
  if (name == L"small-image") return OnAttributeSmallImage(value, loading);
  if (name == L"crtext") {
    m_textColor = ParseColorValue(value);
    return 0;
  }
  if (name == L"crback") return OnAttributeBackColor(value);
  if (name == L"crtip") {
    m_tipColor = ParseColorValue(value);
    return 0;
  }
  return E_FAIL;
}

HRESULT CTavEdit::OnAttributeBackColor(const CString& value) {
  if (value.IsEmpty()) return E_FAIL;
  m_backColor = ParseColor(value, Gdiplus::Color::MakeARGB(0, 0, 0, 0));
  // Tells a box that was given a background colour from one that was not, even when the colour
  // given is fully transparent. DrawControl and MakeEditObject depend on it.
  m_backColorSet = TRUE;
  return 0;
}

HRESULT CTavEdit::OnAttributeLeftImage(const CString& value, BOOL loading) {
  return LoadPicture(m_left, value, loading, L"left-image");
}

HRESULT CTavEdit::OnAttributeSmallImage(const CString& value, BOOL loading) {
  return LoadPicture(m_small, value, loading, L"small-image");
}

// The picture has to be m_left or m_small itself, since its address decides which setters are
// used. An empty value or an unresolved reference fails before a setter runs and leaves the old
// picture; a picture that reaches TakePicture and cannot be used clears it.
HRESULT CTavEdit::LoadPicture(Picture& picture, const CString& value, BOOL loading,
                              LPCWSTR attribute) {
  const CString reference =
      value.IsEmpty() ? CString() : TavSystem::Instance()->ResolveSkinReference(value);
  const bool small = &picture == &m_small;
  const BOOL loaded =
      !reference.IsEmpty() && TavSystem::LoadByReferenceKind(
                                  reference,
                                  [this, small](const CString& file) {
                                    return small ? SetSmallImageFile(file) : SetLeftImageFile(file);
                                  },
                                  [this, small](UINT id, LPCWSTR type) {
                                    return small ? SetSmallImageResource(id, type)
                                                 : SetLeftImageResource(id, type);
                                  });
  if (!loaded) {
    TavSystem::LogEvent(4, L"Edit %s: %s \"%s\" could not be loaded", m_name, attribute, value);
    return E_FAIL;
  }
  return LoadingResult(loading);
}

BOOL CTavEdit::SetLeftImageFile(const CString& name) {
  return TakePicture(m_left,
                     TavSystem::Instance()->LoadSharedImageFile(name, m_embeddedColorManagement));
}

BOOL CTavEdit::SetLeftImageResource(UINT resourceId, LPCWSTR type) {
  // Starts as null, so a load that makes no image gives TakePicture an empty pointer, which it
  // treats as no picture. The shared pointer takes over ownership of an image that was made.
  Gdiplus::Image* image = nullptr;
  LoadImageFromResource(resourceId, type, m_embeddedColorManagement, image);
  return TakePicture(m_left, std::shared_ptr<Gdiplus::Image>(image));
}

BOOL CTavEdit::SetSmallImageFile(const CString& name) {
  return TakePicture(m_small,
                     TavSystem::Instance()->LoadSharedImageFile(name, m_embeddedColorManagement));
}

BOOL CTavEdit::SetSmallImageResource(UINT resourceId, LPCWSTR type) {
  Gdiplus::Image* image = nullptr;
  LoadImageFromResource(resourceId, type, m_embeddedColorManagement, image);
  return TakePicture(m_small, std::shared_ptr<Gdiplus::Image>(image));
}

// Works out the frames from the proportions by whole division. 40 by 20 gives 2, so it holds two
// square frames of 20. 60 by 20 gives 3, so it is cut into four frames 15 wide, and 80 by 20 into
// four of 20. Only the second kind sets fourFrames, which makes a small image a button.
BOOL CTavEdit::SplitImage(int width, int height, CSize& frameSize, int& frameCount,
                          BOOL& fourFrames) {
  frameSize = CSize(0, 0);
  frameCount = 0;
  fourFrames = FALSE;
  if (width <= 0 || height <= 0) return FALSE;
  if (width / height < 3) {
    frameSize = CSize(height, height);
    frameCount = width / height;
    return TRUE;
  }
  frameSize = CSize(width / 4, height);
  frameCount = 4;
  fourFrames = TRUE;
  return TRUE;
}

BOOL CTavEdit::TakePicture(Picture& picture, std::shared_ptr<Gdiplus::Image> image) {
  const bool small = &picture == &m_small;
  // The old picture goes first, so a failure leaves a frame size of 0 and LayOut gives its room
  // back to the text.
  picture = Picture();
  if (small) m_smallIsButton = FALSE;
  BOOL fourFrames = FALSE;
  // A picture that did not decode has no pixels to cut frames from.
  const BOOL usable =
      image && SplitImage(static_cast<int>((std::min)(image->GetWidth(), UINT(INT_MAX))),
                          static_cast<int>((std::min)(image->GetHeight(), UINT(INT_MAX))),
                          picture.frameSize, picture.frameCount, fourFrames);
  if (usable) {
    picture.image = std::move(image);
    if (small) m_smallIsButton = fourFrames;
  }
  // Needed after a failure too, because the frame sizes have changed either way.
  LayOut();
  UpdateControl(TRUE);
  return usable;
}

// Leaves the text what the pictures do not take. In a box from (0, 0) to (200, 30) with a left
// frame 16 wide and a small one 20 wide, the text runs from x 22 to 177 and from y 4 to 26. The
// sums are made in long long and then clamped, so extreme coordinates cannot overflow an int.
void CTavEdit::LayOut() {
  const long long left = static_cast<long long>(m_rect.left) + m_left.frameSize.cx + 6;
  const long long right = static_cast<long long>(m_rect.right) - m_small.frameSize.cx - 3;
  m_textRect = CRect(ClampToInt(left), ClampToInt(m_rect.top + 4LL), ClampToInt(right),
                     ClampToInt(m_rect.bottom - 4LL));
  // Pictures wider than the control leave no room for text rather than a turned rectangle.
  if (m_textRect.right < m_textRect.left) m_textRect.right = m_textRect.left;
  if (m_textRect.bottom < m_textRect.top) m_textRect.bottom = m_textRect.top;
}

// Centred in height, 2 pixels in from the right edge. Without a picture the rectangle is empty and
// contains no point, so the hit tests need no check of their own.
CRect CTavEdit::GetSmallImageRect() const {
  const CSize size = m_small.frameSize;
  const int x = m_rect.right - size.cx - 2;
  const int y = m_rect.top + (m_rect.Height() - size.cy) / 2;
  return CRect(x, y, x + size.cx, y + size.cy);
}

CRect CTavEdit::GetLeftImageRect() const {
  const CSize size = m_left.frameSize;
  const int x = m_rect.left + 2;
  const int y = m_rect.top + (m_rect.Height() - size.cy) / 2;
  return CRect(x, y, x + size.cx, y + size.cy);
}

void CTavEdit::DrawControl(CDC& dc, CRect) {
  if (m_rect.IsRectEmpty()) return;
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  DrawBackground(graphics);
  // The fill stays 2 pixels inside the box, so the rim of the background frame remains visible. A
  // box of 4 pixels or less either way has no inside to fill.
  if (m_backColorSet && m_rect.Width() > 4 && m_rect.Height() > 4) {
    const Gdiplus::SolidBrush brush{Gdiplus::Color(m_backColor)};
    graphics.FillRectangle(&brush, m_rect.left + 2, m_rect.top + 2, m_rect.Width() - 4,
                           m_rect.Height() - 4);
  }
  DrawPicture(graphics, m_left, GetLeftImageRect());
  DrawPicture(graphics, m_small, GetSmallImageRect());
  PaintText(graphics);
}

// m_backState is the number of the frame in a horizontal strip. With frames 30 wide, state 2 takes
// the columns from 60 up to 90 and needs a strip at least 90 wide.
void CTavEdit::DrawBackground(Gdiplus::Graphics& graphics) const {
  if (!m_image) return;
  const int frameWidth = m_frameSize.cx;
  const int frameHeight = m_frameSize.cy;
  if (frameWidth <= 0 || frameHeight <= 0) return;
  // A strip with fewer frames than the states draws nothing for the missing ones.
  const long long right = static_cast<long long>(m_backState + 1) * frameWidth;
  if (right > static_cast<long long>(m_image->GetWidth())) return;
  DrawImageFrame(&graphics, m_image.get(), m_rect, m_backState * frameWidth, 0, frameWidth,
                 frameHeight, kFrameBorder);
}

void CTavEdit::DrawPicture(Gdiplus::Graphics& graphics, const Picture& picture, CRect place) const {
  if (!picture.image || place.IsRectEmpty()) return;
  // A picture without a frame for the current state shows its first one, so a single-frame icon
  // looks the same in all states.
  const int frame = picture.frameCount > m_innerState ? m_innerState : 0;
  const int width = picture.frameSize.cx;
  const int height = picture.frameSize.cy;
  graphics.DrawImage(picture.image.get(), Gdiplus::Rect(place.left, place.top, width, height),
                     frame * width, 0, width, height, Gdiplus::UnitPixel);
}

void CTavEdit::PaintText(Gdiplus::Graphics& graphics) const {
  const bool showTitle = !m_title.IsEmpty();
  // An empty box shows the tooltip as a hint, in m_tipColor. The hint is not masked in a password
  // box, since it is not what the user typed.
  CString text = showTitle ? m_title : m_tooltip;
  if (text.IsEmpty() || m_textRect.IsRectEmpty()) return;
  if (showTitle && m_password) {
    CString masked;
    LPWSTR stars = masked.GetBuffer(text.GetLength() + 1);
    std::fill(stars, stars + text.GetLength(), L'*');
    // The length is given because the fill writes no terminator, and without it ReleaseBuffer
    // would search for one.
    masked.ReleaseBuffer(text.GetLength());
    text = masked;
  }
  const std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  if (IsMultiline()) {
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
  } else {
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  }
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  const Gdiplus::SolidBrush brush{Gdiplus::Color(showTitle ? m_textColor : m_tipColor)};
  const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(m_textRect.left),
                           static_cast<Gdiplus::REAL>(m_textRect.top + 2),
                           static_cast<Gdiplus::REAL>(m_textRect.Width()),
                           static_cast<Gdiplus::REAL>(m_textRect.Height() - 2));
  graphics.DrawString(text, text.GetLength(), font.get(), box, &format, &brush);
}

// Answers whether the hover state is out of date for this point and changes nothing itself. A
// pressed button is never out of date.
BOOL CTavEdit::CheckButtonHover(CPoint point) {
  if (m_innerState == kActive) return FALSE;
  const bool overSmall = GetSmallImageRect().PtInRect(point) == TRUE;
  return overSmall ? m_innerState == kNormal : m_innerState != kNormal;
}

void CTavEdit::SetControlRect(CRect rect) {
  const bool moved = !m_rect.EqualRect(&rect);
  // Has to be asked before DestroyEdit, after which there is no native edit to ask.
  const bool wasShowing = moved && IsEditShowing();
  // A native edit gets its place when it is made, so a move discards it and ShowEdit builds a new
  // one. The typed text survives because DestroyEdit reads it back. An unchanged rectangle keeps
  // the edit, and with it the caret.
  if (moved) DestroyEdit();
  CControlBaseFont::SetControlRect(rect);
  LayOut();
  if (wasShowing) ShowEdit();
}

void CTavEdit::SetControlVisible(BOOL visible) {
  CControlBaseFont::SetControlVisible(visible);
  if (!visible) HideEdit();
}

void CTavEdit::SetControlWndVisible(BOOL visible) {
  if (!visible) {
    HideEdit();
    return;
  }
  // A page shown again brings back the native edit of the edit that has the focus, and no
  // other: the native edit takes the keyboard focus when it shows.
  if (IsFocusControl()) ShowEdit();
}

void CTavEdit::SetControlDisable(BOOL disabled) {
  // The negations compare the two as truth values, so different nonzero values count as equal.
  if (!disabled == !m_disabled) return;
  CControlBaseFont::SetControlDisable(disabled);
  if (disabled) {
    ChangeStates(kDisabled, kDisabled);
    DestroyEdit();
  } else {
    // m_active is not touched by disabling, so the control returns to its active face unless
    // something cleared the flag meanwhile, such as a focus change.
    const int state = m_active ? kActive : kNormal;
    ChangeStates(state, state);
  }
  InvalidateRect(&m_rect, TRUE);
}

BOOL CTavEdit::SetControlFocus(BOOL focus) {
  CControlBaseFont::SetControlFocus(focus);
  // A control found detached after the base call stops here, before it could raise a native edit.
  if (IsDetached()) return FALSE;
  m_active = focus && !m_disabled;
  // A disabled edit keeps its disabled face whatever the focus does.
  if (m_disabled) return FALSE;
  const int state = focus ? kActive : kNormal;
  const BOOL changed = ChangeStates(state, state);
  if (focus) {
    ShowEdit();
  } else {
    HideEdit();
  }
  if (changed) InvalidateRect(&m_rect, TRUE);
  return changed;
}

// Stores both states and reports whether either differs. It does not repaint, so callers use the
// result to redraw only on a real change.
BOOL CTavEdit::ChangeStates(int inner, int back) {
  const BOOL changed = inner != m_innerState || back != m_backState;
  m_innerState = inner;
  m_backState = back;
  return changed;
}

BOOL CTavEdit::IsOverSmallButton(CPoint point) const {
  return m_smallIsButton && GetSmallImageRect().PtInRect(point);
}

BOOL CTavEdit::OnControlMouseMove(UINT, CPoint point) {
  if (m_disabled) return FALSE;
  BOOL changed = FALSE;
  if (m_rect.PtInRect(point)) {
    // The active state outlasts mouse movement: inside the box only the background turns to hover,
    // and outside it both states stay as they are.
    const int inner = m_innerState == kActive
                          ? kActive
                          : (GetSmallImageRect().PtInRect(point) ? kHover : kNormal);
    changed = ChangeStates(inner, kHover);
  } else if (m_innerState != kActive) {
    changed = ChangeStates(kNormal, kNormal);
  }
  if (changed) UpdateControl(FALSE);
  return changed;
}

BOOL CTavEdit::OnControlLButtonDown(UINT, CPoint point) {
  if (m_disabled) return FALSE;
  if (!m_rect.PtInRect(point)) {
    const BOOL changed = ChangeStates(kNormal, kNormal);
    if (changed) UpdateControl(FALSE);
    return changed;
  }
  const int innerBefore = m_innerState;
  const int backBefore = m_backState;
  if (IsOverSmallButton(point)) {
    // Each press on the button toggles it, so a second press releases it unless ReleaseInnerButton
    // did so in between.
    m_active = !m_active;
    m_innerState = m_active ? kActive : kHover;
    if (m_innerState != innerBefore) UpdateControl(FALSE);
    // Sent after the state is set and painted, because the receiver may act on the control at
    // once, as a combo box does by opening its list.
    SendMessage(NOTIFY_INNER_BUTTON, kSmallImagePart, kPressDown);
    // The receiver may have detached the control, so that is checked before its native edit is
    // touched.
    if (!IsDetached()) HideEdit();
  } else {
    if (m_active) {
      m_active = FALSE;
      m_innerState = kHover;
    }
    if (m_innerState != innerBefore) UpdateControl(FALSE);
    ShowEdit();
    SendMessage(NOTIFY_INNER_BUTTON, kTextPart, kPressDown);
  }
  // Compared with the states at entry, so a change made while the message was handled counts as
  // well.
  return m_innerState != innerBefore || m_backState != backBefore;
}

BOOL CTavEdit::OnControlLButtonUp(UINT, CPoint point) {
  if (m_disabled) return FALSE;
  if (!m_rect.PtInRect(point)) {
    // Releasing the mouse outside the box leaves an active button pressed.
    const BOOL changed = !m_active && ChangeStates(kNormal, kNormal);
    if (changed) UpdateControl(FALSE);
    return changed;
  }
  const bool small = IsOverSmallButton(point) == TRUE;
  const int inner = m_active ? kActive : (small ? kHover : kNormal);
  const BOOL changed = ChangeStates(inner, kHover);
  if (changed) UpdateControl(FALSE);
  SendMessage(NOTIFY_INNER_BUTTON, small ? kSmallImagePart : kTextPart, kPressUp);
  return changed;
}

// Puts the button back without a press, for instance once a combo box's list is gone; otherwise
// the next press would toggle it off instead of on. It does not repaint, and the result tells the
// caller whether to.
BOOL CTavEdit::ReleaseInnerButton() {
  const BOOL wasActive = m_active;
  m_active = FALSE;
  // ChangeStates stands first so that it runs even when the button was active.
  return ChangeStates(kNormal, kNormal) || wasActive;
}

BOOL CTavEdit::OnControlKeyDown(UINT key, UINT, UINT modifier) {
  // Every control is offered every key: only the edit whose native edit is up types it.
  if (key != VK_RETURN || !IsEditShowing()) return FALSE;
  m_edit->SendMessage(WM_CHAR, VK_RETURN, modifier);
  // Return counts as handled only if the box wants it; otherwise the caller learns that the key
  // was not used up here.
  return m_wantReturn;
}

void CTavEdit::SetTitle(const CString& title) {
  CControlBaseFont::SetTitle(title);
  if (!HasEditWindow()) return;
  m_edit->SetWindowText(m_title);
  // From the text's length to -1 selects nothing and puts the caret at the end.
  m_edit->SetSel(m_title.GetLength(), -1);
}

CString CTavEdit::GetEditText() {
  ReadBackText();
  return m_title;
}

BOOL CTavEdit::HasEditWindow() const {
  return m_edit && m_edit->IsWindow();
}

BOOL CTavEdit::IsEditShowing() const {
  return HasEditWindow() && m_edit->IsWindowVisible();
}

void CTavEdit::ReadBackText() {
  // Writes to m_title directly: going through SetTitle would put the text back into the native
  // edit and move the caret. A hidden native edit is read too.
  if (HasEditWindow()) m_edit->GetWindowText(m_title);
}

void CTavEdit::ShowEdit() {
  if (m_readOnly || m_disabled || !IsControlVisible()) return;
  if (HasEditWindow()) {
    // A hidden native edit is used again. A new one needs no such call, since GetEditStyle
    // includes WS_VISIBLE.
    m_edit->ShowWindow(SW_SHOWNORMAL);
  } else {
    TestMainThread();
    if (!CreateEdit()) return;
  }
  // Set on each showing, because the scroll bars are not part of GetEditStyle.
  m_edit->ShowScrollBar(SB_VERT, m_vScroll);
  m_edit->ShowScrollBar(SB_HORZ, m_hScroll);
  m_edit->EnableWindow(TRUE);
  m_edit->SetReadOnly(FALSE);
  m_edit->SetFocus();
  // The edit selects all of its text when it gains the focus; typing goes on after it instead.
  m_edit->SetSel(m_edit->GetWindowTextLength(), -1);
}

void CTavEdit::HideEdit() {
  if (!m_edit) return;
  TestMainThread();
  if (!m_edit->IsWindow()) return;
  // The painted text comes from m_title, so it must hold what was typed before the box is seen
  // without its native edit. The window is kept for the next ShowEdit.
  ReadBackText();
  m_edit->ShowWindow(SW_HIDE);
}

void CTavEdit::DestroyEdit() {
  if (!m_edit) return;
  TestMainThread();
  ReadBackText();
  // The text has to be read before this line, which destroys the window along with the object.
  m_edit.reset();
}

std::unique_ptr<CEdit> CTavEdit::MakeEditObject() {
  auto keepText = [this]() { ReadBackText(); };
  // A plain CEdit is enough for black text with no background colour set; other colours need
  // CColorEdit.
  if (!m_backColorSet && m_textColor == kOpaqueBlack) {
    return std::make_unique<TextKeepingEdit<CEdit>>(keepText);
  }
  const BOOL transparent = Gdiplus::Color(m_backColor).GetA() == 0;
  return std::make_unique<TextKeepingEdit<CColorEdit>>(keepText, ToColorRef(m_backColor),
                                                       ToColorRef(m_textColor), transparent);
}

DWORD CTavEdit::GetEditStyle() const {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  if (IsMultiline()) style |= ES_MULTILINE;
  if (m_wantReturn) style |= ES_WANTRETURN;
  if (m_autoHScroll) style |= ES_AUTOHSCROLL;
  if (m_autoVScroll) style |= ES_AUTOVSCROLL;
  if (m_number) style |= ES_NUMBER;
  if (m_password) style |= ES_PASSWORD;
  return style;
}

// Starts from the text rectangle and centres a single line by the box's height. With the box's top
// at 0 and a height of 40, the text starts at 4 and moves down by (40 - 24) / 2 = 8 to 12, or to
// 11 for a font size above 12.
CRect CTavEdit::GetEditPlacement() const {
  CRect place = m_textRect;
  if (IsMultiline()) {
    place.top += 2;
  } else {
    place.top += (m_rect.Height() - kSingleLineEditHeight) / 2;
    if (m_fontSize > 12) place.top -= 1;
  }
  if (place.top > place.bottom) place.top = place.bottom;
  // A scrolled panel shows the control away from its own place; the native edit goes where the
  // control is shown.
  if (auto* parent = dynamic_cast<CControlBase*>(m_parent)) {
    const CPoint original = place.TopLeft();
    CPoint converted = original;
    // The call turns a point as shown into the control's own coordinates, so the difference is
    // applied the other way round. If y 50 becomes 80, the native edit moves up by 30.
    parent->OnMousePointChange(converted);
    place.OffsetRect(original.x - converted.x, original.y - converted.y);
  }
  return place;
}

// One and a half times the font size, less 2 above size 12: 12 gives 18, and 14 gives 21 - 2 = 19.
// The size is widened before multiplying, so a huge one does not overflow.
long long CTavEdit::WantedEditFontHeight() const {
  long long height = static_cast<long long>(m_fontSize) * 18 / 12;
  if (m_fontSize > 12) height -= 2;
  return height;
}

// Holds the height to the limit in both directions: size 700 wants 1048 and gets 1000.
// CreateEditFont compares the two to decide whether to log.
int CTavEdit::GetEditFontHeight() const {
  const long long limit = kMaxEditFontHeight;
  return static_cast<int>((std::max)(-limit, (std::min)(WantedEditFontHeight(), limit)));
}

void CTavEdit::CreateEditFont() {
  // The font is kept from one native edit to the next, so it is built only when there is none yet.
  if (m_editFont.GetSafeHandle()) return;
  const int height = GetEditFontHeight();
  if (height != WantedEditFontHeight()) {
    TavSystem::LogEvent(4, L"Edit %s: font size %d is too large, the typing font is %d high",
                        m_name, m_fontSize, height);
  }
  const int weight = (m_fontStyle & Gdiplus::FontStyleBold) ? FW_BOLD : FW_NORMAL;
  m_editFont.CreateFont(height, 0, 0, 0, weight, (m_fontStyle & Gdiplus::FontStyleItalic) != 0,
                        (m_fontStyle & Gdiplus::FontStyleUnderline) != 0,
                        (m_fontStyle & Gdiplus::FontStyleStrikeout) != 0, kEditCharSet,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                        m_fontFace);
}

BOOL CTavEdit::CreateEdit() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
  // Held locally until it is fully set up. A failure then deletes it and leaves m_edit empty, and
  // the text callback has no half-made edit to read m_title from.
  std::unique_ptr<CEdit> edit = MakeEditObject();
  {
    // The inner block lets go of a borrowed parent as soon as Create has returned.
    BorrowedParent parent(m_hWnd);
    if (!parent.Get() || !edit->Create(GetEditStyle(), GetEditPlacement(), parent.Get(), m_id)) {
      TavSystem::LogEvent(4, L"Edit %s: the native edit could not be made", m_name);
      return FALSE;
    }
  }
  CreateEditFont();
  edit->SetFont(&m_editFont, TRUE);
  edit->SetWindowText(m_title);
  // The same character PaintText uses, so the text looks alike with and without the native edit.
  if (m_password) edit->SetPasswordChar(L'*');
  // The limit applies to typing, not to text set by the program, so a longer title stays whole.
  if (m_maxChar > 0) edit->LimitText(m_maxChar);
  edit->SetSel(m_title.GetLength(), -1);
  m_edit = std::move(edit);
  return TRUE;
}
