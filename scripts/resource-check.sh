#!/usr/bin/env bash
# Opens, paints and closes one benchmark dialog 500 times (the first argument overrides the
# count), or with "tabs" first switches tabs 100 times in one dialog (a tab made from the
# tab-page file, shown, painted and closed again), under Wine on a virtual display, in a Wine
# prefix of its own inside the build folder, and prints the GDI objects, window handles and
# private memory after the 10th and after the last round. Exits 1 when the GDI objects or the
# windows grew in between (in the browser mode also when the memory grew by more than 256 KB).
#
# GetGuiResources gives 0 under Wine, so the live GDI handle count is read from Wine's GDI trace
# channel (WINEDEBUG=trace+gdi): every handle allocation prints "allocated <type> <handle>
# N/65536", N being the live count. Before each report the program writes a marker line to its
# error stream and allocates one brush; N on the first "allocated" line after the marker, less
# that brush, is the count.
# With "browser" first, a round opens 50 tabs (the third argument overrides it) through the
# browser's handler and closes them through its tab-close path, on the wke engine and then on
# the system browser, 20 rounds by default.
# Usage: scripts/resource-check.sh [tabs|browser] [rounds] [tabs per round]
#        (BUILD_DIR picks another build folder)
# ctest runs it as "scripts/resource-check.sh --here <build> browser ...": on the display, in
# the Wine prefix and with the wineserver that the test run already has, building nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
tag=""
if [ "${1:-}" = "--here" ]; then
  build=$2
  tag="-ctest"
  shift 2
  source "$here/scripts/wine-env.sh"
elif [ "${1:-}" != "--inside-xvfb" ]; then
  "$here/scripts/setup.sh"
  "$here/scripts/build.sh" "$build" resource_check wine_keepalive
  export BUILD_DIR="$build"
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" --inside-xvfb "$@"
else
  shift
  export WINEPREFIX="$build/resource-prefix"
  source "$here/scripts/wine-env.sh"
  wine_prepare_prefix
  wine_start_server
  wine_start_keepalive "$build/bin"
fi

cd "$build/bin"
counters="$build/resource-counters$tag.txt"
live="$build/resource-gdi$tag.txt"
rc=0
# The trace goes straight through awk: it runs to millions of lines.
WINEDEBUG="$WINEDEBUG,trace+gdi" wine "$build/bin/resource_check.exe" "$@" </dev/null \
  2>&1 >"$counters.raw" \
  | awk '{ sub(/\r$/, "") }
         /^resource-check: marker round / { round = $4; next }
         round && /:trace:gdi:.* allocated .*\/65536/ {
           split($NF, count, "/"); print "round " round ": gdi-live " count[1] - 1; round = 0
           next }
         /:trace:/ { next }
         { print > "/dev/stderr" }' >"$live" || rc=$?
tr -d '\r' <"$counters.raw" >"$counters"
if [ "$rc" -ne 0 ]; then
  cat "$counters"
  echo "resource-check: the program failed ($rc)" >&2
  exit "$rc"
fi

# One line per report: round, live GDI handles (trace), GDI/USER objects (GetGuiResources),
# windows, private memory.
# The browser mode's tabs hold web engines and browser objects: a page left behind per tab
# shows as memory too. Between its reports the memory has moved by 12-20 KB.
memory_limit=-1
[ "${1:-}" = "browser" ] && memory_limit=256
export LC_ALL=C
join <(sed 's/^round //; s/://' "$live" | awk '{ print $1, $3 }' | sort) \
     <(sed 's/^round //; s/://' "$counters" | awk '{ print $1, $3, $5, $7, $9 }' | sort) \
  | sort -n | awk -v memory_limit="$memory_limit" '
    { rounds[NR] = $1; gdi[NR] = $2; gr[NR] = $3; user[NR] = $4; win[NR] = $5; mem[NR] = $6
      printf "after round %d: GDI handles %d (GetGuiResources %d, USER %d), windows %d, private %d KB\n",
             $1, $2, $3, $4, $5, $6 }
    END {
      if (NR != 2) { print "resource-check: expected two reports, got " NR > "/dev/stderr"; exit 2 }
      grew = 0
      if (gdi[2] > gdi[1]) { printf "GDI handles grew by %d\n", gdi[2] - gdi[1]; grew = 1 }
      if (win[2] > win[1]) { printf "windows grew by %d\n", win[2] - win[1]; grew = 1 }
      if (mem[2] > mem[1]) printf "private memory grew by %d KB\n", mem[2] - mem[1]
      if (memory_limit >= 0 && mem[2] - mem[1] > memory_limit) {
        printf "private memory grew by more than %d KB\n", memory_limit; grew = 1 }
      if (!grew) print "no growth of GDI handles or windows between round " rounds[1] " and round " rounds[2]
      exit grew }'
