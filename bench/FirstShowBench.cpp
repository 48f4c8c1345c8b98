// Showing a dialog: CreateXmlDialog from the package to the end of the window's first paint,
// everything a user waits for before the window appears. The build alone (to the end of the
// initialisation) is a side, so the paint's share is the difference; the floor is the pugixml
// parse and walk of the same XML.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/BenchTable.h"
#include "bench/support/DialogRounds.h"

namespace {

const char* const kName = "FirstShow";

struct Size {
  int controls;
  int iterations;
};
const Size kSizes[] = {{1000, 5}, {5000, 3}, {20000, 2}};

void FirstShow(benchmark::State& state) {
  DialogRounds rounds(kName, static_cast<int>(state.range(0)));
  if (rounds.Error()) return state.SkipWithError(rounds.Error());
  BenchTable::AddNote(kName, rounds.System().DialogForm());
  for (auto _ : state) {
    const double seconds = rounds.Run(true);
    if (seconds < 0) return state.SkipWithError(rounds.Error());
    state.SetIterationTime(seconds);
  }
  state.counters["floor"] = BenchTable::Side(rounds.FloorSeconds());
  state.counters["build"] = BenchTable::Side(rounds.BuildSeconds());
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
