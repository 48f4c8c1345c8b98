// Images from bytes, files and resources, drawn into 32-bit memory bitmaps and read back; the
// measuring, alignment, nine-grid and fade helpers.
#include "core/ImageHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "tests/support/PixelCanvas.h"
#include "tests/support/TempFolder.h"

// Readable failure messages; internal to this file, found by argument-dependent look-up.
static void PrintTo(const CSize& size, std::ostream* os) {
  *os << "(" << size.cx << " x " << size.cy << ")";
}
static void PrintTo(const CPoint& point, std::ostream* os) {
  *os << "(" << point.x << ", " << point.y << ")";
}
static void PrintTo(const CString& text, std::ostream* os) {
  *os << testing::PrintToString(std::wstring(text.GetString()));
}

namespace {

using Gdiplus::Color;

std::wstring TestFolder() {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring path(module);
  return path.substr(0, path.rfind(L'\\') + 1);
}

// The tolerance applies to each channel on its own and not to their sum; 0 asks for the exact
// colour.
testing::AssertionResult ColourNear(COLORREF actual, COLORREF expected, int tolerance) {
  const int dr = abs(GetRValue(actual) - GetRValue(expected));
  const int dg = abs(GetGValue(actual) - GetGValue(expected));
  const int db = abs(GetBValue(actual) - GetBValue(expected));
  if (dr <= tolerance && dg <= tolerance && db <= tolerance) return testing::AssertionSuccess();
  // The channel macros yield bytes, which a stream would print as characters, so they are cast to
  // int.
  return testing::AssertionFailure()
         << "(" << int(GetRValue(actual)) << "," << int(GetGValue(actual)) << ","
         << int(GetBValue(actual)) << ") instead of (" << int(GetRValue(expected)) << ","
         << int(GetGValue(expected)) << "," << int(GetBValue(expected)) << ")";
}

// Drops the alpha and reorders the channels: a COLORREF keeps red in its lowest byte, while a GDI+
// colour value keeps blue there.
COLORREF Ref(const Color& colour) {
  return RGB(colour.GetR(), colour.GetG(), colour.GetB());
}

using PixelFn = std::function<Color(int x, int y)>;

// Calls the function once for each pixel, row by row, and stores its alpha unblended in a 32-bit
// bitmap.
std::unique_ptr<Gdiplus::Bitmap> MakeBitmap(int width, int height, const PixelFn& pixel) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap->SetPixel(x, y, pixel(x, y));
  }
  return bitmap;
}

// The bitmap in a file format, encoded in memory by the system's encoder for the MIME type.
std::string Encode(Gdiplus::Bitmap& bitmap, const wchar_t* mimeType) {
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  // The byte count exceeds count times the structure size, because the strings the entries point
  // to follow them in the same block. That is why the buffer is made of bytes and not of
  // ImageCodecInfo.
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return "";
  // This points into the buffer above, which must therefore live until Save has returned.
  const CLSID* encoder = nullptr;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, mimeType) == 0) encoder = &codecs[i].Clsid;
  }
  IStream* stream = nullptr;
  // TRUE makes the stream own its memory and free it with the last Release.
  if (!encoder || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return "";
  std::string result;
  STATSTG stat = {};
  HGLOBAL memory = nullptr;
  // The order matters: Stat gives the encoded length only after Save has written everything.
  if (bitmap.Save(stream, encoder, nullptr) == Gdiplus::Ok &&
      SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
      SUCCEEDED(GetHGlobalFromStream(stream, &memory))) {
    const char* data = static_cast<const char*>(GlobalLock(memory));
    // The length comes from the stream and not from the memory block, which may be larger than the
    // data written to it.
    if (data) result.assign(data, static_cast<size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(memory);
  }
  // This frees the memory too, so the bytes had to be copied into result before it.
  stream->Release();
  return result;
}

// The pointer is valid only while the string lives unchanged, so a named string must be passed and
// kept through the call.
const BYTE* Bytes(const std::string& bytes) {
  return reinterpret_cast<const BYTE*>(bytes.data());
}
DWORD Size(const std::string& bytes) {
  return static_cast<DWORD>(bytes.size());
}

// The constructor takes alpha first, so these four are fully opaque.
const Color kRed(255, 255, 0, 0);
const Color kLime(255, 0, 255, 0);
const Color kBlue(255, 0, 0, 255);
const Color kYellow(255, 255, 255, 0);

// 8 x 6, left half red, right half blue.
std::unique_ptr<Gdiplus::Bitmap> HalvesBitmap() {
  return MakeBitmap(8, 6, [](int x, int) { return x < 4 ? kRed : kBlue; });
}

// Draws the whole image at (0, 0) at its own size.
void DrawWhole(PixelCanvas& canvas, Gdiplus::Image* image) {
  // Both rectangles are given in pixels, so the image's stored resolution cannot scale the
  // drawing. The Graphics object ends with the function, before a caller reads the canvas.
  Gdiplus::Graphics graphics(canvas.Dc());
  graphics.DrawImage(image, Gdiplus::Rect(0, 0, image->GetWidth(), image->GetHeight()), 0, 0,
                     image->GetWidth(), image->GetHeight(), Gdiplus::UnitPixel);
}

// A null image ends only this helper, not the test that called it. Columns 3 and 4 lie on either
// side of the seam, so with a tolerance of 0 a shift by one pixel or any smoothing would show.
void ExpectHalves(Gdiplus::Image* image) {
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 8u);
  EXPECT_EQ(image->GetHeight(), 6u);
  PixelCanvas canvas(8, 6);
  DrawWhole(canvas, image);
  EXPECT_TRUE(ColourNear(canvas.At(0, 0), RGB(255, 0, 0), 0));
  EXPECT_TRUE(ColourNear(canvas.At(3, 5), RGB(255, 0, 0), 0));
  EXPECT_TRUE(ColourNear(canvas.At(4, 0), RGB(0, 0, 255), 0));
  EXPECT_TRUE(ColourNear(canvas.At(7, 5), RGB(0, 0, 255), 0));
}

