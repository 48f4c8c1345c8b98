/*
 * Copies a window's client area into memory once, in the constructor, and answers from that copy
 * afterwards. The pixels come either from PrintWindow or from the window's screen DC, optionally
 * after a forced paint. A failed or empty capture leaves the picture invalid, and Rgb and SavePng
 * then refuse. Saving uses GDI+, which the caller must have started.
 */
#include "tests/support/ClientPicture.h"

#include <objidl.h>
#include <gdiplus.h>

namespace {

bool FindPngEncoder(CLSID& clsid) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  // The size is in bytes and exceeds count structures, since the strings they point to share the
  // buffer.
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring(codecs[i].MimeType) == L"image/png") {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

ClientPicture::ClientPicture(HWND hWnd, Source source) {
  RECT client;
  ::GetClientRect(hWnd, &client);
  // A client rectangle starts at 0,0, so right and bottom are the width and height.
  m_width = client.right;
  m_height = client.bottom;
  if (m_width <= 0 || m_height <= 0) return;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = m_width;
  // A negative height makes the rows run top-down, so pixel (x, y) is at y * width + x.
  info.bmiHeader.biHeight = -m_height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP dib = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dc && dib && bits) {
    HGDIOBJ old = ::SelectObject(dc, dib);
    if (source == Source::kPrint) {
      m_printed = ::PrintWindow(hWnd, dc, PW_CLIENTONLY) != FALSE;
    } else {
      // UpdateWindow runs a pending WM_PAINT before it returns, so the copy below sees its result.
      if (source == Source::kRepainted) ::UpdateWindow(hWnd);
      HDC screen = ::GetDC(hWnd);
      m_printed = screen && ::BitBlt(dc, 0, 0, m_width, m_height, screen, 0, 0, SRCCOPY);
      if (screen) ::ReleaseDC(hWnd, screen);
    }
    ::GdiFlush();
    // The bits belong to the DIB and go with it, so they are copied before it is deleted.
    const auto* pixels = static_cast<const DWORD*>(bits);
    m_pixels.assign(pixels, pixels + m_width * m_height);
    ::SelectObject(dc, old);
  }
  if (dib) ::DeleteObject(dib);
  if (dc) ::DeleteDC(dc);
}

DWORD ClientPicture::Rgb(int x, int y) const {
  if (!IsValid() || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0xFFFFFFFF;
  // Masking off the top byte keeps a real pixel from equalling the 0xFFFFFFFF given outside.
  return m_pixels[y * m_width + x] & 0x00FFFFFF;
}

bool ClientPicture::SavePng(const std::wstring& path) const {
  CLSID png;
  if (!IsValid() || !FindPngEncoder(png)) return false;
  // The bitmap reads m_pixels in place with 4 bytes per pixel, and this format ignores the top
  // byte.
  Gdiplus::Bitmap bitmap(m_width, m_height, m_width * 4, PixelFormat32bppRGB,
                         reinterpret_cast<BYTE*>(const_cast<DWORD*>(m_pixels.data())));
  return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

std::wstring ClientPicture::ScreenshotPath(const std::wstring& name) {
  wchar_t module[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring folder(module);
  folder = folder.substr(0, folder.rfind(L'\\') + 1) + L"screenshots";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\" + name;
}
