/*
 * Turns the outline of a followed window into a premultiplied alpha picture and keeps a layered
 * window showing it in step with that window. Create hooks the parent's procedure through a static
 * map, and from then on ParentProc hands messages to OnParentMessage, which moves, hides or
 * redraws the shadow. A redraw runs from Update through CreateShadowBitmap, which takes the
 * computed path (MakeShadow) or the image path (DrawImageShadow), to PushPicture. Initialize has
 * to succeed before any Create. The map is shared by all shadows and holds the procedure each
 * parent had before.
 */
#include "windows/CWndShadow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"

namespace {

const wchar_t kClassName[] = L"VoskShadowWnd";
const int kMaxSize = 20;
const int kMaxSharpness = 20;
const int kMaxOffset = 20;

// An empty row whose ends act as minus and plus infinity in the neighbour rules: its left end
// is never the smaller, its right end never the larger. Far enough from INT_MAX that every
// erosion pass can still step them.
const CWndShadow::Span kEmptyRow = {INT_MAX / 4, INT_MIN / 4};

// Also true for rows whose ends have crossed during erosion, so a shape that shrinks away needs no
// separate flag.
bool IsEmpty(const CWndShadow::Span& span) {
  return span.right <= span.left;
}

bool InRange(int value, int low, int high) {
  return value >= low && value <= high;
}

// Clamps the border and logs when that changed it: 2000 becomes 1024 and -3 becomes 0.
int ImageBorder(int asked, LPCWSTR side) {
  const int border = (std::min)((std::max)(asked, 0), CWndShadow::kMaxImageBorder);
  if (border != asked) {
    TavSystem::LogEvent(4, L"Shadow: the image's %s border %d is outside 0 to %d, %d is used",
                        CString(side), asked, CWndShadow::kMaxImageBorder, border);
  }
  return border;
}

// Scales each channel by alpha / 255, rounding down, and puts red above blue as the DIB pixel
// wants it, the reverse of a COLORREF. RGB(255, 128, 0) at alpha 150 gives 150, 75 and 0, so
// 0x96964B00.
DWORD Premultiplied(COLORREF color, int alpha) {
  const DWORD red = GetRValue(color) * alpha / 255;
  const DWORD green = GetGValue(color) * alpha / 255;
  const DWORD blue = GetBValue(color) * alpha / 255;
  return (static_cast<DWORD>(alpha) << 24) | (red << 16) | (green << 8) | blue;
}

// The (2 radius + 1) square brush stamped along the shape's edges.
std::vector<DWORD> MakeBrush(int radius, int size, int sharpness, int darkness, COLORREF color) {
  const int side = 2 * radius + 1;
  // Within this distance of the centre the brush has full darkness. It is 0 when the sharpness
  // reaches or exceeds the size, and the fade then starts at the centre itself.
  const double solid = size > sharpness ? size - sharpness : 0;
  std::vector<DWORD> brush(static_cast<size_t>(side) * side, 0);
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const double distance =
          std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
      int alpha = 0;
      if (distance < solid) {
        alpha = darkness;
      } else if (distance <= radius) {
        // The fade falls linearly from full darkness at the solid part. Dividing by sharpness + 1
        // keeps the outer rim above zero and avoids a division by zero at sharpness 0. With size
        // 8, sharpness 3 and darkness 150 the solid part is 5, and at distance 8 alpha is (1 - 3 /
        // 4) * 150, cut to 37.
        alpha = static_cast<int>((1.0 - (distance - solid) / (sharpness + 1)) * darkness);
      }
      if (alpha > 0) brush[(dy + radius) * side + (dx + radius)] = Premultiplied(color, alpha);
    }
  }
  return brush;
}

