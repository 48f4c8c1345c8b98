#pragma once
#include <windows.h>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"

class wkeWebView;

// Copies a web view's pixels to its window: the view paints straight into a 32-bit top-down DIB
// section of the window's client size, made when first needed and again only after the size
// changed, and one BitBlt moves them to the window.
class CRenderGDI {
 public:
  CRenderGDI() = default;
  virtual ~CRenderGDI();
  CRenderGDI(const CRenderGDI&) = delete;
  CRenderGDI& operator=(const CRenderGDI&) = delete;

  // Renders into the window at its client size from now on.
  virtual BOOL Init(HWND window);
  // Lets the window, the DIB and the memory DC go; renders nothing until the next Init.
  virtual void Release();
  // The DIB is made again at the next render that paints; the same size keeps it.
  virtual void Resize(int width, int height);
  // Paints when the view has something to paint, into the window's own DC.
  virtual void Render(wkeWebView* view);
  // The window's own paint, into its paint DC: the view paints when it has something to
  // paint, and the pixels go to the window in any case.
  void Repaint(wkeWebView* view, HDC target);

  HWND GetWindow() const { return m_window; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  // How many DIBs were made so far.
  UINT GetBitmapsMade() const { return m_bitmapsMade; }

 private:
  // FALSE, with the pixels null, when no DIB of the size can be made.
  BOOL MakeBitmap();
  BOOL CanPaint(wkeWebView* view) const;
  // The view paints into the DIB, which goes to the target.
  void Blit(wkeWebView* view, HDC target);
  void FreeBitmap();

  HWND m_window = nullptr;          // not owned: the view's child window
  CBitmap m_dib;                    // owned; declared before the DC, so freed after it
  CDC m_memDC;                      // owned
  HGDIOBJ m_memDCBitmap = nullptr;  // the DC's own bitmap, put back before the DIB goes
  int m_width = 0;
  int m_height = 0;
  void* m_pixels = nullptr;  // the DIB's, null while it is to be made again
  UINT m_bitmapsMade = 0;
  BOOL m_failureLogged = FALSE;  // one log line per size that cannot be made
};