// A copy of a small program of the build with resources added, loaded as a data file and made
// the application's resource module for the test's life.
class ResourceModule {
 public:
  // The type and id under which the bytes are stored; bytes need not be a valid image, which lets
  // a test add a broken resource.
  struct Entry {
    LPCWSTR type;
    UINT id;
    std::string bytes;
  };

  // A constructor cannot report failure to the test, so a failed step returns early with m_module
  // still null, and the test must ask IsLoaded before it goes on.
  ResourceModule(const TempFolder& folder, const std::vector<Entry>& entries) {
    const std::wstring path = folder.File(L"resources.exe");
    if (!CopyFileW((TestFolder() + L"wine_keepalive.exe").c_str(), path.c_str(), FALSE)) return;
    // FALSE keeps the resources the copied program already has and adds the new ones to them.
    HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
    if (!update) return;
    for (const Entry& entry : entries) {
      UpdateResourceW(update, entry.type, MAKEINTRESOURCEW(entry.id),
                      MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                      const_cast<char*>(entry.bytes.data()), Size(entry.bytes));
    }
    // The added resources are written to the file only here, so this must succeed before the
    // module is loaded. FALSE means that the changes are kept and not discarded.
    if (!EndUpdateResourceW(update, FALSE)) return;
    // Loaded as a data file, the program serves resources without any of its code being run.
    m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    m_app.m_hInstance = m_module;
  }
  ~ResourceModule() {
    // The handle is cleared before the module is freed, so the application object never names an
    // unloaded module.
    m_app.m_hInstance = nullptr;
    if (m_module) FreeLibrary(m_module);
  }
  // Checks not only that the module was loaded but also that the application's resource look-up
  // really leads to it.
  bool IsLoaded() const { return m_module != nullptr && AfxGetResourceHandle() == m_module; }

 private:
  HMODULE m_module = nullptr;
  CWinApp m_app;
};

}  // namespace

TEST(ImageHelpers, ImageLoadersDecodePngAndBmpFromMemoryAndFile) {
  auto source = HalvesBitmap();
  TempFolder folder;
  for (const wchar_t* mimeType : {L"image/png", L"image/bmp"}) {
    // The text image/ is six characters long, so index 6 is the first letter of the format: p for
    // png, b for bmp.
    SCOPED_TRACE(testing::Message() << (mimeType[6] == L'p' ? "png" : "bmp"));
    const std::string bytes = Encode(*source, mimeType);
    ASSERT_FALSE(bytes.empty());

    Gdiplus::Image* image = nullptr;
    ASSERT_TRUE(LoadImageFromMemory(Bytes(bytes), Size(bytes), FALSE, image));
    // Ownership is taken before the variable is reset for the next load, so each image is deleted
    // exactly once.
    std::unique_ptr<Gdiplus::Image> fromMemory(image);
    ExpectHalves(fromMemory.get());

    const std::wstring path = folder.Write(L"halves.img", bytes);
    image = nullptr;
    // The flag is TRUE here and FALSE for the load from memory, so both values are exercised with
    // the same expected pixels.
    ASSERT_TRUE(LoadImageFromFile(path.c_str(), TRUE, image));
    std::unique_ptr<Gdiplus::Image> fromFile(image);
    // The image lives on a copy: the file is closed and may go while the image is in use.
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    ExpectHalves(fromFile.get());
  }
}

TEST(ImageHelpers, BitmapAndIconLoadersDecodePng) {
  auto source = HalvesBitmap();
  const std::string bytes = Encode(*source, L"image/png");
  ASSERT_FALSE(bytes.empty());
  TempFolder folder;
  const std::wstring path = folder.Write(L"halves.png", bytes);

  CBitmap fromMemory, fromFile;
  CSize memorySize, fileSize;
  ASSERT_TRUE(LoadBitmapFromMemory(Bytes(bytes), Size(bytes), fromMemory, memorySize));
  ASSERT_TRUE(LoadBitmapFromFile(path.c_str(), fromFile, fileSize));
  EXPECT_EQ(memorySize, CSize(8, 6));
  EXPECT_EQ(fileSize, CSize(8, 6));
  // Both bitmaps must hold the same picture, so one set of checks serves the two loaders.
  for (CBitmap* bitmap : {&fromMemory, &fromFile}) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    HGDIOBJ previous = dc.SelectObject(bitmap);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 4), RGB(0, 0, 255));
    // A bitmap still selected into a device context cannot be deleted, so the previous object goes
    // back before dc and the bitmaps are destroyed.
    dc.SelectObject(previous);
  }

  HICON icon = nullptr;
  ASSERT_TRUE(LoadIconFromMemory(Bytes(bytes), Size(bytes), icon));
  ICONINFO info = {};
  // GetIconInfo creates copies of the colour and mask bitmaps, which the caller must delete apart
  // from the icon itself.
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP colour = {};
  GetObjectW(info.hbmColor, sizeof(colour), &colour);
  EXPECT_EQ(colour.bmWidth, 8);
  EXPECT_EQ(colour.bmHeight, 6);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

TEST(ImageHelpers, BitmapLoaderDeletesTheHandleItReplaces) {
  auto source = HalvesBitmap();
  const std::string bytes = Encode(*source, L"image/png");
  CBitmap bitmap;
  CSize size;
  ASSERT_TRUE(LoadBitmapFromMemory(Bytes(bytes), Size(bytes), bitmap, size));
  // The raw handle is remembered without ownership, so that its fate can be examined after the
  // second load.
  HGDIOBJ first = bitmap.GetSafeHandle();
  ASSERT_TRUE(LoadBitmapFromMemory(Bytes(bytes), Size(bytes), bitmap, size));
  EXPECT_NE(bitmap.GetSafeHandle(), first);
  // GetObjectType returns 0 for a handle that no longer names a GDI object, which is how the
  // deletion is seen.
  EXPECT_EQ(GetObjectType(first), 0u) << "the replaced bitmap leaked";
  EXPECT_EQ(GetObjectType(bitmap.GetSafeHandle()), static_cast<DWORD>(OBJ_BITMAP));
}

