#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (run as root), and unpacks
# the third-party sources into build-deps/. Quiet and quick when everything is already there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps="$here/build-deps"

packages=(
  cmake ninja-build dpkg-dev python3 zip
  g++-mingw-w64-i686-posix mingw-w64-i686-dev libz-mingw-w64-dev googletest
  wine wine32:i386 xvfb xauth imagemagick
  fonts-wine fonts-liberation fonts-liberation2 fonts-wqy-microhei fonts-dejavu-core
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

# Source entries are derived from the machine's own Debian entries, so no archive host is
# written into the project.
add_source_entries() {
  local f out
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    grep -q '^Types:.*deb-src' "$f" && continue
    grep -qi '^URIs:.*debian' "$f" || continue
    out="/etc/apt/sources.list.d/src-$(basename "$f")"
    [ -e "$out" ] || sed 's/^Types: deb$/Types: deb-src/' "$f" | as_root tee "$out" >/dev/null
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list \
     && ! grep -q '^deb-src ' /etc/apt/sources.list \
     && [ ! -e /etc/apt/sources.list.d/src-sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee /etc/apt/sources.list.d/src-sources.list >/dev/null
  fi
}

have_source() {  # name of an unpacked source tree and a file it must hold
  compgen -G "$deps/$1-*/$2" >/dev/null
}

need_update=0
dpkg --print-foreign-architectures | grep -qx i386 || { as_root dpkg --add-architecture i386; need_update=1; }
todo=$(missing_packages)
# Source packages still to unpack, each with a file its tree must hold.
sources=()
have_source pugixml src/pugixml.cpp || sources+=(pugixml)
have_source minizip unzip.c || sources+=(minizip)
have_source benchmark include/benchmark/benchmark.h || sources+=(benchmark)

if [ -n "$todo" ] || [ "${#sources[@]}" -gt 0 ]; then
  add_source_entries
  need_update=1
fi
if [ "$need_update" -eq 1 ]; then
  echo "setup: updating package lists" >&2
  as_root apt-get update -qq
fi
if [ -n "$todo" ]; then
  echo "setup: installing" $todo >&2
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends $todo >/dev/null
fi
if [ "${#sources[@]}" -gt 0 ]; then
  echo "setup: unpacking the ${sources[*]} sources into $deps" >&2
  mkdir -p "$deps"
  (cd "$deps" && apt-get source -qq "${sources[@]}" >/dev/null 2>&1) || {
    echo "setup: apt-get source ${sources[*]} failed" >&2; exit 1; }
fi
