#!/usr/bin/env bash
# Builds and runs every test under Wine on a virtual display, in a Wine prefix of its own
# inside the build folder. Quiet: prints failures and ctest's summary; VERBOSE=1 prints all.
# Usage: scripts/test.sh [ctest arguments...]   (BUILD_DIR picks another build folder)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
if [ "${1:-}" != "--inside-xvfb" ]; then
  "$here/scripts/setup.sh"
  "$here/scripts/build.sh" "$build"
  export BUILD_DIR="$build"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside-xvfb "$@"
fi
shift

export WINEPREFIX="$build/wine-prefix"
source "$here/scripts/wine-env.sh"
wine_prepare_prefix
wine_start_server
wine_start_keepalive "$build/bin"

log="$build/ctest.log"
rc=0
ctest --test-dir "$build" --output-on-failure --timeout 120 -j"$(nproc)" "$@" >"$log" 2>&1 || rc=$?
if [ -n "${VERBOSE:-}" ]; then
  cat "$log"
else
  # The blocks of failed tests, then the summary.
  awk '/^ *Start +[0-9]+:/ { show = 0 }
       /^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 ~ /\*\*\*|Not Run/) }
       /tests passed|tests failed|No tests were found/ { tail = 1 }
       show || tail' "$log"
fi
exit "$rc"
