/*
 * Collects benchmark results into rows and prints them at the end as one aligned text table.
 * Notes, targets and the choice of share display are registered through static functions into
 * lists the whole process shares. ReportRuns files results under benchmark and size, one cell per
 * side, and writes progress to the error stream. Finalize joins the rows with the shared lists, so
 * a target takes effect just when its benchmark name and size text equal those of a row.
 */
#include "bench/support/BenchTable.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

const char* const kFramework = "framework";
const char* const kFloor = "floor";

std::string Fixed(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", digits, value);
  return text;
}

// Three significant digits, so that rows of different sizes read alike.
std::string Significant(double value) {
  // The limits are tested before rounding: 123.4 gives 123, 12.34 gives 12.3 and 1.234 gives 1.23,
  // but 99.96 gives 100.0. Below 1 two decimals remain, so 0.012 gives 0.01.
  if (value >= 100) return Fixed(value, 0);
  if (value >= 10) return Fixed(value, 1);
  return Fixed(value, 2);
}

}  // namespace

bool BenchTable::ReportContext(const Context& context) {
  GetErrorStream() << "bench: " << context.cpu_info.num_cpus << " CPUs; times are wall-clock\n";
  // True lets the library go on; false would stop it before the first benchmark.
  return true;
}

void BenchTable::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // With repetitions, the median stands for the run; single runs stand for themselves.
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
    const std::string& benchmark = run.run_name.function_name;
    // A benchmark without arguments is told apart by its label: Startup gets the size "first
    // paint", WkeScroll the size "200".
    const std::string size = run.run_name.args.empty() ? run.report_label : run.run_name.args;
    Row& row = RowFor(benchmark, size);
    Cell& cell = row.sides[kFramework];
    if (run.error_occurred) {
      // The message stays in the cell even when a later repetition succeeds, so the row still
      // shows an error.
      cell.error = run.error_message;
      GetErrorStream() << "bench: " << run.benchmark_name() << ": error: " << run.error_message
                       << "\n";
      continue;
    }
    // The library reports the time summed over the iterations: 2 s over 5 iterations is 0.4 s. The
    // guard keeps a run of no iterations from dividing by zero.
    const double iterations = run.iterations > 0 ? static_cast<double>(run.iterations) : 1.0;
    cell.seconds = run.real_accumulated_time / iterations;
    GetErrorStream() << "bench: " << run.benchmark_name() << ": "
                     << FormatValue(benchmark, cell.seconds);
    // A counter's name becomes its side in the row. Counters made by Side are already averaged by
    // the library when they arrive, so they are not divided again.
    for (const auto& [side, counter] : run.counters) {
      row.sides[side].seconds = counter.value;
      GetErrorStream() << ", " << side << " " << FormatValue(benchmark, counter.value);
    }
    GetErrorStream() << " (" << run.iterations << " iterations)\n";
  }
}

// New rows go to the end, which keeps the order of first appearance. The table's order and the
// growth note in RowNotes both depend on that.
BenchTable::Row& BenchTable::RowFor(const std::string& benchmark, const std::string& size) {
  for (Row& row : m_rows) {
    if (row.benchmark == benchmark && row.size == size) return row;
  }
  m_rows.push_back(Row{benchmark, size, {}});
  return m_rows.back();
}

// 0.0005 s gives "500 us" and 0.0125 s gives "12.5 ms"; zero or less counts as not measured.
std::string BenchTable::FormatTime(double seconds) {
  if (seconds <= 0) return "-";
  if (seconds < 1e-3) return Significant(seconds * 1e6) + " us";
  if (seconds < 1) return Significant(seconds * 1e3) + " ms";
  return Significant(seconds) + " s";
}

std::string BenchTable::FormatShare(double share) {
  // Unlike a time, a share of zero is a real result and prints as "0.00 %"; 0.0123 prints as "1.23
  // %".
  if (share < 0) return "-";
  return Fixed(100.0 * share, 2) + " %";
}

