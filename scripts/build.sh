#!/usr/bin/env bash
# Configures (once) and builds the project into a build folder, quietly: the output goes to
# <build>/build.log and is shown only when something fails.
# Usage: scripts/build.sh [build-folder] [ninja targets...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${BUILD_DIR:-$here/build}}
shift || true
mkdir -p "$build"
log="$build/build.log"
if [ ! -f "$build/build.ninja" ]; then
  if ! cmake -S "$here" -B "$build" -G Ninja \
       -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-i686-mingw-posix.cmake" \
       -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" >"$log" 2>&1; then
    cat "$log" >&2
    echo "build: configuring failed (log: $log)" >&2
    exit 1
  fi
fi
if ! cmake --build "$build" -j"$(nproc)" ${1:+--target "$@"} >"$log" 2>&1; then
  grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2 || true
  echo "build: failed (log: $log)" >&2
  exit 1
fi
if grep -q 'warning:' "$log"; then grep -B2 -A3 'warning:' "$log" >&2; fi
