// Building a dialog: CreateXmlDialog from the package to the end of the dialog's initialisation,
// against parsing the same XML with pugixml and walking every element and attribute. The decode
// of the buttons' strip, which only a dialog opened first pays, is measured on its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/BenchTable.h"
#include "bench/support/DialogRounds.h"
#include "bench/support/Stopwatch.h"
#include "core/ImageHelpers.h"
#include "core/TavSystem.h"

namespace {

const char* const kName = "DialogBuild";
const wchar_t kStripEntry[] = L"skins\\strip.png";

struct Size {
  int controls;
  int iterations;  // fixed, so that each size's dialog is built for measuring only
};
const Size kSizes[] = {{100, 20}, {1000, 10}, {5000, 3}};

// The image work a build has to do when the strip is not decoded yet: one decode, which every
// button then shares.
bool DecodeStrip(const BYTE* bytes, DWORD size) {
  Gdiplus::Image* decoded = nullptr;
  if (!LoadImageFromMemory(bytes, size, FALSE, decoded)) return false;
  std::unique_ptr<Gdiplus::Image> owned(decoded);
  return owned->GetLastStatus() == Gdiplus::Ok;
}

void DialogBuild(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  DialogRounds rounds(kName, count);
  if (rounds.Error()) return state.SkipWithError(rounds.Error());
  BenchTable::AddNote(kName, rounds.System().DialogForm() + std::string("; no texts yet"));
  DWORD stripSize = 0;
  const BYTE* strip = TavSystem::Instance()->ReadZipFile(kStripEntry, stripSize);
  if (!strip) return state.SkipWithError("the strip is not in the package");
  double decode = 0;
  for (auto _ : state) {
    const double seconds = rounds.Run(false);
    if (seconds < 0) return state.SkipWithError(rounds.Error());
    state.SetIterationTime(seconds);

    Stopwatch watch;
    if (!DecodeStrip(strip, stripSize)) return state.SkipWithError("no strip decode");
    decode += watch.Seconds();
  }
  state.counters["floor"] = BenchTable::Side(rounds.FloorSeconds());
  state.counters["decode"] = BenchTable::Side(decode);
}

const bool kRegistered = [] {
  for (const Size& size : kSizes) {
    benchmark::RegisterBenchmark(kName, &DialogBuild)
        ->Arg(size.controls)
        ->Iterations(size.iterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  BenchTable::AddRatioTarget(kName, "1000", 20.0);
  BenchTable::AddNote(kName,
                      "framework: CreateXmlDialog to the end of initialisation, the XML and the "
                      "strip already in the package cache and the strip decoded (one build "
                      "before the timed ones), another window of the thread open as the "
                      "program's main window is; floor: pugixml parse and walk of the same XML; "
                      "decode: one decode of the strip, alone, which a dialog opened first pays "
                      "on top (its buttons share the picture)");
  return true;
}();

}  // namespace