// GDI+ hands back an image object in an error state for such bytes; every loader must see that.
TEST(ImageHelpers, BytesThatAreNoImageFailEveryLoader) {
  const std::string hello = "hello";
  TempFolder folder;
  const std::wstring path = folder.Write(L"hello.png", hello);
  const std::wstring missing = folder.File(L"missing.png");
  const std::wstring empty = folder.Write(L"empty.png", "");
  int dummy = 0;
  // A non-null address that is never dereferenced. With it, a null result proves that the loader
  // cleared the pointer itself instead of leaving it alone.
  Gdiplus::Image* const sentinel = reinterpret_cast<Gdiplus::Image*>(&dummy);

  Gdiplus::Image* image = sentinel;
  EXPECT_FALSE(LoadImageFromMemory(Bytes(hello), Size(hello), FALSE, image));
  EXPECT_EQ(image, nullptr);
  // Set again before each load, since a null left by the load before would hide a loader that does
  // not write the pointer.
  image = sentinel;
  EXPECT_FALSE(LoadImageFromMemory(nullptr, 0, FALSE, image));
  EXPECT_EQ(image, nullptr);
  // Three ways for a file to fail: contents that are no image, no such file, and a file of no
  // bytes.
  for (const std::wstring& file : {path, missing, empty}) {
    image = sentinel;
    EXPECT_FALSE(LoadImageFromFile(file.c_str(), FALSE, image));
    EXPECT_EQ(image, nullptr);
  }
  // The test program's one resource is a zip package: present, but not an image.
  for (LPCWSTR type : {L"UI", L"PNG"}) {
    image = sentinel;
    EXPECT_FALSE(LoadImageFromResource(101, type, FALSE, image));
    EXPECT_EQ(image, nullptr);
  }

  // A failed load leaves the bitmap, its size and the icon as they were.
  CBitmap bitmap;
  // A real bitmap of known size to start from, so that any change made by a failing load can be
  // noticed.
  ASSERT_TRUE(bitmap.Attach(CreateDib32(CRect(0, 0, 3, 2))));
  HGDIOBJ kept = bitmap.GetSafeHandle();
  CSize size(3, 2);
  EXPECT_FALSE(LoadBitmapFromMemory(Bytes(hello), Size(hello), bitmap, size));
  EXPECT_FALSE(LoadBitmapFromFile(path.c_str(), bitmap, size));
  EXPECT_FALSE(LoadBitmapFromFile(missing.c_str(), bitmap, size));
  EXPECT_FALSE(LoadBitmapFromResource(101, bitmap, size, L"UI"));
  EXPECT_FALSE(LoadBitmapFromResource(4242, bitmap, size, L"PNG"));
  // Compared after all five failed loads, so any one of them that replaced or deleted the bitmap
  // would fail the test.
  EXPECT_EQ(bitmap.GetSafeHandle(), kept);
  EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_EQ(size, CSize(3, 2));

  HICON icon = nullptr;
  EXPECT_FALSE(LoadIconFromMemory(Bytes(hello), Size(hello), icon));
  EXPECT_EQ(icon, nullptr);
}

TEST(ImageHelpers, ResourceLoadersReadTheApplicationsResourceModule) {
  auto source = HalvesBitmap();
  const std::string png = Encode(*source, L"image/png");
  const std::string bmp = Encode(*source, L"image/bmp");
  TempFolder folder;
  // Id 9 has the right type but bytes that are no image, so it is found and then fails to decode.
  // The folder is declared first and so outlives the module, whose file is released before the
  // folder goes.
  ResourceModule resources(folder, {{L"PNG", 7, png}, {L"BMP", 8, bmp}, {L"PNG", 9, "hello"}});
  ASSERT_TRUE(resources.IsLoaded());

  Gdiplus::Image* image = nullptr;
  ASSERT_TRUE(LoadImageFromResource(7, L"PNG", FALSE, image));
  std::unique_ptr<Gdiplus::Image> png7(image);
  ExpectHalves(png7.get());
  // The variable still holds the first image's address, but png7 owns that image, so it can be
  // overwritten.
  ASSERT_TRUE(LoadImageFromResource(8, L"BMP", FALSE, image));
  std::unique_ptr<Gdiplus::Image> bmp8(image);
  ExpectHalves(bmp8.get());

  CBitmap bitmap;
  CSize size;
  ASSERT_TRUE(LoadBitmapFromResource(7, bitmap, size, L"PNG"));
  EXPECT_EQ(size, CSize(8, 6));

  // Wrong type, bad bytes, missing id, and an id that does not fit 16 bits (7 + 65536).
  EXPECT_FALSE(LoadImageFromResource(7, L"BMP", FALSE, image));
  EXPECT_FALSE(LoadImageFromResource(9, L"PNG", FALSE, image));
  EXPECT_FALSE(LoadImageFromResource(10, L"PNG", FALSE, image));
  // Cut down to 16 bits, 65543 would become 7 and wrongly find the PNG stored under that id.
  EXPECT_FALSE(LoadImageFromResource(7 + 0x10000, L"PNG", FALSE, image));
  // Until the failures above, the variable held the address owned by bmp8, so null shows that it
  // was cleared.
  EXPECT_EQ(image, nullptr);
  EXPECT_FALSE(LoadBitmapFromResource(9, bitmap, size, L"PNG"));
}

