// Building a dialog: CreateXmlDialog from the package to the end of the dialog's initialisation,
// against parsing the same XML with pugixml and walking every element and attribute. The decode
// of the buttons' strip, which only a dialog opened first pays, is measured on its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/BenchDialog.h"
#include "bench/support/BenchSystem.h"
#include "bench/support/BenchTable.h"
#include "bench/support/MessagePump.h"
#include "bench/support/SamplingProfiler.h"
#include "bench/support/Stopwatch.h"
#include "bench/support/ThreadWindow.h"
#include "bench/support/XmlFloor.h"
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
  BenchSystem system;
  ThreadWindow mainWindow;
  if (!system.IsReady()) return state.SkipWithError("bench.ui is missing beside the program");
  BenchTable::AddNote(kName, system.DialogForm() + std::string("; no texts yet"));
  const int count = static_cast<int>(state.range(0));
  const CString name = system.DialogName(count);
  // Read once here, the XML and the strip are in the package cache for every build, as they
  // are for every dialog opened after the first.
  TavSystem* tav = TavSystem::Instance();
  DWORD xmlSize = 0;
  const BYTE* xml = tav->ReadZipFile(L"xml\\" + name + L".xml", xmlSize);
  DWORD stripSize = 0;
  const BYTE* strip = tav->ReadZipFile(kStripEntry, stripSize);
  if (!xml || !strip) return state.SkipWithError("the dialog or its strip is not in the package");
  // As for every dialog opened after the first, the strip is decoded too: one build untimed.
  if (!BenchDialog(name).IsOpen()) return state.SkipWithError("the dialog could not be made");
  MessagePump::Drain();
  double floor = 0;
  double decode = 0;
  const std::string phase = std::string(kName) + "/" + std::to_string(count);
  for (auto _ : state) {
    auto timed = std::make_unique<SamplingProfiler::Phase>(phase);
    Stopwatch watch;
    auto dialog = std::make_unique<BenchDialog>(name);
    state.SetIterationTime(watch.Seconds());
    timed.reset();
    if (!dialog->IsOpen()) return state.SkipWithError("the dialog could not be made");
    dialog.reset();
    MessagePump::Drain();

    watch.Restart();
    if (!XmlFloor::ParseAndWalk(xml, xmlSize)) return state.SkipWithError("the XML does not parse");
    floor += watch.Seconds();

    watch.Restart();
    if (!DecodeStrip(strip, stripSize)) return state.SkipWithError("no strip decode");
    decode += watch.Seconds();
  }
  state.counters["floor"] = BenchTable::Side(floor);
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
