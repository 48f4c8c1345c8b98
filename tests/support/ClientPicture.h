#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The client area of a window as it draws it, read back with PrintWindow (which reaches the
// framework's windows as WM_PRINTCLIENT), or as the screen shows it after the window's real
// paints, into a 32-bit top-down DIB. A check of what a change shows reads kRepainted: printing
// copies the window's whole kept picture whatever its update region holds, so it shows a change
// the window was never told to paint, and the screen alone may still wait for the paint that was.
class ClientPicture {
 public:
  // kRepainted: the screen once the window's pending WM_PAINT has run (UpdateWindow).
  enum class Source { kPrint, kScreen, kRepainted };

  explicit ClientPicture(HWND hWnd, Source source = Source::kPrint);

  bool IsValid() const { return m_printed && !m_pixels.empty(); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // 0xRRGGBB, or 0xFFFFFFFF outside the picture.
  DWORD Rgb(int x, int y) const;
  // A colour as Rgb answers it.
  static DWORD RgbOf(COLORREF color) {
    return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  }
  // Saved with the system's PNG encoder, for a person to look at.
  bool SavePng(const std::wstring& path) const;
  // <folder of the test program>\screenshots\<name>, the folder made when missing.
  static std::wstring ScreenshotPath(const std::wstring& name);

 private:
  int m_width = 0;
  int m_height = 0;
  bool m_printed = false;
  std::vector<DWORD> m_pixels;  // top-down rows of 0xAARRGGBB
};