TEST(ImageHelpers, StripFramesDrawTheirOwnColour) {
  const Color frames[] = {kRed, kLime, kBlue, kYellow};
  // Integer division picks the frame: columns 0 to 7 are red and 8 to 15 lime, while column 17
  // gives 17 / 8 = 2, which is blue.
  auto strip = MakeBitmap(32, 8, [&](int x, int) { return frames[x / 8]; });
  const std::string bytes = Encode(*strip, L"image/png");
  Gdiplus::Image* loaded = nullptr;
  ASSERT_TRUE(LoadImageFromMemory(Bytes(bytes), Size(bytes), FALSE, loaded));
  std::unique_ptr<Gdiplus::Image> image(loaded);

  // Frames of 8 columns are placed every 10, so two white columns remain after each one.
  PixelCanvas canvas(40, 8);
  {
    // The inner block destroys the Graphics object, and so completes its drawing, before the
    // canvas is read.
    Gdiplus::Graphics graphics(canvas.Dc());
    for (int k = 0; k < 4; ++k) {
      graphics.DrawImage(image.get(), Gdiplus::Rect(k * 10, 0, 8, 8), k * 8, 0, 8, 8,
                         Gdiplus::UnitPixel);
    }
  }
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Positions 0 and 7 are the outermost columns and rows of a frame, where colour bleeding in
    // from a neighbouring frame would appear first.
    for (int x : {0, 4, 7}) {
      for (int y : {0, 4, 7}) {
        EXPECT_TRUE(ColourNear(canvas.At(k * 10 + x, y), Ref(frames[k]), 0));
      }
    }
    // The first gap column after each frame (8, 18, 28, 38) must be untouched, so no frame is
    // drawn too wide.
    EXPECT_EQ(canvas.At(k * 10 + 8, 4), RGB(255, 255, 255));
  }
}

TEST(ImageHelpers, PartialAlphaBlendsOverWhite) {
  auto source = MakeBitmap(4, 4, [](int, int) { return Color(128, 255, 0, 0); });
  const std::string bytes = Encode(*source, L"image/png");
  Gdiplus::Image* loaded = nullptr;
  ASSERT_TRUE(LoadImageFromMemory(Bytes(bytes), Size(bytes), FALSE, loaded));
  std::unique_ptr<Gdiplus::Image> image(loaded);
  PixelCanvas canvas(4, 4);
  DrawWhole(canvas, image.get());
  // Over white, red stays 128 + 127 = 255, while green and blue keep only the white's share of
  // 127. The tolerance of 2 allows for rounding in the blend.
  EXPECT_TRUE(ColourNear(canvas.At(1, 2), RGB(255, 127, 127), 2));
}

namespace {

// A 12 x 12 nine-grid with borders left 2, top 3, right 4, bottom 1, each region its own colour,
// as the second frame of a strip whose first frame is grey.
const int kLeft = 2, kTop = 3, kRight = 4, kBottom = 1, kSide = 12;

// The arguments come as column then row, but the table is indexed by row first. All nine colours
// differ, so a region drawn in the wrong place is noticed.
Color RegionColour(int column, int row) {
  static const Color colours[3][3] = {
      {Color(255, 200, 0, 0), Color(255, 0, 200, 0), Color(255, 0, 0, 200)},
      {Color(255, 200, 200, 0), Color(255, 0, 200, 200), Color(255, 200, 0, 200)},
      {Color(255, 100, 50, 0), Color(255, 50, 0, 100), Color(255, 0, 100, 50)}};
  return colours[row][column];
}

// Gives 0 for the leading border, 1 for the middle and 2 for the trailing border. Across, with
// borders 2 and 4 of 12, positions 0 to 1 give 0, 2 to 7 give 1, and 8 to 11 give 2. Down, with
// borders 3 and 1, only position 11 gives 2.
int RegionOf(int position, int first, int last, int total) {
  return position < first ? 0 : position < total - last ? 1 : 2;
}

// Takes strip coordinates: x from 0 to 11 is the grey frame, and x from 12 on is shifted back into
// the grid. For example, x = 14 becomes 2, the first column of the middle region.
Color GridPixel(int x, int y) {
  if (x < kSide) return Color(255, 128, 128, 128);
  x -= kSide;
  return RegionColour(RegionOf(x, kLeft, kRight, kSide), RegionOf(y, kTop, kBottom, kSide));
}

// Loads the strip anew for each size, so every run starts with its own image. The parameter is the
// size of the destination.
class NineGrid : public testing::TestWithParam<CSize> {
 protected:
  // A fatal failure here keeps the test body from running, so the body may use m_image without
  // checking it.
  void SetUp() override {
    auto strip = MakeBitmap(2 * kSide, kSide, GridPixel);
    const std::string bytes = Encode(*strip, L"image/png");
    Gdiplus::Image* loaded = nullptr;
    ASSERT_TRUE(LoadImageFromMemory(Bytes(bytes), Size(bytes), FALSE, loaded));
    m_image.reset(loaded);
  }
  std::unique_ptr<Gdiplus::Image> m_image;
};

}  // namespace

