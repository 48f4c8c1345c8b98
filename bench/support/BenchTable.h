#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// The reporter that turns the runs into one table. A benchmark times the framework as its own
// time and measures the floor, and any other side of the same work, in the same run as counters
// ("floor", "decode", ...) holding seconds per iteration; every run is one row with both times
// and their ratio, the other sides in its notes with their share of the framework's time.
// Progress goes to the error stream while the runs go on; the table is printed at the end.
class BenchTable : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // Remarks printed under the table, once each, for a benchmark.
  static void AddNote(const std::string& benchmark, const std::string& note);
  // A side measured beside the framework: total seconds over the run, shown per iteration.
  static benchmark::Counter Side(double totalSeconds);
  // Targets checked in the table: the framework within maxRatio times the floor, or under
  // maxSeconds a step, at one size.
  static void AddRatioTarget(const std::string& benchmark, const std::string& size,
                             double maxRatio);
  static void AddTimeTarget(const std::string& benchmark, const std::string& size,
                            double maxSeconds);

  // The benchmark measures a share of one core (CPU seconds per second) instead of a time: its
  // values and time targets read "0.12 %".
  static void ShowAsShareOfCore(const std::string& benchmark);

  // "12.3 ms", "850 us", "1.20 s".
  static std::string FormatTime(double seconds);
  // "0.12 %".
  static std::string FormatShare(double share);

 private:
  struct Cell {
    double seconds = 0;
    std::string error;
  };
  struct Row {
    std::string benchmark;
    std::string size;
    std::map<std::string, Cell> sides;  // "framework", "floor", others
  };
  struct Target {
    double maxRatio = 0;    // 0: none
    double maxSeconds = 0;  // 0: none
  };
  using Key = std::pair<std::string, std::string>;  // benchmark, size

  Row& RowFor(const std::string& benchmark, const std::string& size);
  std::string TargetText(const Row& row) const;
  std::string RowNotes(const Row& row) const;
  static bool IsShare(const std::string& benchmark);
  // In the benchmark's unit: a time, or a share of a core.
  static std::string FormatValue(const std::string& benchmark, double value);
  static std::map<Key, Target>& Targets();
  static std::vector<std::string>& ShareBenchmarks();
  static std::vector<std::pair<std::string, std::string>>& Notes();

  std::vector<Row> m_rows;  // in the order the runs came
};
