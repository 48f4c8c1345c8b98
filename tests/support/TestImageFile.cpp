/*
 * Makes test pictures from a function of the pixel's place, either through GDI+ as a bitmap or PNG
 * file, or by hand as the bytes of a BMP file. WritePng builds on MakeBitmap and then needs the
 * encoder's class id. The GDI+ paths need GDI+ to be started already.
 */
#include "tests/support/TestImageFile.h"

#include <cwchar>
#include <memory>
#include <vector>

namespace {

bool FindPngEncoder(CLSID& encoder) {
  UINT count = 0;
  UINT bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  // Sized in bytes, not in count entries, because the strings that the entries point to lie in the
  // same buffer.
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    encoder = codecs[i].Clsid;
    return true;
  }
  return false;
}

}  // namespace

Gdiplus::Bitmap* TestImageFile::MakeBitmap(int width, int height, const PixelFunction& pixel) {
  // Held by a smart pointer until the end, so the bitmap is freed on the failure path or if the
  // pixel function throws.
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap->SetPixel(x, y, Gdiplus::Color(pixel(x, y)));
  }
  return bitmap.release();
}

std::wstring TestImageFile::WritePng(const TempFolder& folder, const std::wstring& name, int width,
                                     int height, const PixelFunction& pixel) {
  std::unique_ptr<Gdiplus::Bitmap> bitmap(MakeBitmap(width, height, pixel));
  CLSID encoder;
  if (!bitmap || !FindPngEncoder(encoder)) return L"";
  const std::wstring path = folder.File(name);
  return bitmap->Save(path.c_str(), &encoder, nullptr) == Gdiplus::Ok ? path : L"";
}

std::string TestImageFile::BmpBytes(int width, int height,
                                    const std::function<COLORREF(int x, int y)>& color) {
  // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  // For 5 by 2 pixels this is 14 + 40 + 16 * 2 = 86 bytes.
  file.bfSize = file.bfOffBits + stride * height;
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;  // bottom-up, as most BMP files are
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
  // The file stores the bottom row first, while the colour function counts y from the top.
  for (int y = height - 1; y >= 0; --y) {
    std::string line(stride, '\0');
    for (int x = 0; x < width; ++x) {
      const COLORREF c = color(x, y);
      // Each pixel is stored as blue, green, red.
      line[x * 3] = static_cast<char>(GetBValue(c));
      line[x * 3 + 1] = static_cast<char>(GetGValue(c));
      line[x * 3 + 2] = static_cast<char>(GetRValue(c));
    }
    bytes += line;
  }
  return bytes;
}