TEST_P(NineGrid, KeepsTheCornersAtEverySize) {
  const CSize size = GetParam();
  // Leaves a margin of two white pixels on every side of the destination, in which stray drawing
  // can be seen.
  PixelCanvas canvas(size.cx + 4, size.cy + 4);
  const CRect dest(2, 2, 2 + size.cx, 2 + size.cy);
  {
    Gdiplus::Graphics graphics(canvas.Dc());
    // The source starts at x = 12, the second frame, so sampling too far to the left would bring
    // in grey from the first.
    DrawImageFrameMid(&graphics, m_image.get(), dest, kSide, 0, kSide, kSide, kLeft, kTop, kRight,
                      kBottom);
  }
  EXPECT_TRUE(ColourNear(canvas.At(dest.left, dest.top), Ref(RegionColour(0, 0)), 0));
  // The right and bottom edges of a CRect are exclusive, so the last pixel inside is one less.
  EXPECT_TRUE(ColourNear(canvas.At(dest.right - 1, dest.top), Ref(RegionColour(2, 0)), 0));
  EXPECT_TRUE(ColourNear(canvas.At(dest.left, dest.bottom - 1), Ref(RegionColour(0, 2)), 0));
  EXPECT_TRUE(ColourNear(canvas.At(dest.right - 1, dest.bottom - 1), Ref(RegionColour(2, 2)), 0));
  // Nothing outside the destination.
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255));
  // This is the first pixel diagonally outside the destination, because those edges are exclusive.
  EXPECT_EQ(canvas.At(dest.right, dest.bottom), RGB(255, 255, 255));

  // The 8 x 7 and 4 x 3 cases end here, because in a smaller destination the regions no longer
  // have their full extent.
  if (size.cx < kSide) return;
  // At the source size and above, every region lands where the borders say.
  const int xs[] = {dest.left + kLeft / 2, (dest.left + kLeft + dest.right - kRight) / 2,
                    dest.right - kRight / 2 - 1};
  // One sample row inside each region. For 30 x 20 the destination spans rows 2 to 21, which gives
  // rows 3, 13 and 21, and the columns worked out above are 3, 16 and 29. The bottom border is one
  // pixel high, so only the last row can sample it.
  const int ys[] = {dest.top + kTop / 2, (dest.top + kTop + dest.bottom - kBottom) / 2,
                    dest.bottom - 1};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      SCOPED_TRACE(testing::Message() << "region " << column << "," << row);
      EXPECT_TRUE(ColourNear(canvas.At(xs[column], ys[row]), Ref(RegionColour(column, row)), 0));
    }
  }
}

// The sizes are larger than the source, equal to it, smaller but with room for the borders, and
// smaller than the borders: 4 x 3 against borders that add up to 6 across and 4 down.
INSTANTIATE_TEST_SUITE_P(
    Sizes, NineGrid, testing::Values(CSize(30, 20), CSize(kSide, kSide), CSize(8, 7), CSize(4, 3)),
    [](const testing::TestParamInfo<CSize>& info) {
      // Test names may hold only letters, digits and underscores, so the size is written like
      // 30x20.
      return std::to_string(info.param.cx) + "x" + std::to_string(info.param.cy);
    });

TEST(ImageHelpers, ImageFrameAtTheSourceSizeReproducesTheSource) {
  auto strip = MakeBitmap(2 * kSide, kSide, GridPixel);
  const std::string bytes = Encode(*strip, L"image/png");
  Gdiplus::Image* loaded = nullptr;
  ASSERT_TRUE(LoadImageFromMemory(Bytes(bytes), Size(bytes), FALSE, loaded));
  std::unique_ptr<Gdiplus::Image> image(loaded);
  PixelCanvas canvas(kSide, kSide);
  {
    Gdiplus::Graphics graphics(canvas.Dc());
    // The single border of 3 does not match the regions' own borders. At the source size nothing
    // is stretched, so the result must still equal the source pixel for pixel.
    DrawImageFrame(&graphics, image.get(), CRect(0, 0, kSide, kSide), kSide, 0, kSide, kSide, 3);
  }
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Adding kSide skips the grey frame, so the canvas is compared with the second frame.
      ASSERT_TRUE(ColourNear(canvas.At(x, y), Ref(GridPixel(kSide + x, y)), 0)) << x << "," << y;
    }
  }
}

TEST(ImageHelpers, ImageFrameWithoutImageOrRoomDrawsNothing) {
  auto strip = MakeBitmap(2 * kSide, kSide, GridPixel);
  const std::string bytes = Encode(*strip, L"image/png");
  Gdiplus::Image* loaded = nullptr;
  ASSERT_TRUE(LoadImageFromMemory(Bytes(bytes), Size(bytes), FALSE, loaded));
  std::unique_ptr<Gdiplus::Image> image(loaded);
  PixelCanvas canvas(kSide, kSide);
  {
    Gdiplus::Graphics graphics(canvas.Dc());
    // Four calls that must return without drawing: no image, no graphics, a destination of no
    // width and a source of no width.
    DrawImageFrame(&graphics, nullptr, CRect(0, 0, kSide, kSide), 0, 0, kSide, kSide, 3);
    DrawImageFrame(nullptr, image.get(), CRect(0, 0, kSide, kSide), 0, 0, kSide, kSide, 3);
    DrawImageFrame(&graphics, image.get(), CRect(0, 0, 0, kSide), 0, 0, kSide, kSide, 3);
    DrawImageFrame(&graphics, image.get(), CRect(0, 0, kSide, kSide), 0, 0, 0, kSide, 3);
  }
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) ASSERT_EQ(canvas.At(x, y), RGB(255, 255, 255));
  }
}

TEST(ImageHelpers, CalcAlignOffsetPlacesByTheTextFlags) {
  struct Case {
    // The horizontal and vertical flags are passed separately, and x and y are the offsets
    // expected for them.
    UINT horz, vert;
    LONG x, y;
  };
  // Outer 11 x 9, inner 4 x 2.
  const Case cases[] = {
      {DT_CENTER, DT_VCENTER, 3, 3}, {DT_RIGHT, DT_BOTTOM, 7, 7},
      {DT_LEFT, DT_TOP, 0, 0},       {DT_CENTER | DT_RIGHT, DT_VCENTER | DT_BOTTOM, 0, 0},
      {DT_RIGHT, DT_VCENTER, 7, 3},
  };
  // Centring halves the spare room and drops the fraction: (11 - 4) / 2 and (9 - 2) / 2 both give
  // 3. Right and bottom use all of it, 7. Two flags combined in one direction match neither rule
  // and give 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horz << "/" << c.vert);
    const CPoint offset = CalcAlignOffset(11, 9, 4, 2, c.horz, c.vert);
    EXPECT_EQ(offset, CPoint(c.x, c.y));
  }
  // An inner box larger than the outer one gets negative offsets: (4 - 10) / 2 = -3 when centred
  // and 4 - 10 = -6 at the bottom.
  EXPECT_EQ(CalcAlignOffset(4, 4, 10, 10, DT_CENTER, DT_BOTTOM), CPoint(-3, -6));
  // The point is the offset added to the rectangle's own corner: 100 + 3 and 50 + 7.
  EXPECT_EQ(CalcAlignPoint(CRect(100, 50, 111, 59), 4, 2, DT_CENTER, DT_BOTTOM), CPoint(103, 57));
}

