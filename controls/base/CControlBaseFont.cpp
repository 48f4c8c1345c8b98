/*
 * Turns skin attributes and setter calls into a title, font, alignment and image strip, and
 * supplies the GDI+ objects that draw them. SetAttribute lets the base class answer first and
 * deals only with names it refused. Files and resources both end in TakeImage, which works out the
 * frame size from the frame count of that moment, so the count must be set before the picture.
 * Drawing borrows the font from the system's cache through TitleFont, while CreateTitleFont hands
 * out a copy.
 */
#include "controls/base/CControlBaseFont.h"

#include <climits>

#include "controls/base/FrameStrip.h"
#include "core/ImageHelpers.h"
#include "core/NamedValue.h"
#include "core/TavSystem.h"

namespace {
// Both answers are successes to a caller that tests for result >= 0; failures are reported as
// E_FAIL instead.
HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

// Kept apart from the vertical words, so "top" given to align is not found and fails instead of
// landing in m_hAlign.
const NamedValue<UINT> kHorizontal[] = {{L"left", CControlBaseFont::kAlignLeft},
                                        {L"center", CControlBaseFont::kAlignCenter},
                                        {L"right", CControlBaseFont::kAlignRight}};
const NamedValue<UINT> kVertical[] = {{L"top", CControlBaseFont::kAlignTop},
                                      {L"middle", CControlBaseFont::kAlignMiddle},
                                      {L"bottom", CControlBaseFont::kAlignBottom}};

// Whatever is neither centre nor end counts as near, which covers left and top (both 0) as well as
// an unknown value. With centre 0x4000 and end 0x8000, a value of 0x8000 gives Far.
Gdiplus::StringAlignment AlignmentOf(UINT value, UINT centre, UINT end) {
  if (value == centre) return Gdiplus::StringAlignmentCenter;
  return value == end ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentNear;
}

}  // namespace

CControlBaseFont::CControlBaseFont(HWND hWnd, CTavObject* parent)
    : CControlBase(hWnd, parent), m_fontFace(TavSystem::GetDefaultFont(L"")) {}

// The title is cut here directly, without the log line that StoreTitle writes for a long one.
CControlBaseFont::CControlBaseFont(HWND hWnd, CTavObject* parent, UINT id, CRect rect,
                                   const CString& title, BOOL visible, BOOL disabled, BOOL responds,
                                   const CString& fontFace, int fontSize, int fontStyle)
    : CControlBase(hWnd, parent, id, rect, visible, disabled, responds),
      m_title(title.Left(kMaxTitleLength)),
      m_fontFace(TavSystem::GetDefaultFont(fontFace)),
      m_fontSize(fontSize),
      m_fontStyle(fontStyle) {}

CControlBaseFont::~CControlBaseFont() = default;

HRESULT CControlBaseFont::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBase::SetAttribute(name, value, loading);
  // A name the base class accepted never reaches the branches below.
  if (result >= 0) return result;
  if (name == L"title" || name == L"fontname") {
    CString text = value;
    // Keys are replaced in a copy before the title is stored, so the length limit applies to the
    // final text and not to the keys.
    ReplaceStringKeys(text);
    if (name == L"title") {
      StoreTitle(text);
    } else {
      // Stored as given, without the GetDefaultFont step of SetFont; a face that is not installed
      // is dealt with when TitleFont looks it up.
      m_fontFace = text;
    }
    return 1;
  }
  if (name == L"fontwidth") {
    m_fontSize = _wtoi(value);
    return 1;
  }
  if (name == L"img-count") {
    // Affects only pictures taken afterwards: m_frameSize is not worked out again here, so
    // img-count has to be applied before image or skin.
    SetBitmapCount(static_cast<UINT>(_wtoi(value)));
    return 1;
  }
  if (name == L"align") return FindNamedValue(kHorizontal, value, m_hAlign) ? 0 : E_FAIL;
  if (name == L"valign") return FindNamedValue(kVertical, value, m_vAlign) ? 0 : E_FAIL;
  if (name == L"font") {
    TavFontInfo font;
    // Face, size and style change together or not at all: a failed lookup returns before any of
    // them is touched.
    if (value.IsEmpty() || !TavSystem::Instance()->GetFont(value, font)) {
      TavSystem::LogEvent(4, L"Control %s: font \"%s\" is not in the package", m_name, value);
      return E_FAIL;
    }
    m_fontFace = font.face;
    m_fontSize = font.size;
    m_fontStyle = font.style;
    return LoadingResult(loading);
  }
  if (name == L"image") return OnAttributeImage(value, loading);
  if (name == L"skin") {
    CString file = TavSystem::Instance()->GetImageFile(value);
    if (file.IsEmpty() || !LoadImage(file)) {
      TavSystem::LogEvent(4, L"Control %s: skin \"%s\" could not be loaded", m_name, value);
      return E_FAIL;
    }
    return LoadingResult(loading);
  }
  return E_FAIL;
}

