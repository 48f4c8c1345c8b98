/*
 * Keeps a value and a maximum and draws their ratio as a fill over a track. The setters and the
 * timer change the value and ask for a redraw, after which DrawControl has Build paint the cached
 * surface: the fill width is worked out first, then the image pair or the strip is drawn, then the
 * text on top. Running is a flag that OnControlTimer reads. Its FALSE gives up the ticks, so code
 * that makes stepping possible again has to call WakeAnimation. XML may give value and maximum in
 * either order, which is why they are fitted together only in OnInit.
 */
#include "controls/standard/CTavProgress.h"

#include <shlwapi.h>

#include <string>

#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"

namespace {

const int kStripBorder = 2;  // the nine-grid border of the control strip's two frames

// 1 while loading, 0 afterwards; SetAttribute's callers can take both as handled because neither
// is negative.
HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

}  // namespace

CTavProgress::CTavProgress(HWND hWnd, CTavObject* parent) : CControlBaseFont(hWnd, parent) {
  // Two frames side by side: the track, then the fill.
  m_frameCount = 2;
  m_hAlign = kAlignCenter;
  m_vAlign = kAlignMiddle;
}

CTavProgress::~CTavProgress() = default;

HRESULT CTavProgress::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"value") {
    // Stored unchecked, because "max-value" may still follow in the XML.
    m_value = StrToIntW(value);
    return 1;
  }
  if (name == L"max-value") {
    m_maxValue = StrToIntW(value);
    // The value is kept even so: CalcFillWidth then gives 0 and OnControlTimer does not step.
    if (m_maxValue <= 0) {
      TavSystem::LogEvent(4,
                          L"Progress %s: max-value=\"%s\" is not positive; only the track is "
                          L"drawn",
                          m_name, value);
    }
    return 1;
  }
  if (name == L"timer-count") {
    m_ticksPerStep = StrToIntW(value);
    if (m_ticksPerStep < 1) {
      TavSystem::LogEvent(4, L"Progress %s: timer-count=\"%s\" is below 1; 1 is used", m_name,
                          value);
      m_ticksPerStep = 1;
    }
    return 1;
  }
  if (name == L"head-len") {
    m_headLength = StrToIntW(value);
    if (m_headLength < 0) {
      TavSystem::LogEvent(4, L"Progress %s: head-len=\"%s\" is negative; 0 is used", m_name, value);
      m_headLength = 0;
    }
    return 1;
  }
  if (name == L"crtext") {
    m_textColor = ParseColorValue(value);
    return 1;
  }
  if (name == L"show-text") {
    m_showText = IsFlagValue(value);
    return 1;
  }
  if (name == L"run") return OnAttributeRun(value, loading);
  if (name == L"img-back") return OnAttributeBackImage(value, loading);
  if (name == L"img-fore") return OnAttributeForeImage(value, loading);
  return E_FAIL;
}

HRESULT CTavProgress::OnAttributeRun(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  // Only the exact text "true" starts the bar; other text, "1" included, stops it. The -1 leaves
  // the value alone.
  SetRun(value == L"true", -1);
  return LoadingResult(loading);
}

HRESULT CTavProgress::OnAttributeBackImage(const CString& value, BOOL loading) {
  return LoadBarImage(m_backImage, m_backSize, value, L"img-back", loading);
}

HRESULT CTavProgress::OnAttributeForeImage(const CString& value, BOOL loading) {
  return LoadBarImage(m_foreImage, m_foreSize, value, L"img-fore", loading);
}