TEST(ImageHelpers, TextSizesRoundUpToWholePixels) {
  // A width that is already whole stays as it is, while a whole height still gains a pixel: 14.0
  // becomes 15.
  EXPECT_EQ(RoundTextSize(40.0f, 14.0f), CSize(40, 15));
  EXPECT_EQ(RoundTextSize(40.2f, 14.5f), CSize(41, 18));
  // Even a height of zero gives one pixel, so an empty text still has a height.
  EXPECT_EQ(RoundTextSize(0.0f, 0.0f), CSize(0, 1));
  // Wrapped: F = font height rounded, B = bounds height rounded; B + 5 when F < B, else F + 1.
  EXPECT_EQ(RoundTextSizeInWidth(40.0f, 30.0f, 14.0f), CSize(40, 36));
  // The fractional width goes up to 41. In the case before, 36 is 31 + 5, so a bounds height of
  // exactly 30.0 counts as 31 in the rule.
  EXPECT_EQ(RoundTextSizeInWidth(40.5f, 30.5f, 14.5f), CSize(41, 37));
  EXPECT_EQ(RoundTextSizeInWidth(10.0f, 12.0f, 14.0f), CSize(10, 16));
  // Equal heights take the second branch, since F < B is strict: 14.0 counts as 15, and 15 + 1 =
  // 16.
  EXPECT_EQ(RoundTextSizeInWidth(10.0f, 14.0f, 14.0f), CSize(10, 16));
}

TEST(ImageHelpers, TextSizeGrowsWithTheText) {
  // The size is given in pixels, so the measurements do not depend on the screen's resolution.
  Gdiplus::Font font(L"Tahoma", 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  ASSERT_EQ(font.GetLastStatus(), Gdiplus::Ok);
  Gdiplus::StringFormat format;
  const CSize none = GetTextSizeWithFormat(&font, &format, L"");
  const CSize one = GetTextSizeWithFormat(&font, &format, L"hello");
  const CSize two = GetTextSizeWithFormat(&font, &format, L"hello hello");
  EXPECT_EQ(none.cx, 0);
  // Exact metrics depend on the font that the system supplies for this name, so only plausible
  // limits are checked.
  EXPECT_GT(none.cy, 12);
  EXPECT_LT(none.cy, 30);
  EXPECT_GT(one.cx, 10);
  // Twice the word plus a space must be clearly wider; one and a half times leaves room for
  // padding in the measurement.
  EXPECT_GT(two.cx, one.cx + one.cx / 2);
  EXPECT_EQ(one.cy, none.cy);
  EXPECT_EQ(two.cy, none.cy);
  EXPECT_EQ(GetTextSize(&font, L"hello"), one);
  // Without a font nothing can be measured, so the size is 0 x 0, but a missing text counts as an
  // empty one and keeps the line height.
  EXPECT_EQ(GetTextSize(nullptr, L"hello"), CSize());
  EXPECT_EQ(GetTextSize(&font, nullptr), none);

  const wchar_t* text = L"hello hello hello hello";
  // A width of 2000 leaves the text on one line, while 40 is too narrow for it and forces
  // wrapping.
  const CSize wide = GetTextSizeInWidth(&font, &format, 2000, text);
  const CSize narrow = GetTextSizeInWidth(&font, &format, 40, text);
  EXPECT_LT(narrow.cx, wide.cx);
  // One more than the width allowed, because a fractional width is rounded up.
  EXPECT_LE(narrow.cx, 41);
  // Wine's path layout keeps only the first line of wrapped text, so the height cannot be seen
  // to grow there; it must still be at least the one-line height.
  EXPECT_GE(narrow.cy, wide.cy);
  EXPECT_GT(wide.cy, 12);
}

TEST(ImageHelpers, AverageColourOfTheBitmapsPixels) {
  // Each channel averages separately: red is (10 + 20 + 30 + 40) / 4 = 25, and green and blue come
  // to 35 and 45 in the same way.
  auto four = MakeBitmap(2, 2, [](int x, int y) {
    static const Color colours[] = {Color(255, 10, 20, 30), Color(255, 20, 30, 40),
                                    Color(255, 30, 40, 50), Color(255, 40, 50, 60)};
    return colours[y * 2 + x];
  });
  // Over the whole bitmap, blue is (0 + 201) / 2 = 100.5 and is expected as 100, so the fraction
  // is dropped.
  auto halves = MakeBitmap(
      6, 4, [](int x, int) { return x < 3 ? Color(255, 200, 100, 0) : Color(255, 0, 100, 201); });
  CDC screen;
  // The size chooses how much of the bitmap is averaged: 3 x 4 covers only the left half and gives
  // its pure colour. A size far beyond the bitmap gives the same result as its real size.
  for (const auto& [source, expected, size] :
       {std::make_tuple(four.get(), RGB(25, 35, 45), CSize(2, 2)),
        std::make_tuple(halves.get(), RGB(100, 100, 100), CSize(6, 4)),
        std::make_tuple(halves.get(), RGB(200, 100, 0), CSize(3, 4)),
        std::make_tuple(halves.get(), RGB(100, 100, 100), CSize(60, 40))}) {
    HBITMAP handle = nullptr;
    ASSERT_EQ(source->GetHBITMAP(Color(255, 0, 0, 0), &handle), Gdiplus::Ok);
    CBitmap bitmap;
    // GetHBITMAP creates a handle that the caller owns; attaching it lets the CBitmap delete it at
    // the end of each round.
    bitmap.Attach(handle);
    COLORREF colour = 0;
    ASSERT_TRUE(GetBitmapAverageColor(&screen, &bitmap, size, colour));
    EXPECT_EQ(colour, expected);
  }

  CBitmap none;
  CBitmap some;
  some.Attach(CreateDib32(CRect(0, 0, 2, 2)));
  // An arbitrary starting colour, checked at the end to show that the failed calls left it alone.
  COLORREF colour = RGB(1, 2, 3);
  EXPECT_FALSE(GetBitmapAverageColor(nullptr, nullptr, CSize(2, 2), colour));
  EXPECT_FALSE(GetBitmapAverageColor(nullptr, &none, CSize(2, 2), colour));
  // A real bitmap is used from here on, so the zero width and then the negative height are what
  // make the calls fail.
  EXPECT_FALSE(GetBitmapAverageColor(nullptr, &some, CSize(0, 2), colour));
  EXPECT_FALSE(GetBitmapAverageColor(nullptr, &some, CSize(2, -1), colour));
  EXPECT_EQ(colour, RGB(1, 2, 3));
}

TEST(ImageHelpers, CreateDib32MakesABottomUp32BitSection) {
  CBitmap bitmap;
  // The rectangle does not start at the origin, so the test can tell its extent from its corners:
  // 17 - 10 = 7 wide and 25 - 20 = 5 high.
  ASSERT_TRUE(bitmap.Attach(CreateDib32(CRect(10, 20, 17, 25))));
  DIBSECTION section = {};
  // GetObject fills the full DIBSECTION only for a DIB section; for an ordinary bitmap it returns
  // the smaller size of a BITMAP.
  ASSERT_EQ(GetObjectW(bitmap.GetSafeHandle(), sizeof(section), &section),
            static_cast<int>(sizeof(section)));
  EXPECT_EQ(section.dsBm.bmWidth, 7);
  EXPECT_EQ(section.dsBm.bmHeight, 5);
  EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
  // A positive height in the header means that the rows are stored from the bottom up.
  EXPECT_EQ(section.dsBmih.biHeight, 5);
  EXPECT_EQ(section.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));
  CSize size;
  EXPECT_TRUE(GetBitmapSize(bitmap, size));
  EXPECT_EQ(size, CSize(7, 5));

  EXPECT_EQ(CreateDib32(CRect(0, 0, 0, 5)), nullptr);
  // A reversed rectangle has negative extents, here -5 by -5, and is refused like an empty one.
  EXPECT_EQ(CreateDib32(CRect(5, 5, 0, 0)), nullptr);
  CBitmap none;
  EXPECT_FALSE(GetBitmapSize(none, size));
  // The failed call above must leave the size from the earlier successful one.
  EXPECT_EQ(size, CSize(7, 5));
}