// Morphological erosion by one pixel, every row against its neighbours as they were before the
// pass. Rows 0 and last are the empty guards and stay as they are.
void Erode(std::vector<CWndShadow::Span>& rows) {
  // The copy is needed because rows are rewritten in place: without it a row would read an already
  // eroded row above and the shrinking would run on down the shape.
  const std::vector<CWndShadow::Span> before = rows;
  for (size_t i = 1; i + 1 < rows.size(); ++i) {
    // The innermost left end of the three rows moves in by one: lefts of 10, 12 and 10 give 13. A
    // row next to an empty one takes over its huge ends and becomes empty too, which is how the
    // shape also loses its top and bottom rows.
    rows[i].left = (std::max)({before[i - 1].left, before[i].left, before[i + 1].left}) + 1;
    rows[i].right = (std::min)({before[i - 1].right, before[i].right, before[i + 1].right}) - 1;
  }
}

// Keeps the larger value of brush and picture at every pixel the brush covers.
void Stamp(const std::vector<DWORD>& brush, int radius, int x, int y, int width, int height,
           std::vector<DWORD>& pixels) {
  const int side = 2 * radius + 1;
  for (int by = 0; by < side; ++by) {
    // Brush rows and columns that fall outside the picture are skipped, so a centre near the
    // border is allowed.
    const int py = y - radius + by;
    if (py < 0 || py >= height) continue;
    for (int bx = 0; bx < side; ++bx) {
      const int px = x - radius + bx;
      if (px < 0 || px >= width) continue;
      DWORD& pixel = pixels[static_cast<size_t>(py) * width + px];
      // Comparing whole pixels works because the picture holds a single colour at this point:
      // alpha sits in the top byte, so the larger value is the darker one. Taking the maximum
      // instead of adding keeps overlapping stamps from building up past the brush's own darkness.
      pixel = (std::max)(pixel, brush[by * side + bx]);
    }
  }
}

// The window's rows moved by the size into the shadow's height, eroded by what the sharpness
// exceeds the size, with an empty guard row beyond each end: shape row g is rows[g + 1].
std::vector<CWndShadow::Span> ShapeRows(const std::vector<CWndShadow::Span>& windowRows, int height,
                                        int size, int sharpness) {
  const int shadowHeight = height + 2 * size;
  std::vector<CWndShadow::Span> rows(static_cast<size_t>(shadowHeight) + 2, kEmptyRow);
  // Fewer rows than the height are accepted; the window rows without an entry stay empty.
  const int rowCount = (std::min)(height, static_cast<int>(windowRows.size()));
  for (int y = 0; y < rowCount; ++y) {
    const int g = y + size;
    // With a negative size the first and last window rows land outside the shorter shadow and are
    // dropped here.
    if (g < 0 || g >= shadowHeight || IsEmpty(windowRows[y])) continue;
    // With size 3, window row 0 of {0, 100} becomes shape row 3 of {3, 103}, kept in rows[4].
    rows[g + 1] = CWndShadow::Span{windowRows[y].left + size, windowRows[y].right + size};
  }
  // Pulls the shape in so that the brush, laid on its edge, ends at the picture's border. With
  // size 0 and sharpness 5, a row {0, 100} shrinks to {5, 95}, and a brush of radius 5 then
  // reaches from column 0 to column 99. No pass runs when the size is at least the sharpness.
  for (int pass = size; pass < sharpness; ++pass) Erode(rows);
  return rows;
}

// Soft edges: the brush along the left and right borders of every row at least a radius from
// the picture's top and bottom, where those borders are the stretches that the neighbouring
// rows do not cover.
void StampEdges(const std::vector<CWndShadow::Span>& rows, const std::vector<DWORD>& brush,
                int radius, int width, std::vector<DWORD>& pixels) {
  // The two guard rows are not part of the picture.
  const int height = static_cast<int>(rows.size()) - 2;
  for (int g = radius; g < height - radius; ++g) {
    const CWndShadow::Span& row = rows[g + 1];
    if (IsEmpty(row)) continue;
    const CWndShadow::Span& above = rows[g];
    const CWndShadow::Span& below = rows[g + 2];
    int x = row.left;
    // Stamps up to and including the column where both neighbours have begun. For a row {5, 95}
    // between {8, 92} and {5, 95} that is columns 5 to 8. Beside an empty row the limit becomes
    // row.right, so a top or bottom edge is stamped along its whole length.
    const int leftEnd = (std::min)((std::max)(above.left, below.left) + 1, row.right);
    for (; x < leftEnd; ++x) Stamp(brush, radius, x, g, width, height, pixels);
    // Starts no earlier than where the left stretch stopped, so no column is stamped twice. In the
    // same example it covers columns 91 to 94.
    for (x = (std::max)(x, (std::min)(above.right, below.right) - 1); x < row.right; ++x) {
      Stamp(brush, radius, x, g, width, height, pixels);
    }
  }
}

