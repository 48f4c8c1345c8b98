// The drop shadow: its picture computed from spans (without a window), the picture it builds
// for a real window's region and image, and its layered window following a plain popup parent
// through moves, sizes, maximising, hiding and destruction under the test display.
#include "windows/CWndShadow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CWnd.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestImageFile.h"

namespace {

using Span = CWndShadow::Span;

const wchar_t kParentClass[] = L"CWndShadowTestParent";
// The top byte is the alpha: 0x96 is 150. Premultiplying scales the colour bytes by that alpha,
// and for black they stay 0.
const DWORD kHardBlack = 0x96000000;  // darkness 150 of black, premultiplied

HINSTANCE Module() {
  return ::GetModuleHandleW(nullptr);
}

// The shadow's process-wide set-up: done by the first test of the process that needs it.
void InitializeShadows() {
  CWndShadow::Initialize(Module());
}

// The class can be registered only once in the process, while each TestParent asks for it. The
// static runs the registration on the first call and keeps its result, so a failure is remembered
// too.
bool RegisterParentClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = Module();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kParentClass;
    return ::RegisterClassExW(&windowClass) != 0;
  }();
  return registered;
}

// A plain top-level popup with a window region, as the dialog gives itself one; destroyed at
// the end unless the test destroyed it.
class TestParent {
 public:
  // A failure leaves hWnd null, so a test asserts hWnd before it uses the parent. The style is a
  // parameter because one test needs a parent that is never shown.
  explicit TestParent(CRect rect, HRGN region = nullptr, DWORD style = WS_POPUP | WS_VISIBLE) {
    if (!RegisterParentClass()) return;
    hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, kParentClass, L"", style, rect.left, rect.top,
                             rect.Width(), rect.Height(), nullptr, nullptr, Module(), nullptr);
    if (!hWnd) return;
    // A window region is measured from the window's own top left corner, not from the screen's, so
    // the default one starts at 0,0 wherever the window lies.
    if (!region) region = ::CreateRectRgn(0, 0, rect.Width(), rect.Height());
    // After a successful call the system owns the region and it must not be deleted or used again.
    // Only a refused region is still ours to delete.
    if (!::SetWindowRgn(hWnd, region, FALSE)) ::DeleteObject(region);
  }
  ~TestParent() {
    if (::IsWindow(hWnd)) ::DestroyWindow(hWnd);
  }
  TestParent(const TestParent&) = delete;
  TestParent& operator=(const TestParent&) = delete;

  HWND hWnd = nullptr;
};

CRect WindowRect(HWND hWnd) {
  CRect rect;
  ::GetWindowRect(hWnd, &rect);
  return rect;
}

// One span for each row, with the right end exclusive: a row 20 wide is {0, 20} and covers the
// pixels 0 to 19.
std::vector<Span> RectRows(int width, int height) {
  return std::vector<Span>(static_cast<size_t>(height), Span{0, width});
}

int Alpha(DWORD pixel) {
  return static_cast<int>(pixel >> 24);
}

// An L: a full-width band over the top third, and a left column below it.
HRGN MakeLRegion(int width, int height) {
  // For 40 x 30 the band is rows 0 to 9 at full width and the column is 10 pixels wide in rows 10
  // to 29. The caller owns the returned region: it deletes it or hands it to TestParent.
  HRGN shape = ::CreateRectRgn(0, 0, width, height / 3);
  HRGN column = ::CreateRectRgn(0, height / 3, width / 4, height);
  ::CombineRgn(shape, shape, column, RGN_OR);
  ::DeleteObject(column);
  return shape;
}

// The bitmap's pixels as top-down rows, whatever its own row order.
std::vector<DWORD> ReadTopDown(HBITMAP bitmap, int& width, int& height) {
  BITMAP info = {};
  // A missing bitmap leaves both sizes at 0. If only the later pixel read fails, the sizes are set
  // and the vector comes back empty, so callers look at both.
  width = height = 0;
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) return {};
  width = info.bmWidth;
  height = info.bmHeight;
  BITMAPINFO request = {};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = width;
  // A negative height asks GetDIBits for the top row first. With 32 bits a pixel the rows need no
  // padding, so width * height values hold the picture and pixels[y * width + x] finds a pixel.
  request.bmiHeader.biHeight = -height;
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
  HDC screen = ::GetDC(nullptr);
  const int rows = ::GetDIBits(screen, bitmap, 0, height, pixels.data(), &request, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // A partly read picture counts as none, so that no test compares rows that were never filled.
  return rows == height ? pixels : std::vector<DWORD>();
}

