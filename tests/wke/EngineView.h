#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/wke/wke.h"

// One view of the engine DLL driven as the program drives it, with what it tells recorded: the
// titles and addresses handed to the client handler, the rectangles announced to the buffer
// handler (and whether any came from inside paint), and the engine's log lines.
class EngineView : public _wkeBufHandler {
 public:
  EngineView(int width, int height);
  ~EngineView();
  EngineView(const EngineView&) = delete;
  EngineView& operator=(const EngineView&) = delete;

  wkeWebView* operator->() const { return m_view; }
  wkeWebView* Get() const { return m_view; }
  // Ends the view now, as the program does when its control goes.
  void Destroy();

  // Ticks until the load has ended; false when it did not within the time.
  bool WaitLoaded(DWORD timeoutMs = 10000);
  // A paint into a fresh buffer: width x height pixels 0x00RRGGBB, rows top-down.
  std::vector<DWORD> Paint();
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // The first pixel of a colour, searching rows then columns; false when none.
  static bool Find(const std::vector<DWORD>& pixels, int width, DWORD rgb, POINT* at);
  // Whether a pixel is text-dark.
  static bool IsInk(DWORD pixel);
  // Runs of rows with ink in columns [left, right): each as {first row, row count, most ink in
  // one row}.
  struct Band {
    int top;
    int rows;
    int maxInk;
  };
  static std::vector<Band> InkBands(const std::vector<DWORD>& pixels, int width, int height);
  // The right-most column with ink, -1 for none.
  static int RightmostInk(const std::vector<DWORD>& pixels, int width, int height);
  // Saved as a PNG in the tests' screenshots folder.
  static bool SavePng(const std::vector<DWORD>& pixels, int width, int height,
                      const std::wstring& name);
  // The folder of the engine's test pages.
  static std::wstring FixturePath(const std::wstring& name);

  std::vector<std::wstring> titles;
  std::vector<std::wstring> urls;
  std::vector<RECT> announced;
  int announcedInPaint = 0;
  // Run inside the title callback, once, when set: a test's own reaction to it.
  void (*onTitle)(EngineView& view) = nullptr;

  static std::vector<std::wstring>& LogLines();
  static bool Logged(const std::wstring& part);

 private:
  struct Client : wkeClientHandler {
    EngineView* owner;
  };
  void onBufUpdated(wkeWebView* view, int x, int y, int width, int height) override;
  static void OnTitle(const wkeClientHandler* handler, wkeString title);
  static void OnUrl(const wkeClientHandler* handler, wkeString url);
  static void OnLog(const wchar_t* line);

  wkeWebView* m_view = nullptr;  // ended by Destroy
  Client m_client;
  int m_width;
  int m_height;
  bool m_painting = false;
};