// Clips the columns to the picture but not the row, which the caller must have checked.
void FillRow(std::vector<DWORD>& pixels, int width, int row, int left, int right, DWORD value) {
  const int from = (std::max)(left, 0);
  const int to = (std::min)(right, width);
  if (from >= to) return;
  std::fill_n(pixels.begin() + static_cast<size_t>(row) * width + from, to - from, value);
}

// The window's region rows; all empty, and hasRegion false, for a window without a region.
std::vector<CWndShadow::Span> WindowRows(HWND window, int width, int height, bool& hasRegion) {
  CGdiObject region;
  // GetWindowRgn copies into a region that must already exist, hence the empty one. It returns
  // ERROR when the window has no region.
  region.Attach(::CreateRectRgn(0, 0, 0, 0));
  HRGN handle = static_cast<HRGN>(region.GetSafeHandle());
  hasRegion = handle && ::GetWindowRgn(window, handle) != ERROR;
  return CWndShadow::ReadRegionSpans(hasRegion ? handle : nullptr, width, height);
}

// A 32-bit DIB section of the top-down pixels, in its own bottom-up row order; null when it
// cannot be made. The caller owns it.
HBITMAP BottomUpDib(const std::vector<DWORD>& topDown, int width, int height) {
  // The copy below reads width * height pixels, so a vector of any other size is refused.
  if (topDown.size() != static_cast<size_t>(width) * height) return nullptr;
  HBITMAP dib = CreateDib32(CRect(0, 0, width, height));
  DIBSECTION section = {};
  if (!dib || !::GetObjectW(dib, sizeof(section), &section) || !section.dsBm.bmBits) {
    if (dib) ::DeleteObject(dib);
    return nullptr;
  }
  auto* bits = static_cast<DWORD*>(section.dsBm.bmBits);
  for (int y = 0; y < height; ++y) {
    // Row 0 goes to the last row of the DIB: with height 10, y = 0 is copied to row 9. Rows of
    // 32-bit pixels need no padding, so the stride is simply the width.
    std::memcpy(bits + static_cast<size_t>(height - 1 - y) * width,
                topDown.data() + static_cast<size_t>(y) * width, width * sizeof(DWORD));
  }
  return dib;
}

}  // namespace

