#include "platform/wke/PageCanvas.h"

#include <algorithm>
#include <cstring>

#include "platform/wke/TopDownDib.h"

namespace {

const COLORREF kPressedLink = RGB(238, 0, 0);
const COLORREF kBrokenFrame = RGB(150, 150, 150);
// How far below a line's bottom its parts can reach up from: an item whose line ends this far
// below a strip, and every item after it, lies below the strip (pictures add their height).
const int kLineReach = 512;

// The first item whose line ends below y: every item before it lies wholly above.
template <typename Item>
size_t FirstBelow(const std::vector<Item>& items, int y) {
  return std::partition_point(items.begin(), items.end(),
                              [y](const Item& item) { return item.lineBottom <= y; }) -
         items.begin();
}

// Solid fills through one brush that lives for the call.
class Brush {
 public:
  explicit Brush(COLORREF color) : m_brush(CreateSolidBrush(color)) {}
  ~Brush() {
    if (m_brush) DeleteObject(m_brush);
  }
  void Fill(HDC dc, const RECT& rect) const {
    if (m_brush) FillRect(dc, &rect, m_brush);
  }
  void Frame(HDC dc, const RECT& rect) const {
    if (m_brush) FrameRect(dc, &rect, m_brush);
  }

 private:
  HBRUSH m_brush;
};

}  // namespace

PageCanvas::~PageCanvas() {
  Release();
}

void PageCanvas::Release() {
  if (m_dc) {
    SelectObject(m_dc, m_originalFont);
    SelectObject(m_dc, m_originalBitmap);
    DeleteDC(m_dc);
  }
  if (m_bitmap) DeleteObject(m_bitmap);
  m_dc = nullptr;
  m_bitmap = nullptr;
  m_pixels = nullptr;
  m_width = m_height = 0;
  m_origin = 0;
}

bool PageCanvas::Resize(int width, int height) {
  if (width == m_width && height == m_height && m_pixels) return true;
  Release();
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  void* pixels = nullptr;
  m_bitmap = CreateTopDownDib(width, height, &pixels);
  m_dc = CreateCompatibleDC(nullptr);
  if (!m_bitmap || !m_dc) {
    Release();
    return false;
  }
  m_originalBitmap = SelectObject(m_dc, m_bitmap);
  m_originalFont = GetCurrentObject(m_dc, OBJ_FONT);
  SetBkMode(m_dc, TRANSPARENT);
  SetTextAlign(m_dc, TA_TOP | TA_LEFT);
  m_pixels = static_cast<DWORD*>(pixels);
  m_width = width;
  m_height = height;
  return true;
}

void PageCanvas::Draw(const DisplayList& list, FontSet& fonts,
                      const std::vector<std::unique_ptr<PageImage>>& images, int scrollY,
                      const RECT& area, bool transparent, int pressedLink) {
  if (!m_pixels) return;
  const RECT clip = {std::max(0L, area.left), std::max(0L, area.top),
                     std::min<LONG>(m_width, area.right), std::min<LONG>(m_height, area.bottom)};
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  // The view's rows start at the DIB's row m_origin and wrap around its end: a strip of the
  // view is one band of the DIB or two.
  const int first = (clip.top + m_origin) % m_height;
  const int rows = clip.bottom - clip.top;
  const int before = std::min(rows, m_height - first);
  DrawBand(list, fonts, images, scrollY + clip.top - first,
           {clip.left, first, clip.right, first + before}, transparent, pressedLink);
  if (before < rows) {
    DrawBand(list, fonts, images, scrollY + clip.top + before,
             {clip.left, 0, clip.right, rows - before}, transparent, pressedLink);
  }
}

void PageCanvas::DrawBand(const DisplayList& list, FontSet& fonts,
                          const std::vector<std::unique_ptr<PageImage>>& images, int scrollY,
                          const RECT& clip, bool transparent, int pressedLink) {
  Brush(list.background).Fill(m_dc, clip);
  // Fills and texts are clipped item by item; a DC clip region costs more than they do and
  // is set only for pictures, which GDI cannot clip while it scales them.
  const int top = clip.top + scrollY;
  const int bottom = clip.bottom + scrollY;
  for (size_t i = FirstBelow(list.fills, top); i < list.fills.size(); ++i) {
    const DisplayList::Fill& fill = list.fills[i];
    if (fill.lineBottom >= bottom + kLineReach) break;
    RECT rect = fill.rect;
    OffsetRect(&rect, 0, -scrollY);
    if (IntersectRect(&rect, &rect, &clip)) Brush(fill.color).Fill(m_dc, rect);
  }
  DrawPictures(list, images, scrollY, clip);
  DrawTexts(list, fonts, scrollY, clip, pressedLink);
  GdiFlush();
  SetAlpha(clip, transparent, list.background);
}