// The picture the shadow would push for the parent now, read back from its DIB.
std::vector<DWORD> ShadowPicture(const CWndShadow& shadow, HWND parent, int& width, int& height) {
  CBitmap picture;
  // CreateShadowBitmap hands over a new bitmap. The local CBitmap takes it and, as in MFC, deletes
  // it on return, so only the copied pixels leave this function.
  picture.Attach(shadow.CreateShadowBitmap(parent));
  return ReadTopDown(picture, width, height);
}

// Everything a setter can change, as the shadow shows it.
struct Look {
  CRect rect;
  std::vector<DWORD> pixels;
  bool operator==(const Look& other) const { return rect == other.rect && pixels == other.pixels; }
};
// Neither call needs a window, so the look of a shadow without a parent can be taken. The 30 x 20
// window is fixed because two looks are comparable only for the same size.
Look LookOf(const CWndShadow& shadow) {
  Look look;
  look.rect = shadow.GetShadowRect(CRect(0, 0, 30, 20));
  shadow.MakeShadow(RectRows(30, 20), 30, 20, look.pixels);
  return look;
}

}  // namespace

TEST(CWndShadow, InitializeRegistersTheClassOnce) {
  InitializeShadows();
  // InitializeShadows has registered the class by now, in this test or in an earlier one, so this
  // call is a repeat whatever order the tests run in, and it has to report FALSE.
  EXPECT_FALSE(CWndShadow::Initialize(Module()));
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(::GetClassInfoExW(Module(), L"VoskShadowWnd", &info));
  EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW), info.style);
}

TEST(CWndShadow, HardShadowLiesOnlyWhereTheOffsetsPushItPastTheWindow) {
  struct Case {
    int x, y;
    COLORREF color;
    DWORD full;
  };
  // The second colour shows the premultiplying at alpha 150: red 255 becomes 150 (0x96), green 128
  // becomes 75 (0x4B) and blue stays 0. With offsets 0,0 the whole picture lies under the window,
  // so each pixel is expected to be 0 and the full colour appears nowhere.
  const Case cases[] = {{5, 5, RGB(0, 0, 0), kHardBlack},
                        {-3, 2, RGB(255, 128, 0), 0x96964B00},
                        {0, 0, RGB(0, 0, 0), kHardBlack}};
  const int width = 20, height = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offsets " << c.x << "," << c.y);
    CWndShadow shadow;
    ASSERT_TRUE(shadow.SetSharpness(0));
    ASSERT_TRUE(shadow.SetSize(0));
    ASSERT_TRUE(shadow.SetPosition(c.x, c.y));
    ASSERT_TRUE(shadow.SetColor(c.color));
    std::vector<DWORD> pixels;
    shadow.MakeShadow(RectRows(width, height), width, height, pixels);
    // With size 0 the picture is exactly as large as the window; the offsets move it but do not
    // enlarge it.
    ASSERT_EQ(static_cast<size_t>(width * height), pixels.size());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The picture's pixel (x, y) lies over the window's pixel (x + offset x, y + offset y).
        const bool underWindow =
            x + c.x >= 0 && x + c.x < width && y + c.y >= 0 && y + c.y < height;
        // With offsets 5,5 the pixel (14, 4) lies over the window's last pixel (19, 9) and stays
        // clear, while (15, 0) lies over column 20, just past the window, and has the full colour.
        ASSERT_EQ(underWindow ? 0u : c.full, pixels[y * width + x]) << "at " << x << "," << y;
      }
    }
  }
}