CWndShadow::~CWndShadow() {
  std::map<HWND, Hook>& hooks = Hooks();
  // Searched by object, since the map is keyed by the parent's handle and the object does not keep
  // that handle.
  auto mine = std::find_if(hooks.begin(), hooks.end(),
                           [this](const auto& entry) { return entry.second.shadow == this; });
  if (mine != hooks.end()) {
    // Cleared before Unhook because the entry may survive it; ParentProc then finds no object to
    // call and only passes messages on.
    mine->second.shadow = nullptr;
    Unhook(mine->first, false);
  }
  // An owned window is destroyed with its owner, so the handle may already be dead.
  if (GetShadowWindow() && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

std::map<HWND, CWndShadow::Hook>& CWndShadow::Hooks() {
  static std::map<HWND, Hook> hooks;
  return hooks;
}

BOOL CWndShadow::Initialize(HINSTANCE instance) {
  if (s_initialized) return FALSE;
  HMODULE user32 = ::GetModuleHandleW(L"USER32.DLL");
  FARPROC found = user32 ? ::GetProcAddress(user32, "UpdateLayeredWindow") : nullptr;
  if (!found) {
    TavSystem::LogEvent(4, L"Shadow: the system has no UpdateLayeredWindow, windows get no shadow");
    return FALSE;
  }
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  // A class that is already registered under this name is used as it is.
  if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    TavSystem::LogEvent(4, L"Shadow: window class %s could not be registered (error %u)",
                        CString(kClassName), ::GetLastError());
    return FALSE;
  }
  // Set only after everything above has succeeded, so Create can test this one pointer to know
  // that the class exists as well.
  s_updateLayeredWindow = reinterpret_cast<UpdateLayeredWindowProc>(reinterpret_cast<void*>(found));
  s_instance = instance;
  s_initialized = true;
  return TRUE;
}

CWndShadow* CWndShadow::FromParent(HWND parent) {
  auto found = Hooks().find(parent);
  return found == Hooks().end() ? nullptr : found->second.shadow;
}

BOOL CWndShadow::Create(HWND parent) {
  if (!s_updateLayeredWindow) return FALSE;
  if (!::IsWindow(parent)) {
    TavSystem::LogEvent(4, L"Shadow: %p is not a window, no shadow is made", parent);
    return FALSE;
  }
  // A second procedure of ours in one chain would find the same map entry and pass every
  // message back to itself; one object following two parents would lose the first's chain.
  if (Hooks().count(parent) || GetShadowWindow()) {
    TavSystem::LogEvent(4, L"Shadow: window %p already has a shadow, or this one is in use",
                        parent);
    return FALSE;
  }
  HWND shadow =
      ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kClassName, nullptr, WS_POPUPWINDOW,
                        CW_USEDEFAULT, 0, 0, 0, parent, nullptr, s_instance, nullptr);
  if (!shadow) {
    TavSystem::LogEvent(4, L"Shadow: the shadow window could not be made (error %u)",
                        ::GetLastError());
    return FALSE;
  }
  if (!Follow(parent)) {
    ::DestroyWindow(shadow);
    return FALSE;
  }
  // Kept only once the parent is followed, so after a failed Create the object still counts as
  // unused and can try again.
  m_hWnd = shadow;
  TakeParentState(parent);
  return TRUE;
}

BOOL CWndShadow::Follow(HWND parent) {
  ::SetLastError(0);
  // Zero can be a failure or a genuine previous value. The last error, cleared beforehand, tells
  // the two apart.
  const LONG_PTR previous = ::SetWindowLongPtrW(
      parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc));
  if (!previous && ::GetLastError() != 0) {
    TavSystem::LogEvent(4, L"Shadow: the messages of window %p cannot be followed (error %u)",
                        parent, ::GetLastError());
    return FALSE;
  }
  Hooks()[parent] = Hook{this, reinterpret_cast<WNDPROC>(previous)};
  return TRUE;
}

void CWndShadow::TakeParentState(HWND parent) {
  m_status = kEnabled;
  // A hidden parent leaves the shadow enabled but not shown; later show and size messages bring it
  // up.
  if (!(::GetWindowLongW(parent, GWL_STYLE) & WS_VISIBLE)) return;
  m_status |= kParentVisible;
  // A minimised or maximised parent has no shadow for now. OnParentSize shows it when the window
  // is restored.
  if (::IsIconic(parent) || ::IsZoomed(parent)) return;
  Show();
  Update(parent);
}

BOOL CWndShadow::SetSize(int size) {
  // The range check comes before the narrowing cast, so the stored byte always equals the value
  // asked for. The setters below work the same way.
  if (!InRange(size, -kMaxSize, kMaxSize)) return FALSE;
  m_size = static_cast<signed char>(size);
  UpdateIfVisible();
  return TRUE;
}

BOOL CWndShadow::SetSharpness(int sharpness) {
  if (!InRange(sharpness, 0, kMaxSharpness)) return FALSE;
  m_sharpness = static_cast<BYTE>(sharpness);
  UpdateIfVisible();
  return TRUE;
}

