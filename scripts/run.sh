#!/usr/bin/env bash
# Builds and runs the browser under Wine, in the project's Wine prefix (WINEPREFIX overrides it)
# so that its settings persist between runs. Without a display it runs on a virtual one for a
# few seconds (RUN_SECONDS, default 6), saves a screenshot under the build folder and ends.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
export WINEPREFIX=${WINEPREFIX:-$here/.wine-prefix}

# Wine's system browser object renders no pages here: until the user picks an engine in the
# options, pages open in the program's own.
choose_engine() {
  local key='HKCU\Software\TavrinSurf\Navix'
  if ! wine reg query "$key" /v WebType >/dev/null 2>&1; then
    wine reg add "$key" /v WebType /t REG_SZ /d wke /f >/dev/null 2>&1 || true
  fi
}
if [ "${1:-}" != "--inside-xvfb" ]; then
  "$here/scripts/setup.sh"
  "$here/scripts/build.sh" "$build" TavrinSurf
  export BUILD_DIR="$build"
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside-xvfb "$@"
  fi
  source "$here/scripts/wine-env.sh"
  wine_prepare_prefix
  choose_engine
  cd "$build/bin"
  exec wine "$build/bin/TavrinSurf.exe" "$@"
fi
shift

source "$here/scripts/wine-env.sh"
wine_prepare_prefix
wine_start_server
choose_engine
cd "$build/bin"
wine "$build/bin/TavrinSurf.exe" "$@" </dev/null &
program=$!
for ((tick = 0; tick < ${RUN_SECONDS:-6} * 4; tick++)); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.25
done
shot="$build/screenshot.png"
import -window root "$shot"
echo "screenshot: $shot"