TEST(CWndShadow, SoftEdgeFadesOutwardFromTheWindow) {
  // Offsets 0: the shadow shows only as the soft ring around the window. Expected alphas of the
  // ring from the picture's edge inward, by the brush rule (t = size - sharpness when larger).
  struct Case {
    int size, sharpness;
    std::vector<int> ring;
  };
  // Both rings follow min(150, 150 * (i + 1) / (sharpness + 1)). Sharpness 5 climbs in steps of 25
  // and a size of 4 ends it at 100, before full darkness. Sharpness 2 climbs in steps of 50, is
  // full at the third pixel and stays there for the rest of the 6.
  const Case cases[] = {{4, 5, {25, 50, 75, 100}}, {6, 2, {50, 100, 150, 150, 150, 150}}};
  const int width = 40, height = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", sharpness " << c.sharpness);
    CWndShadow shadow;
    ASSERT_TRUE(shadow.SetSize(c.size));
    ASSERT_TRUE(shadow.SetSharpness(c.sharpness));
    ASSERT_TRUE(shadow.SetPosition(0, 0));
    std::vector<DWORD> pixels;
    shadow.MakeShadow(RectRows(width, height), width, height, pixels);
    // The picture grows by the size on each of the four sides: size 4 makes 48 x 38 out of 40 x
    // 30.
    const int w = width + 2 * c.size, h = height + 2 * c.size;
    ASSERT_EQ(static_cast<size_t>(w * h), pixels.size());
    auto at = [&](int x, int y) { return pixels[y * w + x]; };
    for (DWORD pixel : pixels) {
      ASSERT_LE(Alpha(pixel), 150);
      ASSERT_EQ(0u, pixel & 0x00FFFFFF);  // black stays black when premultiplied
    }
    const int n = static_cast<int>(c.ring.size());
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << "ring pixel " << i);
      // The four sides are sampled at their middles, away from the corners, where the distance to
      // two edges would count. The tolerance of 1 allows for rounding.
      EXPECT_NEAR(c.ring[i], Alpha(at(i, h / 2)), 1);          // left
      EXPECT_NEAR(c.ring[i], Alpha(at(w - 1 - i, h / 2)), 1);  // right
      EXPECT_NEAR(c.ring[i], Alpha(at(w / 2, i)), 1);          // top
      EXPECT_NEAR(c.ring[i], Alpha(at(w / 2, h - 1 - i)), 1);  // bottom
    }
    // The ring is exactly c.size pixels wide, so column c.size is the first one under the window
    // and has to be clear already.
    EXPECT_EQ(0u, at(c.size, h / 2));  // the window's own first column
    EXPECT_EQ(0u, at(w / 2, h / 2));
  }
}

TEST(CWndShadow, RegionRowsComeFromPixelTests) {
  HRGN region = MakeLRegion(40, 30);
  const std::vector<Span> rows = CWndShadow::ReadRegionSpans(region, 40, 30);
  ::DeleteObject(region);
  ASSERT_EQ(30u, rows.size());
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(0, rows[y].left) << y;
    // MakeLRegion gives the band 30 / 3 = 10 rows of full width, and the column below it 40 / 4 =
    // 10 pixels.
    EXPECT_EQ(y < 10 ? 40 : 10, rows[y].right) << y;
  }
  const std::vector<Span> none = CWndShadow::ReadRegionSpans(nullptr, 40, 3);
  ASSERT_EQ(3u, none.size());
  // A null region still yields one span for each row, so callers can index by row. Any span whose
  // right end is not past its left counts as empty; the exact numbers are left open.
  for (const Span& row : none) EXPECT_LE(row.right, row.left);
}

TEST(CWndShadow, PictureOfAnLShapedWindowKeepsItsRowsInOrder) {
  InitializeShadows();
  TestParent parent(CRect(100, 100, 140, 130), MakeLRegion(40, 30));
  ASSERT_TRUE(parent.hWnd);
  CWndShadow shadow;
  // Sharpness 0 gives hard edges, so a pixel is either clear or kHardBlack. Size and offsets keep
  // their defaults, 0 and 5,5, on which the pixel checks below depend.
  ASSERT_TRUE(shadow.SetSharpness(0));
  int width = 0, height = 0;
  const std::vector<DWORD> pixels = ShadowPicture(shadow, parent.hWnd, width, height);
  ASSERT_EQ(40, width);
  ASSERT_EQ(30, height);
  ASSERT_EQ(1200u, pixels.size());

  // A second region of the same shape is needed because the first one went to the window. An L
  // differs from its mirror image, so rows in the wrong order would make the two pictures unequal.
  HRGN region = MakeLRegion(40, 30);
  std::vector<DWORD> expected;
  shadow.MakeShadow(CWndShadow::ReadRegionSpans(region, 40, 30), 40, 30, expected);
  ::DeleteObject(region);
  EXPECT_EQ(expected, pixels);
  auto at = [&](int x, int y) { return pixels[y * width + x]; };
  // Each check adds the offset 5,5 to find the window's pixel. (30, 2) lies over (35, 7), inside
  // the band, so it is clear. (30, 8) is still in the band's own shape but lies over (35, 13),
  // which is outside the L, so it shows.
  EXPECT_EQ(0u, at(30, 2));          // over the band of the L
  EXPECT_EQ(kHardBlack, at(30, 8));  // the band's shadow, beside the column
  EXPECT_EQ(0u, at(30, 20));         // no shape there
  EXPECT_EQ(kHardBlack, at(7, 20));  // the column's shadow, right of it
  EXPECT_EQ(0u, at(2, 20));          // over the column
}