BOOL CWndShadow::SetDarkness(int darkness) {
  if (!InRange(darkness, 0, 255)) return FALSE;
  m_darkness = static_cast<BYTE>(darkness);
  UpdateIfVisible();
  return TRUE;
}

BOOL CWndShadow::SetPosition(int x, int y) {
  if (!InRange(x, -kMaxOffset, kMaxOffset) || !InRange(y, -kMaxOffset, kMaxOffset)) return FALSE;
  m_xOffset = static_cast<signed char>(x);
  m_yOffset = static_cast<signed char>(y);
  UpdateIfVisible();
  return TRUE;
}

BOOL CWndShadow::SetColor(COLORREF color) {
  m_color = color;
  UpdateIfVisible();
  return TRUE;
}

void CWndShadow::SetImage(Gdiplus::Image* image, int left, int top, int right, int bottom) {
  m_image = image;
  // Borders from attribute values: the picture's size and the nine-grid's edges are worked
  // out with plain int arithmetic.
  m_imageLeft = ImageBorder(left, L"left");
  m_imageTop = ImageBorder(top, L"top");
  m_imageRight = ImageBorder(right, L"right");
  m_imageBottom = ImageBorder(bottom, L"bottom");
}

void CWndShadow::UpdateIfVisible() {
  if (!(m_status & kVisible) || !GetShadowWindow()) return;
  // The parent is recovered as the owner of the shadow window, which Create set.
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  if (owner) Update(owner);
}

CRect CWndShadow::GetShadowRect(const CRect& parentWindow) const {
  // With an image the borders alone decide the place; size and offset play no part.
  if (m_image) {
    return CRect(parentWindow.left - m_imageLeft, parentWindow.top - m_imageTop,
                 parentWindow.right + m_imageRight, parentWindow.bottom + m_imageBottom);
  }
  // The size pushes out every side and the offset shifts the whole. A window at (100, 100) to
  // (300, 200) with size 4 and offset 5, 5 gives (101, 101) to (309, 209).
  CRect rect(parentWindow.left + m_xOffset - m_size, parentWindow.top + m_yOffset - m_size, 0, 0);
  rect.right = rect.left + parentWindow.Width() + 2 * m_size;
  rect.bottom = rect.top + parentWindow.Height() + 2 * m_size;
  return rect;
}

std::vector<CWndShadow::Span> CWndShadow::ReadRegionSpans(HRGN region, int width, int height) {
  // One entry per window row even without a region, so callers can index by row.
  std::vector<Span> rows(static_cast<size_t>((std::max)(height, 0)), Span{0, 0});
  if (!region) return rows;
  for (int y = 0; y < height; ++y) {
    int first = 0;
    while (first < width && !::PtInRegion(region, first, y)) ++first;
    if (first >= width) continue;
    int last = width - 1;
    while (last > first && !::PtInRegion(region, last, y)) --last;
    // Only the outermost pixels of a row count, so a gap between them becomes part of the span.
    // Pixels 2 to 6 give {2, 7}.
    rows[y] = Span{first, last + 1};
  }
  return rows;
}

void CWndShadow::MakeShadow(const std::vector<Span>& windowRows, int width, int height,
                            std::vector<DWORD>& pixels) const {
  const int size = m_size;
  const int sharpness = m_sharpness;
  const int shadowWidth = width + 2 * size;
  const int shadowHeight = height + 2 * size;
  pixels.clear();
  // A negative size can use up a small window: width 30 with size -20 gives -10. The pixels are
  // then left empty.
  if (shadowWidth <= 0 || shadowHeight <= 0) return;
  pixels.assign(static_cast<size_t>(shadowWidth) * shadowHeight, 0);

  const std::vector<Span> rows = ShapeRows(windowRows, height, size, sharpness);
  // The same radius governs the brush and the rows StampEdges visits. It equals the distance from
  // the picture's border to the edge of the shape that ShapeRows returns for a plain rectangle.
  const int radius = (std::max)(sharpness, size);
  StampEdges(rows, MakeBrush(radius, size, sharpness, m_darkness, m_color), radius, shadowWidth,
             pixels);

  // The inside of the shape is filled after the stamping, so it overwrites the fading values that
  // the brushes left there.
  const DWORD full = Premultiplied(m_color, m_darkness);
  for (int g = 0; g < shadowHeight; ++g) {
    const Span& row = rows[g + 1];
    if (!IsEmpty(row)) FillRow(pixels, shadowWidth, g, row.left, row.right, full);
  }
  // Has to come last, because both the stamps and the fill also cover the window's own area.
  ClearUnderWindow(windowRows, width, height, shadowWidth, shadowHeight, pixels);
}

