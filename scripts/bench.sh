#!/usr/bin/env bash
# Builds the benchmark programs and runs them under Wine on a virtual display, in a Wine prefix
# of their own inside the build folder, and prints one table: benchmark, size, framework time,
# floor time, ratio (progress goes to stderr). The table is kept as <build>/bench-table.txt and
# the raw results as <build>/bin/bench.json. Benchmarks are never run by the tests or by CI.
# Usage: scripts/bench.sh [Google Benchmark flags...], e.g. --benchmark_filter=Hover
# (BUILD_DIR picks another build folder; PROFILE=1 adds where the time went, by function and
# by phase: the timed parts that benchmarks label)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
if [ "${1:-}" != "--inside-xvfb" ]; then
  "$here/scripts/setup.sh"
  "$here/scripts/build.sh" "$build" benchmarks wine_keepalive
  export BUILD_DIR="$build"
  # Large enough for the 1280x800 benchmark dialogs to lie wholly on the screen.
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" --inside-xvfb "$@"
fi
shift

export WINEPREFIX="$build/bench-prefix"
source "$here/scripts/wine-env.sh"
wine_prepare_prefix
wine_start_server
wine_start_keepalive "$build/bin"

cd "$build/bin"
table="$build/bench-table.txt"
rc=0
# PROFILE=1 samples the run (see bench/support/SamplingProfiler.h) and reports where the time
# went after the table.
if [ -n "${PROFILE:-}" ]; then
  rm -f "$build/bin/profile.txt"
  export TAV_BENCH_PROFILE=profile.txt
fi
wine "$build/bin/benchmarks.exe" --benchmark_out=bench.json --benchmark_out_format=json "$@" \
  </dev/null | tr -d '\r' >"$table" || rc=$?
cat "$table"
if [ -n "${PROFILE:-}" ] && [ -f "$build/bin/profile.txt" ]; then
  python3 "$here/bench/profile_report.py" "$build/bin/profile.txt" "$build/bin/benchmarks.exe" \
    | tee "$build/bench-profile.txt"
fi
exit "$rc"