TEST(CWndShadow, ComputedShadowWindowSurroundsTheParent) {
  InitializeShadows();
  TestParent parent(CRect(100, 100, 300, 200));
  ASSERT_TRUE(parent.hWnd);
  CWndShadow shadow;
  ASSERT_TRUE(shadow.SetSize(4));
  ASSERT_TRUE(shadow.Create(parent.hWnd));
  HWND window = shadow.GetShadowWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(&shadow, CWndShadow::FromParent(parent.hWnd));
  // The system keeps an owned window above its owner and destroys it along with the owner.
  EXPECT_EQ(parent.hWnd, ::GetWindow(window, GW_OWNER));
  const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
  // Layered lets the window have alpha for each pixel; with transparent added, mouse input goes
  // through it to what lies below.
  EXPECT_EQ(WS_EX_LAYERED | WS_EX_TRANSPARENT, exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT));
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_TRUE(shadow.IsShadowVisible());
  // Four pixels past every side, shifted five right and down.
  EXPECT_EQ(CRect(101, 101, 309, 209), WindowRect(window));
}

TEST(CWndShadow, ImageShadowFramesTheParentAndLeavesItUncovered) {
  InitializeShadows();
  // Red borders of 10 pixels round a blue centre.
  std::unique_ptr<Gdiplus::Bitmap> image(TestImageFile::MakeBitmap(30, 30, [](int x, int y) {
    const bool border = x < 10 || y < 10 || x >= 20 || y >= 20;
    return border ? Gdiplus::ARGB(0xFFFF0000) : Gdiplus::ARGB(0xFF0000FF);
  }));
  ASSERT_TRUE(image);
  TestParent parent(CRect(100, 100, 300, 200));
  ASSERT_TRUE(parent.hWnd);
  CWndShadow shadow;
  // The borders passed here match the red frame, so the blue centre belongs to the part that would
  // cover the window. The test keeps the image, which is declared before the shadow and so
  // outlives it.
  shadow.SetImage(image.get(), 10, 10, 10, 10);
  ASSERT_TRUE(shadow.SetPosition(0, 0));
  ASSERT_TRUE(shadow.Create(parent.hWnd));
  EXPECT_EQ(CRect(90, 90, 310, 210), WindowRect(shadow.GetShadowWindow()));

  int width = 0, height = 0;
  const std::vector<DWORD> pixels = ShadowPicture(shadow, parent.hWnd, width, height);
  // The window is 200 x 100 and the borders add 10 on each side. In the picture the window
  // therefore takes x 10 to 209 and y 10 to 109, the range the loop below samples.
  ASSERT_EQ(220, width);
  ASSERT_EQ(120, height);
  ASSERT_FALSE(pixels.empty());
  auto at = [&](int x, int y) { return pixels[y * width + x]; };
  EXPECT_EQ(0xFFFF0000u, at(0, 0));
  EXPECT_EQ(0xFFFF0000u, at(5, 60));
  EXPECT_EQ(0xFFFF0000u, at(110, 5));
  EXPECT_EQ(0xFFFF0000u, at(215, 60));
  EXPECT_EQ(0xFFFF0000u, at(110, 115));
  // The shadow window lies above its owner: nothing of it may cover the window.
  for (int y = 10; y < 110; y += 7) {
    for (int x = 10; x < 210; x += 7) ASSERT_EQ(0u, at(x, y)) << x << "," << y;
  }
}

