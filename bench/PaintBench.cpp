// Painting a 1280x800 dialog of 1000 visible buttons. Cached: one full repaint while every
// button's cached drawing is valid, against the same frames copied with BitBlt into a DIB of the
// same size. First: the repaint right after every cache was dropped, against the GDI+ draw calls
// of the frames that paint shows, into a DIB (and, beside it, the calls of every frame).
// Change: the repaint after two buttons far apart changed their look, against copying their
// two frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/BenchDialog.h"
#include "bench/support/BenchSystem.h"
#include "bench/support/BenchTable.h"
#include "bench/support/DibSurface.h"
#include "bench/support/MessagePump.h"
#include "bench/support/Stopwatch.h"
#include "controls/standard/CTavButton.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

namespace {

const int kControls = 1000;
const int kFrameBorder = 4;  // the buttons' nine-grid border
const wchar_t kStripFile[] = L"skins\\strip.png";

// The buttons of an open, painted dialog as the floors see them.
struct Button {
  CTavButton* control;
  RECT rect;
};

std::vector<Button> ButtonsOf(const BenchDialog& dialog) {
  std::vector<Button> buttons;
  for (CControlBase* control : dialog.Leaves()) {
    auto* button = dynamic_cast<CTavButton*>(control);
    if (button) buttons.push_back({button, button->GetRect()});
  }
  return buttons;
}

// The dialog of kControls buttons, open and painted once; null (and the state told) otherwise.
std::unique_ptr<BenchDialog> OpenPainted(const BenchSystem& system, benchmark::State& state) {
  if (!system.IsReady()) {
    state.SkipWithError("bench.ui is missing beside the program");
    return nullptr;
  }
  auto dialog = std::make_unique<BenchDialog>(system.DialogName(kControls));
  if (!dialog->IsOpen()) {
    state.SkipWithError("the dialog could not be made");
    return nullptr;
  }
  MessagePump::Drain();
  dialog->Paint();
  for (const Button& button : ButtonsOf(*dialog)) {
    if (!button.control->IsUpdateValid()) {
      state.SkipWithError("a button has no cached drawing after the first paint");
      return nullptr;
    }
  }
  return dialog;
}

// The background fill and, for every button, its current frame copied from its own cache.
// The button's current frame from its cache, copied to its place.
void CopyFrame(const DibSurface& dib, const Button& button) {
  const int width = button.rect.right - button.rect.left;
  const int height = button.rect.bottom - button.rect.top;
  BitBlt(dib.GetDC(), button.rect.left, button.rect.top, width, height,
         button.control->GetMemDC().GetSafeHdc(), button.control->GetPaintFrame() * width, 0,
         SRCCOPY);
}

void CopyFrames(const DibSurface& dib, HBRUSH background, const std::vector<Button>& buttons) {
  const RECT all = {0, 0, dib.Width(), dib.Height()};
  FillRect(dib.GetDC(), &all, background);
  for (const Button& button : buttons) CopyFrame(dib, button);
  GdiFlush();
}

void PaintCached(benchmark::State& state) {
  BenchSystem system;
  std::unique_ptr<BenchDialog> dialog = OpenPainted(system, state);
  if (!dialog) return;
  BenchTable::AddNote("PaintCached", system.DialogForm());
  const HWND hWnd = dialog->GetHwnd();
  RECT client;
  GetClientRect(hWnd, &client);
  DibSurface dib(client.right, client.bottom);
  if (!dib.IsValid()) return state.SkipWithError("no DIB");
  HBRUSH background = CreateSolidBrush(dialog->Get()->GetBkColor());
  const std::vector<Button> buttons = ButtonsOf(*dialog);
  double toDib = 0;
  double floor = 0;
  for (auto _ : state) {
    InvalidateRect(hWnd, nullptr, TRUE);
    Stopwatch watch;
    UpdateWindow(hWnd);
    state.SetIterationTime(watch.Seconds());

    // The dialog's own paint, into a DIB instead of the window: no copy to the screen.
    watch.Restart();
    SendMessageW(hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.GetDC()), PRF_CLIENT);
    GdiFlush();
    toDib += watch.Seconds();

    watch.Restart();
    CopyFrames(dib, background, buttons);
    floor += watch.Seconds();
  }
  DeleteObject(background);
  state.counters["toDIB"] = BenchTable::Side(toDib);
  state.counters["floor"] = BenchTable::Side(floor);
}

// The two plain buttons nearest the dialog's top-left and bottom-right corners.
std::vector<Button> FarApart(const std::vector<Button>& buttons) {
  const Button* first = nullptr;
  const Button* last = nullptr;
  for (const Button& button : buttons) {
    if (button.control->GetAnimate()) continue;  // no fade: one state, one frame
    if (!first || button.rect.left + button.rect.top < first->rect.left + first->rect.top) {
      first = &button;
    }
    if (!last || button.rect.right + button.rect.bottom > last->rect.right + last->rect.bottom) {
      last = &button;
    }
  }
  if (!first || !last || first == last) return {};
  return {*first, *last};
}

