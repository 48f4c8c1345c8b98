# Sourced by the scripts that run Wine programs. Expects WINEPREFIX to be set by the caller.
export WINEDEBUG=${WINEDEBUG:--all,err+winediag}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d}
export LANG=C.UTF-8   # fixes the ANSI code page (1252) whatever the caller's locale is
wine_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Makes the prefix once: fonts that GDI+ can find under the usual Windows names, no crash
# dialog, frames drawn by Wine, no add-on installer for the browser object's engine. Must run
# with DISPLAY set: a wineserver started without one fails every later window creation while
# it lives.
wine_prepare_prefix() {
  # A prefix made before the last change of the settings file takes the settings again.
  [ "$WINEPREFIX/.tav-prefix-ready" -nt "$wine_here/tools/wine-prefix.reg" ] && return 0
  mkdir -p "$WINEPREFIX"
  # No installer prompts for the optional .NET and HTML engines while the prefix is made.
  [ -f "$WINEPREFIX/system.reg" ] || WINEDLLOVERRIDES="$WINEDLLOVERRIDES;mscoree,mshtml=" wineboot -i </dev/null >/dev/null 2>&1
  ln -sf /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  wine regedit /S "Z:$(echo "$wine_here/tools/wine-prefix.reg" | tr / '\\')" </dev/null >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.tav-prefix-ready"
}

# One persistent wineserver for this prefix, its background processes kept off our output, and
# stopped (this prefix's only) when the calling script ends.
wine_start_server() {
  wineserver -p </dev/null >/dev/null 2>&1
  trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null' EXIT
}

# Wine's desktop and background processes otherwise start and stop with every program (costing
# seconds each) and would hold the first program's output pipes open: a keep-alive program from
# the given bin folder starts them off our pipes, and this returns once it is up.
wine_start_keepalive() {
  wine "$1/wine_keepalive.exe" </dev/null >/dev/null 2>&1 &
  wine "$1/wine_keepalive.exe" --wait </dev/null >/dev/null 2>&1
}