bool BenchTable::IsShare(const std::string& benchmark) {
  const std::vector<std::string>& shares = ShareBenchmarks();
  return std::find(shares.begin(), shares.end(), benchmark) != shares.end();
}

std::string BenchTable::FormatValue(const std::string& benchmark, double value) {
  return IsShare(benchmark) ? FormatShare(value) : FormatTime(value);
}

std::string BenchTable::TargetText(const Row& row) const {
  auto found = Targets().find(Key(row.benchmark, row.size));
  if (found == Targets().end()) return "";
  const Target& target = found->second;
  auto framework = row.sides.find(kFramework);
  auto floor = row.sides.find(kFloor);
  // -1 marks a row without a framework side, which keeps it apart from a measured share of zero.
  const double time = framework != row.sides.end() ? framework->second.seconds : -1;
  // A share of a core can be nothing at all; a time of nothing was not measured.
  if (time < 0 || (time == 0 && !IsShare(row.benchmark))) return "not measured";
  std::string text;
  // A limit above zero is in force, and a target may have both. With a ratio limit of 2, 3 ms
  // against a floor of 2 ms is 1.5 and reads "<= 2.00x: met".
  if (target.maxRatio > 0) {
    const double base = floor != row.sides.end() ? floor->second.seconds : 0;
    if (base <= 0) return "no floor";
    text = "<= " + Significant(target.maxRatio) +
           "x: " + (time / base <= target.maxRatio ? "met" : "MISSED");
  }
  if (target.maxSeconds > 0) {
    // The time limit is strict where the ratio limit includes its bound.
    if (!text.empty()) text += ", ";
    text += "< " + FormatValue(row.benchmark, target.maxSeconds) + ": " +
            (time < target.maxSeconds ? "met" : "MISSED");
  }
  return text;
}

std::string BenchTable::RowNotes(const Row& row) const {
  std::vector<std::string> notes;
  auto framework = row.sides.find(kFramework);
  const double total = framework != row.sides.end() ? framework->second.seconds : 0;
  for (const auto& [side, cell] : row.sides) {
    if (side == kFramework || side == kFloor) continue;
    std::string note =
        side + " " + (cell.error.empty() ? FormatValue(row.benchmark, cell.seconds) : "error");
    // The part's portion of the framework time: 2 ms of 8 ms adds "(25%)".
    if (total > 0 && cell.seconds > 0) {
      note += " (" + Fixed(100.0 * cell.seconds / total, 0) + "%)";
    }
    notes.push_back(note);
  }
  // Growth against the first size measured of the same benchmark.
  for (const Row& first : m_rows) {
    if (first.benchmark != row.benchmark) continue;
    // Compared by address, so the row passed in must be the element of m_rows and not a copy. The
    // first size has nothing to grow from and gets no growth note. If it took 2 ms at size 100, a
    // later row of 8 ms notes "x4.00 of 100".
    if (&first == &row) break;
    auto base = first.sides.find(kFramework);
    if (base != first.sides.end() && base->second.seconds > 0 && total > 0) {
      notes.push_back("x" + Significant(total / base->second.seconds) + " of " + first.size);
    }
    break;
  }
  for (const auto& [side, cell] : row.sides) {
    if (!cell.error.empty()) notes.push_back(side + ": " + cell.error);
  }
  std::string text;
  for (const std::string& note : notes) text += (text.empty() ? "" : "; ") + note;
  return text;
}

