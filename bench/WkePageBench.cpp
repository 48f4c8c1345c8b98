// The web engine on a 200 KB local page. First paint: from making the view to the first
// painted buffer (the file read, parsed and laid out on the loader thread and the view's), against
// the page's plain text wrapped and drawn with GDI alone. Scroll: a wheel notch and the paint
// after it, against moving the same GDI-drawn text by a notch and drawing the uncovered strip.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchTable.h"
#include "bench/support/DibSurface.h"
#include "bench/support/Stopwatch.h"
#include "bench/support/WrappedText.h"
#include "platform/wke/wke.h"

namespace {

const int kWidth = 1024;
const int kHeight = 768;
const int kPageKilobytes = 200;
const int kNotch = 60;  // pixels the engine scrolls a wheel notch

// A page of ordinary prose: headings, paragraphs with bold words and links, lists.
std::string MakePage() {
  std::string page = "<html><head><title>Benchmark page</title></head><body>";
  const char* const words[] = {"engine", "layout", "paragraph", "window", "pixel",  "text",
                               "line",   "page",   "link",      "buffer", "scroll", "width"};
  int n = 0;
  for (int section = 0; page.size() < kPageKilobytes * 1024u; ++section) {
    page += "<h2>Section " + std::to_string(section) + "</h2>";
    for (int p = 0; p < 6; ++p) {
      page += "<p>";
      for (int w = 0; w < 60; ++w, ++n) {
        if (n % 17 == 0) page += "<b>";
        if (n % 23 == 0) page += "<a href=\"x" + std::to_string(n) + ".htm\">";
        page += words[n % 12];
        if (n % 23 == 0) page += "</a>";
        if (n % 17 == 0) page += "</b>";
        page += " ";
      }
      page += "</p>\n";
    }
    page += "<ul><li>one item<li>another item<li>a last item</ul>\n";
  }
  return page + "</body></html>";
}

// The page in a file of the temporary folder, removed with the object.
class PageFile {
 public:
  PageFile() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    m_path = std::wstring(folder) + L"wke-bench-page-" + std::to_wstring(GetCurrentProcessId()) +
             L".htm";
    const std::string page = MakePage();
    HANDLE file = CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    m_ok = WriteFile(file, page.data(), static_cast<DWORD>(page.size()), &written, nullptr) &&
           written == page.size();
    CloseHandle(file);
  }
  ~PageFile() { DeleteFileW(m_path.c_str()); }
  bool IsValid() const { return m_ok; }
  const std::wstring& Path() const { return m_path; }

 private:
  std::wstring m_path;
  bool m_ok = false;
};

// A view of the engine, ended with the object.
class View {
 public:
  View() : m_view(wkeCreateWebView()) {
    if (m_view) m_view->resize(kWidth, kHeight);
  }
  ~View() {
    if (m_view) m_view->destroy();
  }
  wkeWebView* operator->() const { return m_view; }
  explicit operator bool() const { return m_view != nullptr; }
  // Polls as the program's timer would, without its 30 ms wait.
  bool Load(const std::wstring& path) {
    m_view->loadFile(path.c_str());
    for (DWORD start = GetTickCount(); m_view->isLoading();) {
      if (GetTickCount() - start > 30000) return false;
      SwitchToThread();
    }
    return !m_view->isLoadFailed();
  }

 private:
  wkeWebView* m_view;
};

// The GDI side: a DIB of the view's size with the engine's body font, and a buffer it is
// copied out to, as the engine's paint copies its picture into the program's.
struct GdiSide {
  DibSurface dib{kWidth, kHeight};
  HFONT font =
      CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
  HGDIOBJ oldFont = nullptr;
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  std::vector<DWORD> out = std::vector<DWORD>(kWidth * kHeight);
  GdiSide() {
    oldFont = SelectObject(dib.GetDC(), font);
    SetBkMode(dib.GetDC(), TRANSPARENT);
  }
  ~GdiSide() {
    SelectObject(dib.GetDC(), oldFont);
    DeleteObject(font);
    DeleteObject(white);
  }
  void Fill(int top, int bottom) const {
    const RECT rect = {0, top, kWidth, bottom};
    FillRect(dib.GetDC(), &rect, white);
  }
  void CopyOut() {
    GdiFlush();
    BITMAP bitmap = {};
    GetObjectW(GetCurrentObject(dib.GetDC(), OBJ_BITMAP), sizeof bitmap, &bitmap);
    if (bitmap.bmBits) memcpy(out.data(), bitmap.bmBits, out.size() * 4);
  }
};