void PaintChange(benchmark::State& state) {
  BenchSystem system;
  std::unique_ptr<BenchDialog> dialog = OpenPainted(system, state);
  if (!dialog) return;
  BenchTable::AddNote("PaintChange", system.DialogForm());
  const HWND hWnd = dialog->GetHwnd();
  RECT client;
  GetClientRect(hWnd, &client);
  DibSurface dib(client.right, client.bottom);
  const std::vector<Button> changed = FarApart(ButtonsOf(*dialog));
  if (!dib.IsValid() || changed.empty()) return state.SkipWithError("no DIB or no buttons");
  HBRUSH background = CreateSolidBrush(dialog->Get()->GetBkColor());
  bool inside = false;
  double floor = 0;
  for (auto _ : state) {
    // Both buttons take the hover face, or give it back: each asks for its own repaint.
    inside = !inside;
    for (const Button& button : changed) {
      const POINT centre = {(button.rect.left + button.rect.right) / 2,
                            (button.rect.top + button.rect.bottom) / 2};
      button.control->OnMouseMove(0, inside ? CPoint(centre) : CPoint(-1, -1));
    }
    Stopwatch watch;
    UpdateWindow(hWnd);
    state.SetIterationTime(watch.Seconds());

    watch.Restart();
    for (const Button& button : changed) {
      FillRect(dib.GetDC(), &button.rect, background);
      CopyFrame(dib, button);
    }
    GdiFlush();
    floor += watch.Seconds();
  }
  DeleteObject(background);
  state.counters["floor"] = BenchTable::Side(floor);
}

// The nine pieces of one strip frame, as the buttons draw their faces.
void DrawNineGrid(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& dest, int srcX,
                  int frameWidth, int frameHeight, Gdiplus::ImageAttributes* attributes) {
  const int b = kFrameBorder;
  const int srcXs[] = {srcX, srcX + b, srcX + frameWidth - b};
  const int srcWs[] = {b, frameWidth - 2 * b, b};
  const int srcYs[] = {0, b, frameHeight - b};
  const int srcHs[] = {b, frameHeight - 2 * b, b};
  const int destXs[] = {dest.left, dest.left + b, dest.right - b};
  const int destWs[] = {b, static_cast<int>(dest.right - dest.left) - 2 * b, b};
  const int destYs[] = {dest.top, dest.top + b, dest.bottom - b};
  const int destHs[] = {b, static_cast<int>(dest.bottom - dest.top) - 2 * b, b};
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      if (destWs[column] <= 0 || destHs[row] <= 0) continue;
      graphics.DrawImage(
          image, Gdiplus::Rect(destXs[column], destYs[row], destWs[column], destHs[row]),
          srcXs[column], srcYs[row], srcWs[column], srcHs[row], Gdiplus::UnitPixel, attributes);
    }
  }
}

// What the floors draw the titles with: one font, format and brush for every button, as the
// buttons share one face and size.
struct TitleWriting {
  explicit TitleWriting(const CTavButton& button)
      : family(button.GetFontFace()),
        font(&family, static_cast<Gdiplus::REAL>(button.GetFontSize()), 0, Gdiplus::UnitPixel),
        brush(Gdiplus::Color(255, 0, 0, 0)) {
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  }
  void Write(Gdiplus::Graphics& graphics, const CString& title, const RECT& rect) {
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(rect.left),
                             static_cast<Gdiplus::REAL>(rect.top),
                             static_cast<Gdiplus::REAL>(rect.right - rect.left),
                             static_cast<Gdiplus::REAL>(rect.bottom - rect.top));
    graphics.DrawString(title, title.GetLength(), &font, box, &format, &brush);
  }

  Gdiplus::FontFamily family;
  Gdiplus::Font font;
  Gdiplus::StringFormat format;
  Gdiplus::SolidBrush brush;
};

// For every button, the frame a first paint shows drawn at the button's place: its state's
// face and the title on it.
void DrawShownFrames(const DibSurface& dib, Gdiplus::Image* strip,
                     const std::vector<Button>& buttons) {
  const int frameWidth = static_cast<int>(strip->GetWidth()) / CTavButton::kStateCount;
  const int frameHeight = static_cast<int>(strip->GetHeight());
  Gdiplus::Graphics graphics(dib.GetDC());
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  TitleWriting writing(*buttons.front().control);
  for (const Button& button : buttons) {
    const int frame = button.control->GetState();
    DrawNineGrid(graphics, strip, button.rect, frame * frameWidth, frameWidth, frameHeight,
                 nullptr);
    const CString title = button.control->GetTitle();
    if (!title.IsEmpty()) writing.Write(graphics, title, button.rect);
  }
  graphics.Flush(Gdiplus::FlushIntentionSync);
}