HRESULT CTavProgress::LoadBarImage(std::shared_ptr<Gdiplus::Image>& slot, CSize& size,
                                   const CString& value, LPCWSTR attribute, BOOL loading) {
  // Remembered because losing an old image changes the look even when the new one fails to load.
  const bool had = slot != nullptr;
  slot.reset();
  size = CSize(0, 0);
  const CString reference = TavSystem::Instance()->ResolveSkinReference(value);
  const BOOL loaded =
      !reference.IsEmpty() &&
      TavSystem::LoadByReferenceKind(
          reference,
          [&](const CString& file) {
            slot = TavSystem::Instance()->LoadSharedImageFile(file, m_embeddedColorManagement);
            return slot != nullptr;
          },
          [&](UINT id, LPCWSTR type) {
            Gdiplus::Image* image = nullptr;
            LoadImageFromResource(id, type, m_embeddedColorManagement, image);
            // The slot takes ownership of the image made from the resource; a null pointer leaves
            // it empty.
            slot.reset(image);
            return slot != nullptr;
          });
  if (loaded) {
    size = CSize(static_cast<int>(slot->GetWidth()), static_cast<int>(slot->GetHeight()));
  }
  if (loaded || had) UpdateControl(TRUE);
  if (!loaded) {
    TavSystem::LogEvent(4, L"Progress %s: %s \"%s\" could not be loaded", m_name,
                        CString(attribute), value);
    return E_FAIL;
  }
  return LoadingResult(loading);
}

BOOL CTavProgress::OnInit() {
  // With a maximum of 100, 150 becomes 100 and -5 becomes 0. With a maximum of 0 or less there is
  // no upper bound, so only a negative value is changed.
  const int wanted = m_value;
  if (m_value < 0) m_value = 0;
  if (m_maxValue > 0 && m_value > m_maxValue) m_value = m_maxValue;
  if (m_value != wanted) {
    TavSystem::LogEvent(4, L"Progress %s: value %d lies outside 0 to %d; %d is used", m_name,
                        wanted, m_maxValue, m_value);
  }
  return CControlBaseFont::OnInit();
}

int CTavProgress::SetProgress(int value) {
  // The return value is the value in force, so a caller sees whether its own was taken, limited or
  // ignored.
  if (m_disabled || value < 0) return m_value;
  if (m_maxValue > 0 && value > m_maxValue) value = m_maxValue;
  if (value == m_value) return m_value;
  m_value = value;
  Refresh();
  return m_value;
}

void CTavProgress::SetMaxValue(int maximum) {
  if (maximum == m_maxValue) return;
  m_maxValue = maximum;
  // The old value kept under a smaller maximum would draw past the bar's end.
  if (m_maxValue > 0 && m_value >= m_maxValue) m_value = m_animating ? 0 : m_maxValue;
  // A running bar lost its ticks if the old maximum was not positive.
  if (m_animating && m_maxValue > 0) WakeAnimation();
  UpdateControl(TRUE);
}

BOOL CTavProgress::SetRun(BOOL run, int value) {
  if (m_disabled) return m_animating;
  const BOOL wasRunning = m_animating;
  const int oldValue = m_value;
  // Reduced to TRUE or FALSE so that the comparisons with the old flag below hold for any nonzero
  // argument.
  m_animating = run ? TRUE : FALSE;
  if (value >= 0 && (m_maxValue <= 0 || value <= m_maxValue)) m_value = value;
  if (m_animating && !wasRunning) {
    // Reset only on a real start, so the first step takes its full number of ticks; a repeated
    // start does not delay a bar that is already running.
    m_tickCount = 0;
    WakeAnimation();
  }
  if (m_animating != wasRunning || m_value != oldValue) Refresh();
  return m_animating;
}

void CTavProgress::SetControlVisible(BOOL visible) {
  CControlBaseFont::SetControlVisible(visible);
  if (visible && m_animating) WakeAnimation();
}

BOOL CTavProgress::OnControlTimer() {
  // With no positive maximum there is nowhere to step to.
  if (!m_animating || !m_visible || m_maxValue <= 0) return FALSE;
  if (++m_tickCount < m_ticksPerStep) return TRUE;
  m_tickCount = 0;
  // With a maximum of 5 and 3 ticks per step, the value goes 0, 1, 2, 3, 4 and back to 0, one step
  // on every third tick, so a round takes 15 ticks.
  m_value = m_value + 1 >= m_maxValue ? 0 : m_value + 1;
  Refresh();
  return TRUE;
}