void BenchTable::Finalize() {
  // The lines are gathered in full before printing, because a column's width is known only after
  // its last cell.
  std::vector<std::vector<std::string>> lines = {
      {"benchmark", "size", "framework", "floor", "ratio", "target", "notes"}};
  for (const Row& row : m_rows) {
    auto time = [&row](const char* side) {
      auto found = row.sides.find(side);
      if (found == row.sides.end()) return std::string("-");
      return found->second.error.empty() ? FormatValue(row.benchmark, found->second.seconds)
                                         : std::string("error");
    };
    std::string ratio = "-";
    auto framework = row.sides.find(kFramework);
    auto floor = row.sides.find(kFloor);
    if (framework != row.sides.end() && floor != row.sides.end() && floor->second.seconds > 0 &&
        framework->second.seconds > 0) {
      ratio = Significant(framework->second.seconds / floor->second.seconds) + "x";
    }
    lines.push_back({row.benchmark, row.size, time(kFramework), time(kFloor), ratio,
                     TargetText(row), RowNotes(row)});
  }
  std::vector<size_t> widths(lines[0].size(), 0);
  for (const auto& line : lines) {
    // The parentheses around std::max keep the max macro of windows.h from expanding.
    for (size_t i = 0; i < line.size(); ++i) widths[i] = (std::max)(widths[i], line[i].size());
  }
  std::ostringstream out;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string text;
    for (size_t i = 0; i < lines[n].size(); ++i) {
      std::string cell = lines[n][i];
      // Names and notes read from the left, numbers from the right.
      const bool left = i == 0 || i >= 5;
      // Cannot underflow: the width is the longest cell of that column.
      const std::string pad(widths[i] - cell.size(), ' ');
      text += (i ? "  " : "") + (left ? cell + pad : pad + cell);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << "\n";
    // The rule is as long as the trimmed heading, so it ends under the word "notes" however long
    // the notes below are.
    if (n == 0) out << std::string(text.size(), '-') << "\n";
  }
  // The notes of the benchmarks in the table, in the table's order.
  std::vector<std::string> shown;
  for (const Row& row : m_rows) {
    // A benchmark with several sizes has several rows but gets its notes once.
    if (std::find(shown.begin(), shown.end(), row.benchmark) != shown.end()) continue;
    shown.push_back(row.benchmark);
    for (const auto& [benchmark, note] : Notes()) {
      if (benchmark == row.benchmark) out << "\n" << benchmark << ": " << note;
    }
  }
  out << "\n";
  GetOutputStream() << out.str() << std::flush;
}

void BenchTable::AddNote(const std::string& benchmark, const std::string& note) {
  auto& notes = Notes();
  const auto entry = std::make_pair(benchmark, note);
  // Just an identical pair is dropped; different notes for one benchmark are all kept.
  if (std::find(notes.begin(), notes.end(), entry) == notes.end()) notes.push_back(entry);
}

benchmark::Counter BenchTable::Side(double totalSeconds) {
  // Takes the sum over all iterations, which the library divides by their number: 1 s over 5
  // iterations is reported as 0.2 s.
  return benchmark::Counter(totalSeconds, benchmark::Counter::kAvgIterations);
}

void BenchTable::AddRatioTarget(const std::string& benchmark, const std::string& size,
                                double maxRatio) {
  // The entry is made on first use, so a ratio and a time limit can be set for the same row in
  // either order.
  Targets()[Key(benchmark, size)].maxRatio = maxRatio;
}

void BenchTable::AddTimeTarget(const std::string& benchmark, const std::string& size,
                               double maxSeconds) {
  Targets()[Key(benchmark, size)].maxSeconds = maxSeconds;
}

void BenchTable::ShowAsShareOfCore(const std::string& benchmark) {
  std::vector<std::string>& shares = ShareBenchmarks();
  if (std::find(shares.begin(), shares.end(), benchmark) == shares.end()) {
    shares.push_back(benchmark);
  }
}

// The lists are function statics because benchmarks register from initialisers of namespace-scope
// constants, whose order across source files is not fixed. A list is thus built by the first call
// that needs it.
std::vector<std::string>& BenchTable::ShareBenchmarks() {
  static std::vector<std::string> shares;
  return shares;
}

std::map<BenchTable::Key, BenchTable::Target>& BenchTable::Targets() {
  static std::map<Key, Target> targets;
  return targets;
}

std::vector<std::pair<std::string, std::string>>& BenchTable::Notes() {
  static std::vector<std::pair<std::string, std::string>> notes;
  return notes;
}
