/*
 * Drives one engine view for a test and records what it reports. The constructor starts the
 * engine, creates the view and registers this object as the receiver of its callbacks. A test then
 * loads a page, calls WaitLoaded to tick until the load ends, and Paint to get the pixels. Titles,
 * addresses and rectangles collect in the object's own vectors, but log lines go to a single list
 * shared by the whole process. The static pixel helpers expect what Paint returns: packed rows
 * with the top byte cleared.
 */
#include "tests/wke/EngineView.h"

#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "platform/wke/WkeLog.h"
#include "tests/support/ClientPicture.h"

EngineView::EngineView(int width, int height) : m_width(width), m_height(height) {
  wkeInit();
  wkeSetLogHandler(&EngineView::OnLog);
  m_view = wkeCreateWebView();
  m_client.onTitleChanged = &EngineView::OnTitle;
  m_client.onURLChanged = &EngineView::OnUrl;
  // The callbacks are static and receive only the handler pointer, so they reach this object
  // through owner. The engine is also handed the addresses of m_client and of this object, so the
  // object must stay in place while the view lives.
  m_client.owner = this;
  // Without a view the object is still usable: WaitLoaded returns false and Paint returns its
  // filler, so a test can check Get() itself.
  if (!m_view) return;
  m_view->setClientHandler(&m_client);
  m_view->setBufHandler(this);
  m_view->resize(width, height);
}

EngineView::~EngineView() {
  Destroy();
  wkeSetLogHandler(nullptr);
  wkeShutdown();
}

void EngineView::Destroy() {
  // Clearing the pointer makes a second call harmless, as when a test has ended the view and the
  // destructor calls this again.
  if (m_view) m_view->destroy();
  m_view = nullptr;
}

bool EngineView::WaitLoaded(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (m_view && m_view->isLoading()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(5);
    m_view->tick();
  }
  // A callback run by tick may have ended the view; the loop then stops and the result is false.
  return m_view != nullptr;
}

std::vector<DWORD> EngineView::Paint() {
  // The filler makes pixels that paint left alone recognisable: they come out as 0xADBEEF, which
  // is not ink, since its channels sum to 602.
  std::vector<DWORD> pixels(static_cast<size_t>(m_width) * m_height, 0xDEADBEEF);
  if (!m_view) return pixels;
  m_painting = true;
  m_view->paint(pixels.data(), 0);
  m_painting = false;
  // Dropping the top byte lets pixels be compared directly with 0x00RRGGBB colours.
  for (DWORD& pixel : pixels) pixel &= 0x00FFFFFF;
  return pixels;
}

void EngineView::onBufUpdated(wkeWebView*, int x, int y, int width, int height) {
  if (m_painting) ++announcedInPaint;
  announced.push_back({x, y, x + width, y + height});
}

void EngineView::OnTitle(const wkeClientHandler* handler, wkeString title) {
  EngineView& self = *static_cast<const Client*>(handler)->owner;
  self.titles.push_back(wkeToStringW(title));
  if (self.onTitle) {
    // The hook is cleared before it runs, so a title change caused by the reaction does not start
    // it again. The title is already recorded by then, and self is not touched afterwards.
    auto reaction = self.onTitle;
    self.onTitle = nullptr;
    reaction(self);
  }
}

void EngineView::OnUrl(const wkeClientHandler* handler, wkeString url) {
  static_cast<const Client*>(handler)->owner->urls.push_back(wkeToStringW(url));
}

std::vector<std::wstring>& EngineView::LogLines() {
  static std::vector<std::wstring> lines;
  return lines;
}

void EngineView::OnLog(const wchar_t* line) {
  LogLines().push_back(line);
}

bool EngineView::Logged(const std::wstring& part) {
  for (const std::wstring& line : LogLines()) {
    if (line.find(part) != std::wstring::npos) return true;
  }
  return false;
}

bool EngineView::Find(const std::vector<DWORD>& pixels, int width, DWORD rgb, POINT* at) {
  // The index is split into column and row: at width 640, index 1290 is column 10 of row 2. When
  // nothing matches, *at keeps its old value.
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] == rgb) {
      *at = {static_cast<LONG>(i % width), static_cast<LONG>(i / width)};
      return true;
    }
  }
  return false;
}

bool EngineView::IsInk(DWORD pixel) {
  const int sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
  // Ink means an average channel below 128. The blue 0x0000EE sums to 238 and counts; the grey
  // 0x969696 sums to 450 and does not.
  return sum < 3 * 128;
}

std::vector<EngineView::Band> EngineView::InkBands(const std::vector<DWORD>& pixels, int width,
                                                   int height) {
  std::vector<Band> bands;
  bool inBand = false;
  for (int y = 0; y < height; ++y) {
    int ink = 0;
    for (int x = 0; x < width; ++x) ink += IsInk(pixels[static_cast<size_t>(y) * width + x]);
    if (ink == 0) {
      inBand = false;
      continue;
    }
    // A band opens at its first inked row and is filled in below; an empty row closes it. Rows 8
    // to 10 with 3, 7 and 5 inked pixels give {8, 3, 7}.
    if (!inBand) bands.push_back({y, 0, 0});
    inBand = true;
    bands.back().rows++;
    bands.back().maxInk = std::max(bands.back().maxInk, ink);
  }
  return bands;
}

int EngineView::RightmostInk(const std::vector<DWORD>& pixels, int width, int height) {
  int rightmost = -1;
  for (int y = 0; y < height; ++y) {
    // Only columns right of the best one so far are scanned, so the loop ends at the first ink it
    // meets.
    for (int x = width - 1; x > rightmost; --x) {
      if (IsInk(pixels[static_cast<size_t>(y) * width + x])) rightmost = x;
    }
  }
  return rightmost;
}

bool EngineView::SavePng(const std::vector<DWORD>& pixels, int width, int height,
                         const std::wstring& name) {
  UINT count = 0;
  UINT size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  // The size is in bytes and covers the strings the entries point to, not just count structures.
  // The png pointer found below points into this buffer, so it has to live until Save.
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  const CLSID* png = nullptr;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) png = &codecs[i].Clsid;
  }
  if (!png) return false;
  std::vector<DWORD> opaque(pixels);
  // Paint cleared the byte that this format reads as alpha; left at zero, the saved picture would
  // be fully transparent.
  for (DWORD& pixel : opaque) pixel |= 0xFF000000;
  // The bitmap works on the memory of opaque without copying it, so that vector must outlive it.
  Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppARGB,
                         reinterpret_cast<BYTE*>(opaque.data()));
  return bitmap.Save(ClientPicture::ScreenshotPath(name).c_str(), png, nullptr) == Gdiplus::Ok;
}

std::wstring EngineView::FixturePath(const std::wstring& name) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring folder = module;
  // The backslash is kept: "C:\t\a.exe" gives "C:\t\".
  folder = folder.substr(0, folder.rfind(L'\\') + 1);
  return folder + L"wke-fixtures\\" + name;
}