HRESULT CControlBaseFont::OnAttributeImage(const CString& value, BOOL loading) {
  const CString reference = TavSystem::Instance()->ResolveSkinReference(value);
  // An empty reference leaves the current picture in place, but once a loader has been tried the
  // old picture is gone even if loading fails.
  if (reference.IsEmpty() || !LoadImage(reference)) {
    TavSystem::LogEvent(4, L"Control %s: image \"%s\" could not be loaded", m_name, value);
    return E_FAIL;
  }
  return LoadingResult(loading);
}

// Stores without asking for a repaint; SetControlTitle is the variant that does both.
void CControlBaseFont::SetTitle(const CString& title) {
  StoreTitle(title);
}

void CControlBaseFont::StoreTitle(const CString& title) {
  m_title = BoundedText(title, L"title");
}

CString CControlBaseFont::BoundedText(const CString& text, LPCWSTR what) const {
  // A text of exactly 4096 characters passes unchanged; one of 5000 is logged and loses its last
  // 904.
  if (text.GetLength() <= kMaxTitleLength) return text;
  TavSystem::LogEvent(4, L"Control %s: a %s of %d characters is cut to %d", m_name, what,
                      text.GetLength(), kMaxTitleLength);
  return text.Left(kMaxTitleLength);
}

CString CControlBaseFont::GetTitle() {
  return m_title;
}

// SetHAlign and SetVAlign both come through here, so an override of this method sees their changes
// too, and an unchanged pair costs no repaint.
void CControlBaseFont::SetAlign(UINT horizontal, UINT vertical) {
  if (horizontal == m_hAlign && vertical == m_vAlign) return;
  m_hAlign = horizontal;
  m_vAlign = vertical;
  UpdateControl(TRUE, FALSE);
}

void CControlBaseFont::SetHAlign(UINT horizontal) {
  SetAlign(horizontal, m_vAlign);
}

void CControlBaseFont::SetVAlign(UINT vertical) {
  SetAlign(m_hAlign, vertical);
}

void CControlBaseFont::SetFont(const CString& face, int size, int style) {
  if (face == m_fontFace && size == m_fontSize && style == m_fontStyle) return;
  m_fontFace = TavSystem::GetDefaultFont(face);
  m_fontSize = size;
  m_fontStyle = style;
  UpdateControl(TRUE, FALSE);
}

BOOL CControlBaseFont::SetImageFile(const CString& name) {
  // Gives up this control's hold on the old picture before the new one is loaded, so the two need
  // not be in memory together on its account.
  m_image.reset();
  return TakeImage(TavSystem::Instance()->LoadSharedImageFile(name, m_embeddedColorManagement));
}

BOOL CControlBaseFont::SetImageResource(UINT resourceId, LPCWSTR type) {
  m_image.reset();
  Gdiplus::Image* image = nullptr;
  LoadImageFromResource(resourceId, type, m_embeddedColorManagement, image);
  // The shared pointer takes ownership of the raw image; if the loader left it null, TakeImage
  // answers FALSE.
  return TakeImage(std::shared_ptr<Gdiplus::Image>(image));
}

// On failure m_image is null while m_frameSize keeps its earlier value, so test the image before
// relying on the size.
BOOL CControlBaseFont::TakeImage(std::shared_ptr<Gdiplus::Image> image) {
  m_image = std::move(image);
  if (!m_image) return FALSE;
  // A strip of no frames would divide by zero; it is one frame instead.
  UINT frames = m_frameCount ? m_frameCount : 1;
  // Whole-number division: a strip 102 wide with 4 frames gives frames of 25, and the last 2
  // columns belong to none.
  m_frameSize =
      CSize(static_cast<int>(m_image->GetWidth() / frames), static_cast<int>(m_image->GetHeight()));
  UpdateControl(TRUE, FALSE);
  return TRUE;
}

void CControlBaseFont::SetControlTitle(const CString& title) {
  SetTitle(title);
  UpdateControl(TRUE, FALSE);
}

// Uses bits 1 and 2 where the vertical answer uses 4 and 8, so the two can be combined: centre
// with bottom is 1 + 8 = 9.
UINT CControlBaseFont::GetDrawTextAlign() const {
  if (m_hAlign == kAlignCenter) return 1;
  return m_hAlign == kAlignRight ? 2 : 0;
}

