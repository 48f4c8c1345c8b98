// Showing a dialog: CreateXmlDialog from the package to the end of the window's first paint,
// everything a user waits for before the window appears. The build alone (to the end of the
// initialisation) is a side, so the paint's share is the difference; the floor is the pugixml
// parse and walk of the same XML.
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
#include "core/TavSystem.h"

namespace {

const char* const kName = "FirstShow";

struct Size {
  int controls;
  int iterations;
};
const Size kSizes[] = {{1000, 5}, {5000, 3}, {20000, 2}};

void FirstShow(benchmark::State& state) {
  BenchSystem system;
  ThreadWindow mainWindow;
  if (!system.IsReady()) return state.SkipWithError("bench.ui is missing beside the program");
  BenchTable::AddNote(kName, system.DialogForm());
  const int count = static_cast<int>(state.range(0));
  const CString name = system.DialogName(count);
  DWORD xmlSize = 0;
  const BYTE* xml = TavSystem::Instance()->ReadZipFile(L"xml\\" + name + L".xml", xmlSize);
  if (!xml) return state.SkipWithError("the dialog is not in the package");
  // The strip decoded and the XML read once, as for any dialog but the program's first.
  if (!BenchDialog(name).IsOpen()) return state.SkipWithError("the dialog could not be made");
  MessagePump::Drain();
  double build = 0;
  double floor = 0;
  const std::string phase = std::string(kName) + "/" + std::to_string(count);
  for (auto _ : state) {
    auto timed = std::make_unique<SamplingProfiler::Phase>(phase);
    Stopwatch watch;
    auto dialog = std::make_unique<BenchDialog>(name);
    build += watch.Seconds();
    dialog->Paint();
    state.SetIterationTime(watch.Seconds());
    timed.reset();
    if (!dialog->IsOpen()) return state.SkipWithError("the dialog could not be made");
    dialog.reset();
    MessagePump::Drain();

    watch.Restart();
    if (!XmlFloor::ParseAndWalk(xml, xmlSize)) return state.SkipWithError("the XML does not parse");
    floor += watch.Seconds();
  }
  state.counters["floor"] = BenchTable::Side(floor);
  state.counters["build"] = BenchTable::Side(build);
}

const bool kRegistered = [] {
  for (const Size& size : kSizes) {
    benchmark::RegisterBenchmark(kName, &FirstShow)
        ->Arg(size.controls)
        ->Iterations(size.iterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  // A window must appear within a second or two, however many controls it holds.
  BenchTable::AddTimeTarget(kName, "20000", 1.5);
  BenchTable::AddNote(kName,
                      "framework: CreateXmlDialog to the end of the first paint (UpdateWindow), "
                      "the XML in the package cache and the strip decoded; build: to the end of "
                      "the initialisation, the rest is the first paint; floor: pugixml parse and "
                      "walk of the same XML");
  return true;
}();

}  // namespace