TEST(CWndShadow, FollowsTheParentsMovesAndSizes) {
  InitializeShadows();
  TestParent parent(CRect(100, 100, 300, 200));
  ASSERT_TRUE(parent.hWnd);
  CWndShadow shadow;
  ASSERT_TRUE(shadow.SetSize(4));
  ASSERT_TRUE(shadow.Create(parent.hWnd));
  HWND window = shadow.GetShadowWindow();

  ::SetWindowPos(parent.hWnd, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Checked without pumping: SetWindowPos sends the move message before it returns, and the shadow
  // has to have moved by then. The left edge is 150 + 5 - 4 = 151.
  EXPECT_EQ(CRect(151, 121, 359, 229), WindowRect(window));

  // Growing is drawn once the parent paints.
  ::SetWindowPos(parent.hWnd, nullptr, 0, 0, 250, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The position is unchanged, and the size is the parent's 250 x 120 plus 4 on each side.
  const CRect grown(151, 121, 151 + 258, 121 + 128);
  EXPECT_TRUE(MessagePump::RunUntil([&] { return WindowRect(window) == grown; }))
      << "still " << WindowRect(window).Width() << " x " << WindowRect(window).Height();

  // Shrinking is drawn at once.
  ::SetWindowPos(parent.hWnd, nullptr, 0, 0, 150, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // No messages are pumped in between, so the smaller shadow, 150 + 8 by 80 + 8, has to be in
  // place when SetWindowPos returns.
  EXPECT_EQ(CRect(151, 121, 151 + 158, 121 + 88), WindowRect(window));
}

TEST(CWndShadow, HidesWhileMaximisedAndComesBackOnRestore) {
  InitializeShadows();
  TestParent parent(CRect(100, 100, 300, 200));
  ASSERT_TRUE(parent.hWnd);
  CWndShadow shadow;
  ASSERT_TRUE(shadow.SetSize(4));
  ASSERT_TRUE(shadow.Create(parent.hWnd));
  HWND window = shadow.GetShadowWindow();

  ::ShowWindow(parent.hWnd, SW_MAXIMIZE);
  ASSERT_TRUE(::IsZoomed(parent.hWnd));
  // Hiding is checked at once, while the return after the restore is checked only once the queue
  // has been drained, so it may depend on posted or paint messages.
  EXPECT_FALSE(::IsWindowVisible(window));
  EXPECT_FALSE(shadow.IsShadowVisible());

  ::ShowWindow(parent.hWnd, SW_RESTORE);
  MessagePump::Drain();
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_TRUE(shadow.IsShadowVisible());
  EXPECT_EQ(CRect(101, 101, 309, 209), WindowRect(window));
}

TEST(CWndShadow, HidesWithTheParentAndComesBackWhenItShows) {
  InitializeShadows();
  TestParent parent(CRect(100, 100, 300, 200));
  ASSERT_TRUE(parent.hWnd);
  CWndShadow shadow;
  ASSERT_TRUE(shadow.Create(parent.hWnd));
  HWND window = shadow.GetShadowWindow();

  ::ShowWindow(parent.hWnd, SW_HIDE);
  EXPECT_FALSE(::IsWindowVisible(window));
  ::SetWindowPos(parent.hWnd, nullptr, 120, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  ::ShowWindow(parent.hWnd, SW_SHOWNOACTIVATE);
  // Showing again may take queued messages, so both checks wait. The parent was moved to 120,110
  // while hidden, and the default offset of 5 puts the shadow at 125,115.
  EXPECT_TRUE(MessagePump::RunUntil([&] { return ::IsWindowVisible(window) == TRUE; }));
  EXPECT_TRUE(
      MessagePump::RunUntil([&] { return WindowRect(window).TopLeft() == CPoint(125, 115); }));
  EXPECT_EQ(CSize(200, 100), WindowRect(window).Size());
}

TEST(CWndShadow, SettersRefuseValuesOutOfRangeAndKeepTheRest) {
  struct Case {
    const char* what;
    std::function<BOOL(CWndShadow&)> set;
    BOOL accepted;
  };
  // The values sit on both sides of each limit: darkness 0 to 255, size and offsets -20 to 20,
  // sharpness 0 to 20.
  const Case cases[] = {
      {"darkness 300", [](CWndShadow& s) { return s.SetDarkness(300); }, FALSE},
      {"darkness -1", [](CWndShadow& s) { return s.SetDarkness(-1); }, FALSE},
      {"darkness 255", [](CWndShadow& s) { return s.SetDarkness(255); }, TRUE},
      {"darkness 0", [](CWndShadow& s) { return s.SetDarkness(0); }, TRUE},
      {"size 21", [](CWndShadow& s) { return s.SetSize(21); }, FALSE},
      {"size -21", [](CWndShadow& s) { return s.SetSize(-21); }, FALSE},
      {"size 20", [](CWndShadow& s) { return s.SetSize(20); }, TRUE},
      {"size -20", [](CWndShadow& s) { return s.SetSize(-20); }, TRUE},
      {"sharpness -1", [](CWndShadow& s) { return s.SetSharpness(-1); }, FALSE},
      {"sharpness 21", [](CWndShadow& s) { return s.SetSharpness(21); }, FALSE},
      {"sharpness 20", [](CWndShadow& s) { return s.SetSharpness(20); }, TRUE},
      {"sharpness 0", [](CWndShadow& s) { return s.SetSharpness(0); }, TRUE},
      {"position -21,0", [](CWndShadow& s) { return s.SetPosition(-21, 0); }, FALSE},
      {"position 0,21", [](CWndShadow& s) { return s.SetPosition(0, 21); }, FALSE},
      {"position 20,-20", [](CWndShadow& s) { return s.SetPosition(20, -20); }, TRUE},
      {"colour", [](CWndShadow& s) { return s.SetColor(RGB(10, 20, 30)); }, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWndShadow shadow;
    const Look before = LookOf(shadow);
    EXPECT_EQ(c.accepted, c.set(shadow));
    // A refused value has to leave the look as it was and an accepted one has to change it. An
    // accepted case added here must therefore differ visibly from the default, or it fails.
    EXPECT_EQ(!c.accepted, LookOf(shadow) == before);
  }
}

TEST(CWndShadow, SetterRedrawsAVisibleShadowAtOnce) {
  InitializeShadows();
  TestParent parent(CRect(100, 100, 300, 200));
  ASSERT_TRUE(parent.hWnd);
  CWndShadow shadow;
  ASSERT_TRUE(shadow.Create(parent.hWnd));
  HWND window = shadow.GetShadowWindow();
  EXPECT_EQ(CRect(105, 105, 305, 205), WindowRect(window));
  ASSERT_TRUE(shadow.SetSize(6));
  // Each setter takes effect without pumping. Size 6 with the offset 5 puts the left edge at 100 +
  // 5 - 6 = 99 and the right one at 300 + 5 + 6 = 311; without the offset they become 94 and 306.
  EXPECT_EQ(CRect(99, 99, 311, 211), WindowRect(window));
  ASSERT_TRUE(shadow.SetPosition(0, 0));
  EXPECT_EQ(CRect(94, 94, 306, 206), WindowRect(window));
}

TEST(CWndShadow, GoesWithItsParent) {
  InitializeShadows();
  // Declared outside the block so that it outlives its first parent and can be given a second one.
  CWndShadow shadow;
  HWND window = nullptr;
  {
    TestParent parent(CRect(100, 100, 300, 200));
    ASSERT_TRUE(parent.hWnd);
    ASSERT_TRUE(shadow.Create(parent.hWnd));
    window = shadow.GetShadowWindow();
    ASSERT_TRUE(::DestroyWindow(parent.hWnd));
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(nullptr, CWndShadow::FromParent(parent.hWnd));
    EXPECT_EQ(nullptr, shadow.GetShadowWindow());
    EXPECT_FALSE(shadow.IsShadowVisible());
  }
  // Nothing of the old parent is left behind: the object shadows a new one.
  TestParent next(CRect(120, 120, 220, 180));
  ASSERT_TRUE(next.hWnd);
  EXPECT_TRUE(shadow.Create(next.hWnd));
  EXPECT_TRUE(::IsWindowVisible(shadow.GetShadowWindow()));
}

TEST(CWndShadow, OneShadowPerParentAndOneParentPerShadow) {
  InitializeShadows();
  TestParent parent(CRect(100, 100, 300, 200));
  TestParent other(CRect(400, 100, 500, 200));
  ASSERT_TRUE(parent.hWnd && other.hWnd);
  // Taken before any Create, to show below that a refused Create leaves the other window's
  // procedure alone.
  const LONG_PTR otherProc = ::GetWindowLongPtrW(other.hWnd, GWLP_WNDPROC);
  CWndShadow first;
  CWndShadow second;
  ASSERT_TRUE(first.Create(parent.hWnd));
  EXPECT_FALSE(second.Create(parent.hWnd));
  EXPECT_EQ(nullptr, second.GetShadowWindow());
  EXPECT_EQ(&first, CWndShadow::FromParent(parent.hWnd));
  // The shadow already has a parent and refuses a second one instead of moving over to it.
  EXPECT_FALSE(first.Create(other.hWnd));
  EXPECT_EQ(nullptr, CWndShadow::FromParent(other.hWnd));
  EXPECT_EQ(otherProc, ::GetWindowLongPtrW(other.hWnd, GWLP_WNDPROC));

  // Messages still pass through one hook, once: the shadow follows and the window goes.
  HWND window = first.GetShadowWindow();
  ::SetWindowPos(parent.hWnd, nullptr, 110, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(CPoint(115, 105), WindowRect(window).TopLeft());
  ASSERT_TRUE(::DestroyWindow(parent.hWnd));
  EXPECT_FALSE(::IsWindow(window));
}

namespace {
// The procedure that RecordingProc replaced. It has to be set before the window gets its next
// message, because RecordingProc passes each message on to it.
WNDPROC g_behindRecorder = nullptr;
int g_recorded = 0;
LRESULT CALLBACK RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ++g_recorded;
  return ::CallWindowProcW(g_behindRecorder, hWnd, message, wParam, lParam);
}
}  // namespace

TEST(CWndShadow, ParentOutlivingTheObjectKeepsAWorkingProcedure) {
  InitializeShadows();
  // The shadow can put the old procedure back only while its own is the window's current one. With
  // RecordingProc in front, the shadow's procedure is still called through g_behindRecorder after
  // the object is gone, and it has to keep passing messages on.
  for (bool procedureInFront : {false, true}) {
    SCOPED_TRACE(procedureInFront ? "another procedure in front" : "ours in front");
    TestParent parent(CRect(100, 100, 300, 200));
    ASSERT_TRUE(parent.hWnd);
    const LONG_PTR original = ::GetWindowLongPtrW(parent.hWnd, GWLP_WNDPROC);
    HWND window = nullptr;
    {
      CWndShadow shadow;
      ASSERT_TRUE(shadow.Create(parent.hWnd));
      window = shadow.GetShadowWindow();
      if (procedureInFront) {
        g_recorded = 0;
        g_behindRecorder = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            parent.hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));
      }
    }
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(nullptr, CWndShadow::FromParent(parent.hWnd));
    // With the recorder in front the window's current procedure is RecordingProc, so the
    // comparison with the original holds only in the other case.
    if (!procedureInFront) {
      EXPECT_EQ(original, ::GetWindowLongPtrW(parent.hWnd, GWLP_WNDPROC));
    }
    // Messages reach the window's own procedure, through whatever lies in front.
    ::SetWindowTextW(parent.hWnd, L"still answering");
    wchar_t text[32] = {};
    ::GetWindowTextW(parent.hWnd, text, 32);
    EXPECT_STREQ(L"still answering", text);
    ::SetWindowPos(parent.hWnd, nullptr, 0, 0, 220, 120,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (procedureInFront) {
      EXPECT_GT(g_recorded, 0);
    }
    EXPECT_TRUE(::DestroyWindow(parent.hWnd));
  }
}

namespace {
class RecordingWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MOVE) ++moves;
    // Passed on after counting, so that whatever procedure lies behind the object, the shadow's
    // included, still sees the message.
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int moves = 0;
};
}  // namespace

TEST(CWndShadow, WorksWithAWindowObjectsOwnProcedure) {
  InitializeShadows();
  // The order decides whose procedure is in front: the one installed last gets messages first and
  // has to pass them to the other. Moves and destruction have to reach both either way.
  for (bool objectFirst : {true, false}) {
    SCOPED_TRACE(objectFirst ? "window object first" : "shadow first");
    TestParent parent(CRect(100, 100, 300, 200));
    ASSERT_TRUE(parent.hWnd);
    HWND hWnd = parent.hWnd;
    RecordingWnd object;
    CWndShadow shadow;
    if (objectFirst) {
      ASSERT_TRUE(object.SubclassWindow(hWnd));
    }
    ASSERT_TRUE(shadow.Create(hWnd));
    if (!objectFirst) {
      ASSERT_TRUE(object.SubclassWindow(hWnd));
    }
    HWND window = shadow.GetShadowWindow();

    ::SetWindowPos(hWnd, nullptr, 130, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_GT(object.moves, 0);
    EXPECT_EQ(CPoint(135, 105), WindowRect(window).TopLeft());

    // Destroyed through the object, so both hooks see the window's last messages. Afterwards hWnd
    // serves only as a key, to show that neither map still holds it.
    ASSERT_TRUE(object.DestroyWindow());
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(nullptr, object.GetSafeHwnd());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
    EXPECT_EQ(nullptr, CWndShadow::FromParent(hWnd));
    EXPECT_EQ(nullptr, shadow.GetShadowWindow());
  }
}

TEST(CWndShadow, ImageBordersAreKeptWithinTheirRange) {
  DialogTestSystem system;  // for the log
  std::unique_ptr<Gdiplus::Bitmap> image(
      TestImageFile::MakeBitmap(30, 30, [](int, int) { return Gdiplus::ARGB(0); }));
  ASSERT_TRUE(image);
  struct Case {
    int asked;
    int kept;
  };
  // Values are clamped to 0 to kMaxImageBorder, not refused. The limit itself, one past it and
  // both ends of int are covered.
  const Case cases[] = {
      {0, 0},
      {7, 7},
      {CWndShadow::kMaxImageBorder, CWndShadow::kMaxImageBorder},
      {CWndShadow::kMaxImageBorder + 1, CWndShadow::kMaxImageBorder},
      {INT_MAX, CWndShadow::kMaxImageBorder},
      {-1, 0},
      {INT_MIN, 0},
  };
  const CRect parent(100, 100, 300, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    CWndShadow shadow;
    shadow.SetImage(image.get(), c.asked, c.asked, c.asked, c.asked);
    CRect expected = parent;
    // Only the borders enlarge the rectangle; the offset of 5,5 that a computed shadow starts with
    // does not appear. Asking for 7 gives 93,93,307,207.
    expected.InflateRect(c.kept, c.kept);
    EXPECT_EQ(expected, shadow.GetShadowRect(parent));
  }
  // The log names the value that was asked for, here INT_MIN from the last case, and not the 0
  // that was kept.
  EXPECT_THAT(system.Log(), testing::HasSubstr("left border -2147483648 is outside 0 to 1024"));
}

TEST(CWndShadow, HostileImageBordersDrawABoundedPicture) {
  DialogTestSystem system;
  InitializeShadows();
  // Clear, so that a picture larger than the screen hides nothing from the tests beside this
  // one that read the screen.
  std::unique_ptr<Gdiplus::Bitmap> image(
      TestImageFile::MakeBitmap(30, 30, [](int, int) { return Gdiplus::ARGB(0); }));
  ASSERT_TRUE(image);
  TestParent parent(CRect(100, 100, 300, 200));
  ASSERT_TRUE(parent.hWnd);
  CWndShadow shadow;
  // Sums of such borders do not fit an int: INT_MAX / 2 + 1 is 1073741824, and twice that is one
  // more than INT_MAX. They have to be clamped before any size is worked out from them.
  shadow.SetImage(image.get(), INT_MAX, INT_MAX / 2 + 1, INT_MAX - 1, INT_MAX);
  ASSERT_TRUE(shadow.Create(parent.hWnd));
  const int reach = CWndShadow::kMaxImageBorder;
  EXPECT_EQ(CRect(100 - reach, 100 - reach, 300 + reach, 200 + reach),
            WindowRect(shadow.GetShadowWindow()));
  int width = 0, height = 0;
  EXPECT_FALSE(ShadowPicture(shadow, parent.hWnd, width, height).empty());
  // Each border is cut to 1024, so the picture is 2248 x 2148, about 4.8 million pixels, and it is
  // still made.
  EXPECT_EQ(200 + 2 * reach, width);
  EXPECT_EQ(100 + 2 * reach, height);
}

TEST(CWndShadow, APictureBeyondThePixelCapIsNotMade) {
  DialogTestSystem system;
  std::unique_ptr<Gdiplus::Bitmap> image(
      TestImageFile::MakeBitmap(30, 30, [](int, int) { return Gdiplus::ARGB(0); }));
  ASSERT_TRUE(image);
  // Hidden: no shadow is shown for it, but its picture can be asked for.
  TestParent parent(CRect(0, 0, 3000, 2000), nullptr, WS_POPUP);
  ASSERT_TRUE(parent.hWnd);
  // The sizes below depend on this: a window cut to the screen would give a smaller picture, which
  // might stay under the cap.
  ASSERT_EQ(3000, WindowRect(parent.hWnd).Width()) << "the system keeps the size";
  CWndShadow imageShadow;
  // Each border is within its own range, so clamping changes nothing. It is the area, 3000 + 2048
  // by 2000 + 2048 or about 20.4 million pixels, that gets the picture refused, with a null bitmap
  // and a line in the log.
  imageShadow.SetImage(image.get(), 1024, 1024, 1024, 1024);  // 5048 x 4048 pixels
  EXPECT_EQ(nullptr, imageShadow.CreateShadowBitmap(parent.hWnd));
  EXPECT_THAT(system.Log(), testing::HasSubstr("5048 x 4048 pixels is too large"));
}