void PageCanvas::DrawPictures(const DisplayList& list,
                              const std::vector<std::unique_ptr<PageImage>>& images, int scrollY,
                              const RECT& clip) {
  const int top = clip.top + scrollY;
  const int bottom = clip.bottom + scrollY;
  int saved = 0;
  for (size_t i = FirstBelow(list.pictures, top); i < list.pictures.size(); ++i) {
    const DisplayList::Picture& picture = list.pictures[i];
    if (picture.lineBottom >= bottom + kLineReach + 16384) break;
    if (picture.rect.top >= bottom || picture.rect.bottom <= top) continue;
    if (!saved) {
      saved = SaveDC(m_dc);
      IntersectClipRect(m_dc, clip.left, clip.top, clip.right, clip.bottom);
    }
    RECT rect = picture.rect;
    OffsetRect(&rect, 0, -scrollY);
    if (picture.image >= 0 && picture.image < static_cast<int>(images.size()) &&
        images[picture.image]) {
      images[picture.image]->Draw(m_dc, rect);
    } else {
      Brush(kBrokenFrame).Frame(m_dc, rect);
    }
  }
  if (saved) RestoreDC(m_dc, saved);
}

void PageCanvas::DrawTexts(const DisplayList& list, FontSet& fonts, int scrollY, const RECT& clip,
                           int pressedLink) {
  const int top = clip.top + scrollY;
  const int bottom = clip.bottom + scrollY;
  int selectedFont = -1;
  COLORREF selectedColor = CLR_INVALID;
  for (size_t i = FirstBelow(list.texts, top); i < list.texts.size(); ++i) {
    const DisplayList::Text& run = list.texts[i];
    if (run.lineBottom >= bottom + kLineReach) break;
    if (run.y >= bottom || run.x >= clip.right || run.x + run.width <= clip.left) continue;
    if (run.font != selectedFont) {
      SelectObject(m_dc, fonts.Font(run.font));
      selectedFont = run.font;
    }
    const COLORREF color = run.link >= 0 && run.link == pressedLink ? kPressedLink : run.color;
    if (color != selectedColor) {
      SetTextColor(m_dc, color);
      selectedColor = color;
    }
    const wchar_t* text = list.characters.data() + run.textBegin;
    m_advances.resize(run.textLength);
    for (unsigned k = 0; k < run.textLength; ++k) m_advances[k] = fonts.Advance(run.font, text[k]);
    ExtTextOutW(m_dc, run.x, run.y - scrollY, ETO_CLIPPED, &clip, text, run.textLength,
                m_advances.data());
  }
}

void PageCanvas::SetAlpha(const RECT& area, bool transparent, COLORREF background) {
  // GDI leaves the alpha byte of what it draws at 0; the program's buffer wants it opaque.
  const DWORD key =
      (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
  for (LONG y = area.top; y < area.bottom; ++y) {
    DWORD* row = m_pixels + static_cast<size_t>(y) * m_width;
    for (LONG x = area.left; x < area.right; ++x) {
      const DWORD rgb = row[x] & 0x00FFFFFF;
      row[x] = transparent && rgb == key ? 0 : (rgb | 0xFF000000);
    }
  }
}

void PageCanvas::Shift(int dy) {
  if (!m_pixels || dy == 0) return;
  // No pixel moves: the view's first row is found further on in the DIB.
  m_origin = ((m_origin + dy) % m_height + m_height) % m_height;
}

void PageCanvas::CopyTo(void* bits, int pitch) const {
  if (!m_pixels || !bits) return;
  const size_t rowBytes = static_cast<size_t>(m_width) * 4;
  const size_t stride = pitch > 0 ? static_cast<size_t>(pitch) : rowBytes;
  auto* out = static_cast<unsigned char*>(bits);
  const DWORD* origin = m_pixels + static_cast<size_t>(m_origin) * m_width;
  if (stride == rowBytes) {
    const size_t tail = static_cast<size_t>(m_height - m_origin) * rowBytes;
    std::memcpy(out, origin, tail);
    std::memcpy(out + tail, m_pixels, static_cast<size_t>(m_origin) * rowBytes);
    return;
  }
  for (int y = 0; y < m_height; ++y) {
    const int row = (y + m_origin) % m_height;
    std::memcpy(out + y * stride, m_pixels + static_cast<size_t>(row) * m_width,
                std::min(rowBytes, stride));
  }
}