void CTavProgress::Refresh() {
  if (IsControlVisible()) UpdateControl(TRUE);
}

// Rounds down: 33 of 100 in a width of 200 gives 66, and 1 of 200 in a width of 150 gives 0. The
// value is limited first, so the result never exceeds the width and fits an int.
int CTavProgress::CalcFillWidth(int width, int value, int maximum) {
  if (maximum <= 0 || width <= 0 || value <= 0) return 0;
  if (value > maximum) value = maximum;
  return static_cast<int>(static_cast<long long>(width) * value / maximum);
}

// A title of "Done: " with value 40 reads "Done: 40%" for a maximum of 100 and "Done: 40" for 50.
CString CTavProgress::GetValueText() const {
  CString text = m_title;
  text += std::to_wstring(m_value).c_str();
  if (m_maxValue == 100) text += L"%";
  return text;
}

void CTavProgress::DrawControl(CDC& dc, CRect) {
  DrawThroughCache(dc, [this](CDC& cache, int width, int height) { Build(cache, width, height); });
}

void CTavProgress::Build(CDC& cache, int width, int height) {
  Gdiplus::Graphics graphics(cache.GetSafeHdc());
  const int fill = CalcFillWidth(width, m_value, m_maxValue);
  // The fill image alone decides: without it the strip is used, even if a track image is loaded.
  if (m_foreImage) {
    DrawImages(graphics, width, height, fill);
  } else {
    DrawStrip(graphics, width, height, fill);
  }
  if (m_showText) DrawValueText(graphics, width, height);
}

void CTavProgress::DrawImages(Gdiplus::Graphics& graphics, int width, int height, int fill) {
  if (m_backImage) {
    DrawImageFrameMid(&graphics, m_backImage.get(), CRect(0, 0, width, height), 0, 0, m_backSize.cx,
                      m_backSize.cy, m_headLength, 0, m_headLength, 0);
  }
  if (fill <= 0) return;
  // The whole image is fitted into the fill's width, not uncovered bit by bit; the head length is
  // its left and right border.
  DrawImageFrameMid(&graphics, m_foreImage.get(), CRect(0, 0, fill, height), 0, 0, m_foreSize.cx,
                    m_foreSize.cy, m_headLength, 0, m_headLength, 0);
}

void CTavProgress::DrawStrip(Gdiplus::Graphics& graphics, int width, int height, int fill) {
  if (!m_image) return;
  // The frame size is taken here, not when the image loaded: "img-count" may come after it.
  const UINT frames = m_frameCount ? m_frameCount : 1;
  const int frameWidth = static_cast<int>(m_image->GetWidth() / frames);
  const int frameHeight = static_cast<int>(m_image->GetHeight());
  if (frameWidth <= 0 || frameHeight <= 0) return;
  DrawImageFrame(&graphics, m_image.get(), CRect(0, 0, width, height), 0, 0, frameWidth,
                 frameHeight, kStripBorder);
  // A strip of one frame has no fill face.
  if (fill <= 0 || m_image->GetWidth() < 2u * static_cast<UINT>(frameWidth)) return;
  DrawImageFrame(&graphics, m_image.get(), CRect(0, 0, fill, height), frameWidth, 0, frameWidth,
                 frameHeight, kStripBorder);
}

void CTavProgress::DrawValueText(Gdiplus::Graphics& graphics, int width, int height) {
  const CString text = GetValueText();
  const std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
  Gdiplus::StringFormat format;
  AlignFormat(format);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip |
                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  const Gdiplus::SolidBrush brush{Gdiplus::Color(m_textColor)};
  const Gdiplus::RectF box(0.0f, 0.0f, static_cast<Gdiplus::REAL>(width),
                           static_cast<Gdiplus::REAL>(height));
  // No clipping is asked of the layout, so the cache's own edge is the clip.
  graphics.SetClip(Gdiplus::Rect(0, 0, width, height));
  graphics.DrawString(text, text.GetLength(), font.get(), box, &format, &brush);
}