void CWndShadow::ClearUnderWindow(const std::vector<Span>& windowRows, int width, int height,
                                  int pictureWidth, int pictureHeight,
                                  std::vector<DWORD>& pixels) const {
  // Where the window's top-left pixel lies in the picture.
  const CRect picture = GetShadowRect(CRect(0, 0, width, height));
  // Measured with the window at the origin. With size 4 and offset 5 the picture starts at 1, so
  // originX is -1: window column 1 falls on picture column 0, and FillRow clips away column 0 of
  // the window.
  const int originX = -picture.left;
  const int originY = -picture.top;
  const int rowCount = (std::min)(height, static_cast<int>(windowRows.size()));
  for (int y = 0; y < rowCount; ++y) {
    const int row = y + originY;
    if (row < 0 || row >= pictureHeight || IsEmpty(windowRows[y])) continue;
    FillRow(pixels, pictureWidth, row, windowRows[y].left + originX, windowRows[y].right + originX,
            0);
  }
}

BOOL CWndShadow::DrawImageShadow(int width, int height, std::vector<DWORD>& pixels) const {
  // GDI+ draws straight into the pixels, in the premultiplied form the layered window takes.
  Gdiplus::Bitmap target(width, height, width * 4, PixelFormat32bppPARGB,
                         reinterpret_cast<BYTE*>(pixels.data()));
  // The bitmap only wraps the caller's vector, which must hold width * height pixels and stay in
  // place while it is drawn on.
  if (target.GetLastStatus() != Gdiplus::Ok) return FALSE;
  Gdiplus::Graphics graphics(&target);
  const int imageWidth = static_cast<int>(m_image->GetWidth());
  const int imageHeight = static_cast<int>(m_image->GetHeight());
  DrawImageFrameMid(&graphics, m_image, CRect(0, 0, width, height), 0, 0, imageWidth, imageHeight,
                    m_imageLeft, m_imageTop, m_imageRight + 1, m_imageBottom + 1);
  return TRUE;
}

HBITMAP CWndShadow::CreateShadowBitmap(HWND parent) const {
  CRect window;
  ::GetWindowRect(parent, &window);
  const int width = window.Width();
  const int height = window.Height();
  const CRect shadow = GetShadowRect(window);
  // Worked out in 64 bits so that the product compared with the limit cannot overflow.
  const long long pictureWidth = static_cast<long long>(shadow.right) - shadow.left;
  const long long pictureHeight = static_cast<long long>(shadow.bottom) - shadow.top;
  if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return nullptr;
  if (pictureWidth * pictureHeight > kMaxPicturePixels) {
    // Cuts the sides to the int range for the %d of the log line.
    const auto shown = [](long long side) {
      return static_cast<int>((std::min)(side, static_cast<long long>(INT_MAX)));
    };
    TavSystem::LogEvent(4, L"Shadow: a picture of %d x %d pixels is too large, none is shown",
                        shown(pictureWidth), shown(pictureHeight));
    return nullptr;
  }
  const int shadowWidth = static_cast<int>(pictureWidth);
  const int shadowHeight = static_cast<int>(pictureHeight);

  bool hasRegion = false;
  std::vector<Span> rows = WindowRows(parent, width, height, hasRegion);
  std::vector<DWORD> pixels;
  if (m_image) {
    pixels.assign(static_cast<size_t>(shadowWidth) * shadowHeight, 0);
    // A failure does not stop here: the pixels were zeroed, so the result is a fully clear picture
    // of the right size.
    if (!DrawImageShadow(shadowWidth, shadowHeight, pixels)) {
      TavSystem::LogEvent(4, L"Shadow: the image could not be drawn at %d x %d", shadowWidth,
                          shadowHeight);
    }
    // A window without a region is its whole rectangle.
    if (!hasRegion) rows.assign(static_cast<size_t>(height), Span{0, width});
    ClearUnderWindow(rows, width, height, shadowWidth, shadowHeight, pixels);
  } else {
    // Without a region the rows are all empty, so the computed picture is wholly transparent. Only
    // the image path above puts the full rectangle in their place.
    MakeShadow(rows, width, height, pixels);
  }
  HBITMAP dib = BottomUpDib(pixels, shadowWidth, shadowHeight);
  if (!dib) {
    TavSystem::LogEvent(4, L"Shadow: no picture of %d x %d could be made", shadowWidth,
                        shadowHeight);
  }
  return dib;
}

