#include "controls/hosted/CRenderGDI.h"

#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "platform/wke/wke.h"

CRenderGDI::~CRenderGDI() {
  FreeBitmap();
}

BOOL CRenderGDI::Init(HWND window) {
  Release();
  if (!window || !::IsWindow(window)) return FALSE;
  m_window = window;
  if (!m_memDC.CreateCompatibleDC(nullptr)) {
    TavSystem::LogEvent(4, L"Web view: no memory DC for its window (error %u)", ::GetLastError());
    m_window = nullptr;
    return FALSE;
  }
  RECT client = {};
  ::GetClientRect(window, &client);
  Resize(client.right, client.bottom);
  return TRUE;
}

void CRenderGDI::Release() {
  FreeBitmap();
  m_memDC.DeleteDC();
  m_window = nullptr;
  m_width = m_height = 0;
}

void CRenderGDI::Resize(int width, int height) {
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  // The old DIB stays selected until the next paint makes the new one.
  m_pixels = nullptr;
  m_failureLogged = FALSE;
}

void CRenderGDI::Render(wkeWebView* view) {
  if (!CanPaint(view) || !view->isDirty()) return;
  HDC window = ::GetDC(m_window);
  if (!window) return;
  Blit(view, window);
  ::ReleaseDC(m_window, window);
}

void CRenderGDI::Repaint(wkeWebView* view, HDC target) {
  if (!target || !CanPaint(view)) return;
  if (view->isDirty() || !m_pixels) {
    Blit(view, target);
    return;
  }
  // Uncovered only: the pixels hold the page as it was last painted.
  ::BitBlt(target, 0, 0, m_width, m_height, m_memDC.GetSafeHdc(), 0, 0, SRCCOPY);
}

BOOL CRenderGDI::CanPaint(wkeWebView* view) const {
  // Until the window exists, or while it has no size, there is nothing to paint into.
  return view && m_window && m_width > 0 && m_height > 0;
}

void CRenderGDI::Blit(wkeWebView* view, HDC target) {
  if (!m_pixels) {
    if (!MakeBitmap()) return;
    // New pixels hold nothing of the page yet.
    view->setDirty(true);
  }
  view->paint(m_pixels, 0);
  ::GdiFlush();
  ::BitBlt(target, 0, 0, m_width, m_height, m_memDC.GetSafeHdc(), 0, 0, SRCCOPY);
}

BOOL CRenderGDI::MakeBitmap() {
  if (!m_memDC.GetSafeHdc()) return FALSE;
  void* pixels = nullptr;
  // Rows top-down, as the view paints them.
  HBITMAP dib = CreateTopDownDib32(m_width, m_height, &pixels);
  if (!dib) {
    if (!m_failureLogged) {
      TavSystem::LogEvent(4, L"Web view: no %d x %d pixel buffer can be made (error %u)", m_width,
                          m_height, ::GetLastError());
      m_failureLogged = TRUE;
    }
    return FALSE;
  }
  FreeBitmap();
  m_dib.Attach(dib);
  m_memDCBitmap = m_memDC.SelectObject(dib);
  m_pixels = pixels;
  ++m_bitmapsMade;
  return TRUE;
}

void CRenderGDI::FreeBitmap() {
  if (m_memDCBitmap && m_memDC.GetSafeHdc()) m_memDC.SelectObject(m_memDCBitmap);
  m_memDCBitmap = nullptr;
  m_dib.DeleteObject();
  m_pixels = nullptr;
}