std::wstring PlainTextOf(const PageFile& file) {
  View view;
  if (!view || !view.Load(file.Path())) return L"";
  return view->textContent();
}

void FirstPaint(benchmark::State& state) {
  wkeInit();
  PageFile file;
  if (!file.IsValid()) return state.SkipWithError("the page could not be written");
  const std::wstring text = PlainTextOf(file);
  if (text.empty()) return state.SkipWithError("the page did not load");
  GdiSide gdi;
  std::vector<DWORD> pixels(kWidth * kHeight);
  double floor = 0;
  for (auto _ : state) {
    Stopwatch watch;
    {
      View view;
      if (!view.Load(file.Path())) return state.SkipWithError("the page did not load");
      view->paint(pixels.data(), 0);
      state.SetIterationTime(watch.Seconds());
    }
    watch.Restart();
    gdi.Fill(0, kHeight);
    const WrappedText wrapped(gdi.dib.GetDC(), text, kWidth - 16);
    wrapped.Draw(gdi.dib.GetDC(), 0, 0, kHeight);
    gdi.CopyOut();
    floor += watch.Seconds();
  }
  state.counters["floor"] = BenchTable::Side(floor);
  wkeShutdown();
}

void Scroll(benchmark::State& state) {
  wkeInit();
  PageFile file;
  if (!file.IsValid()) return state.SkipWithError("the page could not be written");
  View view;
  if (!view || !view.Load(file.Path())) return state.SkipWithError("the page did not load");
  const std::wstring text = view->textContent();
  std::vector<DWORD> pixels(kWidth * kHeight);
  view->paint(pixels.data(), 0);
  GdiSide gdi;
  const WrappedText wrapped(gdi.dib.GetDC(), text, kWidth - 16);
  gdi.Fill(0, kHeight);
  wrapped.Draw(gdi.dib.GetDC(), 0, 0, kHeight);
  int gdiScroll = 0;
  double floor = 0;
  for (auto _ : state) {
    if (view->scrollY() + kHeight >= view->contentHeight()) {
      view->setScrollY(0);  // back to the top, untimed
      view->paint(pixels.data(), 0);
    }
    Stopwatch watch;
    view->mouseWheel(kWidth / 2, kHeight / 2, -WHEEL_DELTA, 0);
    if (view->isDirty()) view->paint(pixels.data(), 0);
    state.SetIterationTime(watch.Seconds());

    if (gdiScroll + kHeight + kNotch >= wrapped.Height()) gdiScroll = 0;
    watch.Restart();
    HDC dc = gdi.dib.GetDC();
    BitBlt(dc, 0, 0, kWidth, kHeight - kNotch, dc, 0, kNotch, SRCCOPY);
    gdiScroll += kNotch;
    gdi.Fill(kHeight - kNotch, kHeight);
    wrapped.Draw(dc, gdiScroll, kHeight - kNotch, kHeight);
    gdi.CopyOut();
    floor += watch.Seconds();
  }
  state.counters["floor"] = BenchTable::Side(floor);
  wkeShutdown();
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("WkeFirstPaint", &FirstPaint)
      ->Arg(kPageKilobytes)
      ->Iterations(20)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("WkeScroll", &Scroll)
      ->Arg(kPageKilobytes)
      ->Iterations(200)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  BenchTable::AddRatioTarget("WkeFirstPaint", std::to_string(kPageKilobytes), 1.0);
  BenchTable::AddRatioTarget("WkeScroll", std::to_string(kPageKilobytes), 2.0);
  BenchTable::AddNote("WkeFirstPaint",
                      "framework: wkeCreateWebView, resize to 1024x768, loadFile of a 200 KB page "
                      "(headings, paragraphs with bold words and links, lists), polled until "
                      "loaded, one paint into a buffer, destroy; floor: the page's plain text "
                      "wrapped with GetTextExtentExPoint and its first screen drawn with "
                      "ExtTextOut into a DIB, copied out");
  BenchTable::AddNote("WkeScroll",
                      "framework: one wheel notch (60 px) and the paint after it; floor: the "
                      "same wrapped text moved 60 px with BitBlt and the uncovered strip drawn "
                      "with ExtTextOut, copied out");
  return true;
}();

}  // namespace