// For every button, each of its frames drawn at the button's place: the four faces, the fade
// steps (both faces with their alpha) and the title on each face.
void DrawFrames(const DibSurface& dib, Gdiplus::Image* strip, const std::vector<Button>& buttons) {
  const int frameWidth = static_cast<int>(strip->GetWidth()) / CTavButton::kStateCount;
  const int frameHeight = static_cast<int>(strip->GetHeight());
  Gdiplus::Graphics graphics(dib.GetDC());
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  TitleWriting writing(*buttons.front().control);
  Gdiplus::ColorMatrix matrix = {};
  for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
  Gdiplus::ImageAttributes attributes;
  attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  for (const Button& button : buttons) {
    for (int k = 0; k < CTavButton::kStateCount; ++k) {
      DrawNineGrid(graphics, strip, button.rect, k * frameWidth, frameWidth, frameHeight, nullptr);
    }
    const int steps = button.control->GetFadeStepCount();
    const Gdiplus::Rect place(button.rect.left, button.rect.top,
                              button.rect.right - button.rect.left,
                              button.rect.bottom - button.rect.top);
    for (int step = 1; step <= steps; ++step) {
      const float share = static_cast<float>(step) / static_cast<float>(steps);
      for (int side = 0; side < 2; ++side) {
        matrix.m[3][3] = side == 0 ? 1.0f - share : share;
        attributes.SetColorMatrix(&matrix);
        graphics.DrawImage(strip, place, side * frameWidth, 0, frameWidth, frameHeight,
                           Gdiplus::UnitPixel, &attributes);
      }
    }
    const CString title = button.control->GetTitle();
    if (title.IsEmpty()) continue;
    for (int k = 0; k < CTavButton::kStateCount; ++k) writing.Write(graphics, title, button.rect);
  }
  graphics.Flush(Gdiplus::FlushIntentionSync);
}

void PaintFirst(benchmark::State& state) {
  BenchSystem system;
  std::unique_ptr<BenchDialog> dialog = OpenPainted(system, state);
  if (!dialog) return;
  Gdiplus::Image* loaded = nullptr;
  TavSystem::Instance()->LoadImageFile(kStripFile, FALSE, loaded);
  std::unique_ptr<Gdiplus::Image> strip(loaded);
  if (!strip) return state.SkipWithError("the strip does not load");
  RECT client;
  GetClientRect(dialog->GetHwnd(), &client);
  DibSurface dib(client.right, client.bottom);
  const std::vector<Button> buttons = ButtonsOf(*dialog);
  if (!dib.IsValid() || buttons.empty()) return state.SkipWithError("no DIB or no buttons");
  double floor = 0;
  double everyFrame = 0;
  for (auto _ : state) {
    dialog->Get()->ResetControl();
    Stopwatch watch;
    UpdateWindow(dialog->GetHwnd());
    state.SetIterationTime(watch.Seconds());

    watch.Restart();
    DrawShownFrames(dib, strip.get(), buttons);
    floor += watch.Seconds();

    watch.Restart();
    DrawFrames(dib, strip.get(), buttons);
    everyFrame += watch.Seconds();
  }
  state.counters["floor"] = BenchTable::Side(floor);
  state.counters["everyFrame"] = BenchTable::Side(everyFrame);
}

const bool kRegistered = [] {
  struct Entry {
    const char* name;
    void (*function)(benchmark::State&);
    int iterations;
  };
  const Entry entries[] = {{"PaintCached", &PaintCached, 30},
                           {"PaintChange", &PaintChange, 200},
                           {"PaintFirst", &PaintFirst, 3}};
  for (const Entry& entry : entries) {
    benchmark::RegisterBenchmark(entry.name, entry.function)
        ->Arg(kControls)
        ->Iterations(entry.iterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  BenchTable::AddRatioTarget("PaintCached", std::to_string(kControls), 1.2);
  BenchTable::AddRatioTarget("PaintFirst", std::to_string(kControls), 1.2);
  BenchTable::AddNote("PaintCached",
                      "framework: InvalidateRect then UpdateWindow (WM_PAINT, to the screen); "
                      "toDIB: the same paint through WM_PRINTCLIENT into a DIB; floor: the "
                      "background fill and BitBlt of each button's current frame into a DIB");
  BenchTable::AddNote("PaintChange",
                      "framework: two buttons at opposite corners change their face (each asks "
                      "for its repaint), then UpdateWindow; floor: the background fill and "
                      "BitBlt of those two buttons' frames into a DIB");
  BenchTable::AddNote("PaintFirst",
                      "framework: ResetControl then UpdateWindow; floor: the GDI+ DrawImage and "
                      "DrawString calls of the frames the paint shows (each button's face and "
                      "title) into a DIB; everyFrame: the same calls for every frame (faces, fade "
                      "steps, titles), the floor before frames were drawn when first shown");
  return true;
}();

}  // namespace
