#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <map>
#include <vector>

#include "platform/mfc/CRect.h"

// A soft drop shadow for a top-level window: a layered, click-through popup owned by the
// parent, laid around it, whose per-pixel-alpha picture is computed from the parent's window
// region or stretched from a nine-grid image. It follows the parent by sitting in front of the
// parent's window procedure. A parent has at most one shadow at a time.
class CWndShadow {
 public:
  // One row of a window region: the pixels from left up to, not including, right; empty when
  // right <= left.
  struct Span {
    int left;
    int right;
  };

  // No image border reaches further past the window than this.
  static constexpr int kMaxImageBorder = 1024;
  // The largest picture made, in pixels (4 bytes each); a larger shadow shows nothing.
  static constexpr long long kMaxPicturePixels = 16LL * 1024 * 1024;

  CWndShadow() = default;
  // A parent that outlives its shadow object gets its window procedure back (or, when another
  // procedure was put in front since, a hook that only passes messages on), and the shadow
  // window goes with the object.
  virtual ~CWndShadow();
  CWndShadow(const CWndShadow&) = delete;
  CWndShadow& operator=(const CWndShadow&) = delete;

  // Once per process: finds UpdateLayeredWindow and registers the window class. FALSE when done
  // before, and when the system has no layered windows (then no shadow is ever made).
  static BOOL Initialize(HINSTANCE instance);
  // Makes the shadow window for parent and starts following it. FALSE, leaving nothing behind,
  // without Initialize, for a parent that is not a window or already has a shadow, when this
  // object already shadows a window, or when the shadow window cannot be made.
  BOOL Create(HWND parent);

  // Each refuses (FALSE, nothing changed) a value out of its range, else keeps it and redraws
  // a visible shadow at once.
  BOOL SetSize(int size);            // -20 to 20: how far the shadow reaches past every side
  BOOL SetSharpness(int sharpness);  // 0 to 20: width of the soft edge
  BOOL SetDarkness(int darkness);    // 0 to 255: alpha of the darkest pixel
  BOOL SetPosition(int x, int y);    // -20 to 20 each: shift of the shadow against the window
  BOOL SetColor(COLORREF color);
  // A nine-grid picture that replaces the computed shadow; not owned, it must outlive this
  // object's use of it. Each border is kept within 0 to kMaxImageBorder (logged when it is
  // not). Takes effect at the next redraw.
  void SetImage(Gdiplus::Image* image, int left, int top, int right, int bottom);

  // The shadow window; null before Create and after the parent is gone.
  HWND GetShadowWindow() const { return m_hWnd == INVALID_HANDLE_VALUE ? nullptr : m_hWnd; }
  BOOL IsShadowVisible() const { return (m_status & kVisible) != 0; }
  // The shadow that follows the window, or null.
  static CWndShadow* FromParent(HWND parent);

  // Where the shadow lies, in screen coordinates, for a parent window at that rectangle.
  CRect GetShadowRect(const CRect& parentWindow) const;
  // The shadow picture for the parent as it is now: a 32-bit bottom-up DIB section of the size
  // of GetShadowRect, premultiplied alpha; null when that size is empty or holds more than
  // kMaxPicturePixels (logged). The caller owns it.
  HBITMAP CreateShadowBitmap(HWND parent) const;
  // The region's rows within width x height, by pixel tests; all rows empty without a region.
  static std::vector<Span> ReadRegionSpans(HRGN region, int width, int height);
  // The computed shadow for a width x height window with these rows (one per window row) as
  // top-down rows of premultiplied 0xAARRGGBB, (width + 2 size) x (height + 2 size) of them.
  // Nothing is written under the window itself.
  void MakeShadow(const std::vector<Span>& windowRows, int width, int height,
                  std::vector<DWORD>& pixels) const;

 private:
  enum Status : BYTE { kEnabled = 1, kVisible = 2, kParentVisible = 4, kDisabled = 8 };
  using UpdateLayeredWindowProc = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                                BLENDFUNCTION*, DWORD);
  // What the replacement procedure of one parent needs: its shadow (null once the object has
  // gone while the parent lives on) and the procedure it passes every message on to, kept
  // here rather than in the object so that it outlives the object.
  struct Hook {
    CWndShadow* shadow;  // not owned
    WNDPROC previous;
  };

  static LRESULT CALLBACK ParentProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Every parent that has a shadow, by its window handle. UI thread only.
  static std::map<HWND, Hook>& Hooks();
  // Puts the previous procedure back when ours is still the parent's; forgets the parent when
  // it did or when the parent is going.
  static void Unhook(HWND parent, bool parentGoing);
  // Puts the replacement procedure in front of the parent's; FALSE when the system refuses.
  BOOL Follow(HWND parent);
  // The status from the parent's state now; a parent on screen gets its shadow at once.
  void TakeParentState(HWND parent);
  void OnParentMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);
  void OnParentSize(HWND parent, WPARAM type, LPARAM size);
  void OnParentShowWindow(HWND parent, BOOL showing);
  void Show();
  void Hide();
  // Draws the shadow for the parent's rectangle and pushes it to the layered window; a shadow
  // that cannot be drawn is replaced by an empty one, so that no stale picture stays.
  void Update(HWND parent);
  BOOL PushPicture(HBITMAP picture, const CRect& place);
  void UpdateIfVisible();
  // Blanks the parent's own area in a picture laid at GetShadowRect, so that the shadow,
  // which lies above the window, never covers it.
  void ClearUnderWindow(const std::vector<Span>& windowRows, int width, int height,
                        int pictureWidth, int pictureHeight, std::vector<DWORD>& pixels) const;
  BOOL DrawImageShadow(int width, int height, std::vector<DWORD>& pixels) const;

  HWND m_hWnd = static_cast<HWND>(INVALID_HANDLE_VALUE);
  BYTE m_status = 0;
  BYTE m_darkness = 150;
  BYTE m_sharpness = 5;
  signed char m_size = 0;
  signed char m_xOffset = 5;
  signed char m_yOffset = 5;
  DWORD m_lastParentSize = 0;  // width in the low word, height in the high word
  bool m_updatePending = false;
  COLORREF m_color = RGB(0, 0, 0);
  Gdiplus::Image* m_image = nullptr;  // not owned: the dialog keeps its shadow image
  int m_imageLeft = 0;
  int m_imageTop = 0;
  int m_imageRight = 0;
  int m_imageBottom = 0;

  static inline UpdateLayeredWindowProc s_updateLayeredWindow = nullptr;
  static inline HINSTANCE s_instance = nullptr;
  static inline bool s_initialized = false;
};