void CWndShadow::Update(HWND parent) {
  // Reset before anything can return early, so one stale mark leads to one attempt and not to a
  // retry at every paint.
  m_updatePending = false;
  if (!GetShadowWindow() || !s_updateLayeredWindow) return;
  CRect window;
  ::GetWindowRect(parent, &window);
  CRect place = GetShadowRect(window);
  CBitmap picture;
  if (!picture.Attach(CreateShadowBitmap(parent))) {
    // One clear pixel where the shadow would begin.
    place = CRect(place.TopLeft(), CSize(1, 1));
    // A picture of a single transparent pixel makes the shadow vanish while its window stays in
    // place for the next redraw.
    if (!picture.Attach(BottomUpDib(std::vector<DWORD>(1, 0), 1, 1))) return;
  }
  PushPicture(picture, place);
}

BOOL CWndShadow::PushPicture(HBITMAP picture, const CRect& place) {
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return FALSE;
  // Kept to be selected back at the end, since GDI does not delete a bitmap that is still selected
  // into a device context.
  HGDIOBJ previous = ::SelectObject(memory.GetSafeHdc(), picture);
  ::SetWindowPos(m_hWnd, nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOREDRAW);
  POINT destination = {place.left, place.top};
  SIZE size = {place.Width(), place.Height()};
  POINT source = {0, 0};
  // The constant alpha of 255 leaves the opacity to the pixels alone; AC_SRC_ALPHA expects them
  // premultiplied.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Hands over position, size and content in one call, so the layered window takes the picture's
  // size here and not through SetWindowPos.
  const BOOL pushed = s_updateLayeredWindow(m_hWnd, nullptr, &destination, &size,
                                            memory.GetSafeHdc(), &source, 0, &blend, ULW_ALPHA);
  if (!pushed) {
    TavSystem::LogEvent(4, L"Shadow: the layered window was not updated (error %u)",
                        ::GetLastError());
  }
  ::SelectObject(memory.GetSafeHdc(), previous);
  return pushed;
}

// Shown without activation, so the focus stays where it is. The flag changes together with the
// window here and in Hide, and the other methods test the flag.
void CWndShadow::Show() {
  ::ShowWindow(m_hWnd, SW_SHOWNA);
  m_status |= kVisible;
}

void CWndShadow::Hide() {
  ::ShowWindow(m_hWnd, SW_HIDE);
  m_status &= static_cast<BYTE>(~kVisible);
}

LRESULT CALLBACK CWndShadow::ParentProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = Hooks().find(hWnd);
  if (found == Hooks().end()) return ::DefWindowProcW(hWnd, message, wParam, lParam);
  // Copied: the shadow's own step, and the previous procedure, may end the entry.
  const Hook hook = found->second;
  // The shadow acts before the parent's own procedure sees the message.
  if (hook.shadow) hook.shadow->OnParentMessage(hWnd, message, wParam, lParam);
  // The last message a window receives. The entry goes now, and the copy above still carries the
  // procedure to pass it to.
  if (message == WM_NCDESTROY) Unhook(hWnd, true);
  return hook.previous ? ::CallWindowProcW(hook.previous, hWnd, message, wParam, lParam)
                       : ::DefWindowProcW(hWnd, message, wParam, lParam);
}