TEST(ImageHelpers, FormatThousandsGroupsDigits) {
  // The minus sign does not count as a digit, so -999 gets no comma. INT_MIN is included because
  // its magnitude does not fit in an int and a plain negation would overflow.
  const std::pair<int, const wchar_t*> cases[] = {{0, L"0"},
                                                  {7, L"7"},
                                                  {999, L"999"},
                                                  {1000, L"1,000"},
                                                  {-999, L"-999"},
                                                  {-1000, L"-1,000"},
                                                  {123456, L"123,456"},
                                                  {1234567, L"1,234,567"},
                                                  {-1234567, L"-1,234,567"},
                                                  {INT_MAX, L"2,147,483,647"},
                                                  {INT_MIN, L"-2,147,483,648"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatThousands(value), text) << value;
}

TEST(ImageHelpers, GradientAndCornerAlphaRules) {
  // The arguments are position, length, and the start and end transparency in percent. The
  // percentage moves linearly with position / length: 5 of 10 between 0 and 100 is 50 %
  // transparent, and 9 of 10 is 90 %, leaving 25.5, truncated to 25.
  EXPECT_EQ(GradientAlpha(0, 10, 0, 100), 255);
  EXPECT_EQ(GradientAlpha(5, 10, 0, 100), 127);  // 127.5 truncated
  EXPECT_EQ(GradientAlpha(9, 10, 0, 100), 25);
  // With equal ends the position has no effect: 20 % transparent leaves 255 * 0.8 = 204.
  EXPECT_EQ(GradientAlpha(3, 10, 20, 20), 204);
  EXPECT_EQ(GradientAlpha(0, 4, 100, 0), 0);
  // The same rule running backwards: halfway from 100 to 0 is 50 %, again 127.5 truncated.
  EXPECT_EQ(GradientAlpha(2, 4, 100, 0), 127);
  EXPECT_EQ(GradientAlpha(0, 1, -50, -50), 255);  // out-of-range percentages stay in range
  EXPECT_EQ(GradientAlpha(0, 1, 150, 150), 0);

  // The first two arguments are offsets from the block's corner and the third is the radius. Alpha
  // falls linearly with the distance: (3, 3) is about 4.24 away, more than the radius of 4, so it
  // is 0.
  EXPECT_EQ(CornerFadeAlpha(0, 0, 4), 255);
  EXPECT_EQ(CornerFadeAlpha(1, 0, 4), 191);      // 255 - 63.75
  EXPECT_EQ(CornerFadeAlpha(3, 3, 4), 0);        // beyond the radius
  EXPECT_EQ(CornerFadeAlpha(150, 0, 300), 127);  // large radii fade too
  // With a radius of zero there is nothing to divide the distance by, and the result is fully
  // transparent.
  EXPECT_EQ(CornerFadeAlpha(0, 0, 0), 0);
}

TEST(ImageHelpers, HorizontalGradientFadesColumnByColumn) {
  PixelCanvas dest(12, 3);
  PixelCanvas black(10, 3, RGB(0, 0, 0));
  // The destination covers columns 1 to 10, which leaves columns 0 and 11 as untouched borders to
  // check.
  DrawHorzAlphaGradient(dest.Dc(), black.Dc(), CRect(1, 0, 11, 3), CRect(0, 0, 10, 3), 0, 100);
  EXPECT_EQ(dest.At(0, 1), RGB(255, 255, 255));
  EXPECT_EQ(dest.At(11, 1), RGB(255, 255, 255));
  for (int i = 0; i < 10; ++i) {
    // Black drawn over white with alpha a leaves 255 - a, so the shade follows from the rule
    // tested above: 0 in the first column and 255 - 127 = 128 at i = 5.
    const int shade = 255 - GradientAlpha(i, 10, 0, 100);
    for (int y = 0; y < 3; ++y) {
      EXPECT_TRUE(ColourNear(dest.At(1 + i, y), RGB(shade, shade, shade), 2)) << i << "," << y;
    }
  }
}

TEST(ImageHelpers, VerticalGradientFadesRowByRow) {
  PixelCanvas dest(3, 12);
  PixelCanvas black(3, 20, RGB(0, 0, 0));
  // A source twice as tall as the destination is squeezed into it.
  DrawVertAlphaGradient(dest.Dc(), black.Dc(), CRect(0, 1, 3, 11), CRect(0, 0, 3, 20), 100, 0);
  EXPECT_EQ(dest.At(1, 0), RGB(255, 255, 255));
  EXPECT_EQ(dest.At(1, 11), RGB(255, 255, 255));
  for (int j = 0; j < 10; ++j) {
    // The percentages run from 100 to 0, so the top row stays white and the rows darken downwards.
    // At j = 9 the alpha is 229, which leaves a shade of 26.
    const int shade = 255 - GradientAlpha(j, 10, 100, 0);
    EXPECT_TRUE(ColourNear(dest.At(1, 1 + j), RGB(shade, shade, shade), 2)) << j;
  }
}

TEST(ImageHelpers, GradientsIntoAnEmptyRectangleDrawNothing) {
  PixelCanvas dest(4, 4);
  PixelCanvas black(4, 4, RGB(0, 0, 0));
  // Both percentages are 0, which means fully opaque, so anything drawn by mistake would leave
  // plain black. For each direction, first the destination and then the source is empty.
  DrawHorzAlphaGradient(dest.Dc(), black.Dc(), CRect(0, 0, 0, 4), CRect(0, 0, 4, 4), 0, 0);
  DrawHorzAlphaGradient(dest.Dc(), black.Dc(), CRect(0, 0, 4, 4), CRect(0, 0, 4, 0), 0, 0);
  DrawVertAlphaGradient(dest.Dc(), black.Dc(), CRect(0, 0, 4, 0), CRect(0, 0, 4, 4), 0, 0);
  DrawVertAlphaGradient(dest.Dc(), black.Dc(), CRect(0, 0, 4, 4), CRect(0, 0, 0, 4), 0, 0);
  // A radius of zero and a negative one leave no block to fade.
  DrawCornerAlpha(dest.Dc(), black.Dc(), CRect(0, 0, 4, 4), 0);
  DrawCornerAlpha(dest.Dc(), black.Dc(), CRect(0, 0, 4, 4), -3);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) ASSERT_EQ(dest.At(x, y), RGB(255, 255, 255)) << x << "," << y;
  }
}