UINT CControlBaseFont::GetDrawTextVAlign() const {
  if (m_vAlign == kAlignMiddle) return 4;
  return m_vAlign == kAlignBottom ? 8 : 0;
}

void CControlBaseFont::AlignFormat(Gdiplus::StringFormat& format) const {
  format.SetAlignment(AlignmentOf(m_hAlign, kAlignCenter, kAlignRight));
  format.SetLineAlignment(AlignmentOf(m_vAlign, kAlignMiddle, kAlignBottom));
}

// The lambdas call the virtual setters, so a derived class that overrides them also receives
// pictures named by attributes.
BOOL CControlBaseFont::LoadImage(const CString& reference) {
  return TavSystem::LoadByReferenceKind(
      reference, [this](const CString& file) { return SetImageFile(file); },
      [this](UINT id, LPCWSTR type) { return SetImageResource(id, type); });
}

// The returned font belongs to the system's cache: use it for the drawing at hand and do not
// delete it.
Gdiplus::Font* CControlBaseFont::TitleFont() const {
  const TitleFontCache::Font font =
      TavSystem::Instance()->GetTitleFonts().Get(m_fontFace, m_fontSize, m_fontStyle);
  // The flag is mutable because this runs inside const drawing code, and it stays set when the
  // face changes later.
  if (font.fallback && !m_missingFaceLogged) {
    TavSystem::LogEvent(4, L"Control %s: font face \"%s\" is not installed, the default is used",
                        m_name, m_fontFace);
    m_missingFaceLogged = true;
  }
  return font.font;
}

std::unique_ptr<Gdiplus::Font> CControlBaseFont::CreateTitleFont() const {
  // Clone makes a new object that the caller owns, independent of the cached font.
  if (Gdiplus::Font* copy = TitleFont()->Clone()) return std::unique_ptr<Gdiplus::Font>(copy);
  // No copy of a font in error: callers still get a font (one that draws nothing either).
  return std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(),
                                         static_cast<Gdiplus::REAL>(m_fontSize), m_fontStyle,
                                         Gdiplus::UnitPixel);
}

BOOL CControlBaseFont::LayStripCache(CDC& dc, FrameStrip& strip, int count, int width, int height) {
  // Forgetting the old layout first means every failing return below leaves the strip empty, not
  // describing a surface that is gone.
  strip.Forget();
  // Multiplied in 64 bits because the product can pass INT_MAX: 70000 frames of width 40000 make
  // 2,800,000,000.
  const long long cacheWidth = static_cast<long long>(count) * width;
  if (cacheWidth > INT_MAX) {
    TavSystem::LogEvent(4, L"Control %s: %d frames of width %d do not fit one surface", m_name,
                        count, width);
    return FALSE;
  }
  CreateMemDC(dc, static_cast<int>(cacheWidth), height);
  if (!IsUpdateValid()) return FALSE;
  strip.Lay(GetMemDC(), dc, m_rect.TopLeft(), CSize(width, height), count,
            FrameStrip::Axis::kHorizontal);
  SetBkMode(GetMemDC(), TRANSPARENT);
  return TRUE;
}

void CControlBaseFont::DrawTitleText(Gdiplus::Graphics& graphics, const CString& text,
                                     const CRect& box, Gdiplus::Color color) const {
  // Returns before the font lookup, so a control with nothing to write does not log a missing
  // face.
  if (text.IsEmpty() || box.IsRectEmpty()) return;
  Gdiplus::Font* font = TitleFont();
  Gdiplus::StringFormat format;
  AlignFormat(format);
  Gdiplus::SolidBrush brush(color);
  Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(box.left), static_cast<Gdiplus::REAL>(box.top),
                        static_cast<Gdiplus::REAL>(box.Width()),
                        static_cast<Gdiplus::REAL>(box.Height()));
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  // Given a layout rectangle, GDI+ wraps the text at the box's width and places the lines by the
  // format's alignment.
  graphics.DrawString(text, text.GetLength(), font, layout, &format, &brush);
}

BOOL CControlBaseFont::TrackControlFocus(BOOL focus, BOOL& focused) {
  // The qualified name bypasses virtual dispatch: an override of SetControlFocus that calls this
  // helper would otherwise call itself without end.
  CControlBaseFont::SetControlFocus(focus);
  if (IsControlVisible() && !m_disabled) {
    focused = focus;
    UpdateControl(TRUE);
    return TRUE;
  }
  // Reached by a hidden or disabled control: losing focus clears a flag still held and repaints,
  // but gaining focus changes nothing.
  if (!focus && focused) {
    focused = FALSE;
    UpdateControl(TRUE);
  }
  return FALSE;
}