void CWndShadow::Unhook(HWND parent, bool parentGoing) {
  auto found = Hooks().find(parent);
  if (found == Hooks().end()) return;
  const auto ours = reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc);
  // When another procedure has been put in front since, writing the old one back would cut that
  // one out of the chain, so it is left alone.
  const bool restored = ::GetWindowLongPtrW(parent, GWLP_WNDPROC) == ours;
  if (restored) {
    ::SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.previous));
  }
  // A procedure put in front of ours still calls it: the entry stays to pass messages on.
  if (restored || parentGoing) Hooks().erase(found);
}

void CWndShadow::OnParentMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // The system may have taken the owned shadow window already.
      if (GetShadowWindow() && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
      // From here GetShadowWindow returns null, and the cleared status turns the later size and
      // show messages into no-ops.
      m_hWnd = static_cast<HWND>(INVALID_HANDLE_VALUE);
      m_status = 0;
      break;
    case WM_MOVE:
      // A move leaves the picture valid, so only the position changes and nothing is redrawn.
      if (m_status & kVisible) {
        CRect window;
        ::GetWindowRect(parent, &window);
        const CRect shadow = GetShadowRect(window);
        ::SetWindowPos(m_hWnd, nullptr, shadow.left, shadow.top, 0, 0,
                       SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
      }
      break;
    case WM_SIZE:
      OnParentSize(parent, wParam, lParam);
      break;
    case WM_PAINT:
      // Catches up on a redraw that OnParentSize or OnParentShowWindow put off.
      if (m_updatePending) Update(parent);
      break;
    case WM_EXITSIZEMOVE:
      // Redraws at the end of a drag even when nothing is pending; Update clears the mark, so the
      // next paint does not repeat it.
      if (m_status & kVisible) Update(parent);
      break;
    case WM_SHOWWINDOW:
      OnParentShowWindow(parent, static_cast<BOOL>(wParam));
      break;
    default:
      break;
  }
}

void CWndShadow::OnParentSize(HWND parent, WPARAM type, LPARAM size) {
  if (!(m_status & kEnabled)) return;
  if (type == SIZE_MAXIMIZED || type == SIZE_MINIMIZED) {
    Hide();
  } else if (::IsWindowVisible(parent)) {
    const DWORD now = static_cast<DWORD>(size);
    // Growing during a drag only marks the shadow stale; the end of the drag or the next paint
    // draws it once.
    if (LOWORD(now) > LOWORD(m_lastParentSize) || HIWORD(now) > HIWORD(m_lastParentSize)) {
      // Growth of either side is enough: 310 x 190 after 300 x 200 waits.
      m_updatePending = true;
    } else {
      // A window that kept its size or shrank is redrawn at once, since the old picture would
      // stick out too far.
      Update(parent);
    }
    if (!(m_status & kVisible)) Show();
  }
  // Recorded for minimised and maximised windows too. Minimising reports 0 x 0, so the restore
  // counts as growth and waits for the paint, while a restore from maximised usually shrinks and
  // is drawn at once.
  m_lastParentSize = static_cast<DWORD>(size);
}

void CWndShadow::OnParentShowWindow(HWND parent, BOOL showing) {
  if (!(m_status & kEnabled) || (m_status & kDisabled)) return;
  if (!showing) {
    Hide();
    m_status &= static_cast<BYTE>(~kParentVisible);
    return;
  }
  m_updatePending = true;
  m_status |= kParentVisible;
  // Keeps the old picture off the screen until a size message shows the shadow again.
  Hide();
  // The parent is not visible yet while this message runs: the size message comes back once
  // it is, and shows the shadow through the size rule.
  if (::GetWindowLongW(parent, GWL_STYLE) & WS_POPUP) {
    CRect client;
    ::GetClientRect(parent, &client);
    ::PostMessageW(parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  }
}