TEST(ImageHelpers, CornerAlphaFadesTheBottomRightBlock) {
  PixelCanvas dest(10, 10);
  PixelCanvas black(10, 10, RGB(0, 0, 0));
  DrawCornerAlpha(dest.Dc(), black.Dc(), CRect(1, 1, 9, 9), 4);
  // The block is (5, 5) to (8, 8); its top-left pixel is copied, the far corner untouched.
  EXPECT_TRUE(ColourNear(dest.At(5, 5), RGB(0, 0, 0), 0));
  // One pixel from the block's corner, the alpha is 191, and black over white leaves 255 - 191 =
  // 64. Two pixels away, the alpha of 127 leaves 128.
  EXPECT_TRUE(ColourNear(dest.At(6, 5), RGB(64, 64, 64), 2));
  EXPECT_TRUE(ColourNear(dest.At(5, 7), RGB(128, 128, 128), 2));
  // This pixel is inside the block but lies at offset (3, 3), beyond the radius, so its alpha is
  // 0.
  EXPECT_EQ(dest.At(8, 8), RGB(255, 255, 255));
  EXPECT_EQ(dest.At(4, 5), RGB(255, 255, 255));
  EXPECT_EQ(dest.At(5, 4), RGB(255, 255, 255));
  EXPECT_EQ(dest.At(9, 9), RGB(255, 255, 255));

  // A radius beyond the rectangle stays inside it.
  PixelCanvas small(6, 6);
  // Counting 5 back from the right edge at 4 would start the block at -1, outside the rectangle,
  // so the two pixels checked lie just to its left and just above it.
  DrawCornerAlpha(small.Dc(), black.Dc(), CRect(2, 2, 4, 4), 5);
  EXPECT_EQ(small.At(1, 3), RGB(255, 255, 255));
  EXPECT_EQ(small.At(3, 1), RGB(255, 255, 255));
}

TEST(ImageHelpers, ButtonFrameWhitensTheChosenHalfOnly) {
  PixelCanvas canvas(24, 20, RGB(0, 0, 0));
  // The rectangle covers rows 2 to 17, so its halves meet at row 10: the sample at row 5 lies in
  // the upper half and the one at row 14 in the lower. Columns 1 and 22 are the first ones outside
  // it.
  DrawButtonFrame(canvas.Dc(), CRect(2, 2, 22, 18), TRUE, 0, 0);
  EXPECT_EQ(canvas.At(10, 5), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(10, 14), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(1, 5), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(22, 5), RGB(0, 0, 0));

  PixelCanvas lower(24, 20, RGB(0, 0, 0));
  // FALSE swaps the halves: the same two sample points must give the opposite colours.
  DrawButtonFrame(lower.Dc(), CRect(2, 2, 22, 18), FALSE, 0, 0);
  EXPECT_EQ(lower.At(10, 5), RGB(0, 0, 0));
  EXPECT_EQ(lower.At(10, 14), RGB(255, 255, 255));
}
