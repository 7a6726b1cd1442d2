#!/usr/bin/env bash
# Builds Tessary and runs it under Wine, inside Wine's virtual desktop (which has a tray).
#   scripts/run.sh            on the user's display; returns when Tessary is closed
# With no display it starts a virtual one, runs Tessary there, takes a screen capture with the
# screen hot key, writes a screenshot of the whole virtual screen and exits.
# TESSARY_BUILD chooses the build folder (default: build/).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARY_BUILD:-$root/build}
desktop=${TESSARY_DESKTOP:-1024x768}

bash "$root/scripts/setup.sh"
mkdir -p "$build"
# The Release build, as users run it (the tests keep their Debug build in build/win).
cmake -S "$root" -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >"$build/run-configure.log" 2>&1 ||
  { echo "configure failed: see $build/run-configure.log"; tail -n 20 "$build/run-configure.log"; exit 1; }
cmake --build "$build/release" -j "$(nproc)" --target Tessary Keytrap runhelper >"$build/run-build.log" 2>&1 ||
  { echo "build failed: see $build/run-build.log"; tail -n 40 "$build/run-build.log"; exit 1; }

# The run command's own prefix, kept between runs (the tests make theirs afresh).
export WINEPREFIX_OVERRIDE=${WINEPREFIX_OVERRIDE:-$build/run-prefix}
source "$root/scripts/winenv.sh"
bin=$build/release/bin

# Every program of the prefix runs in one virtual desktop, so that the helper finds Tessary's
# window there and the tray shows.
ensure_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX (once)..."
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
  fi
  tessary_prefix_fonts
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Tessary /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Tessary /d "$desktop" /f >/dev/null 2>&1
  wineserver -w
}

if [ -n "${DISPLAY:-}" ]; then
  ensure_prefix
  echo "Starting Tessary on $DISPLAY (Wine desktop $desktop)"
  cd "$bin"
  wine Tessary.exe
  exit 0
fi

trap tessary_wine_stop EXIT
tessary_xvfb_start "${desktop}x24"
ensure_prefix
shot=$build/tessary-screenshot.bmp
rm -f "$shot"
cd "$bin"
# Something worth capturing beside Tessary: a note in Notepad.
printf '%s\r\n' "Tessary: screen capture for Windows" "" \
  "Capture Screen    CTRL+SHIFT+F12" "Capture Window    CTRL+SHIFT+F11" \
  "Select Area       CTRL+SHIFT+F9" "Edit              CTRL+SHIFT+F10" "" \
  "The hot keys work from any program." "Save as BMP, JPEG, GIF or PNG; open BMP and PNG." \
  "Print; copy to the clipboard (CTRL+C); edit." "Colour depth: 4, 8 or 24 bits." >"$build/Welcome.txt"
wine notepad.exe "$(winepath -w "$build/Welcome.txt")" >/dev/null 2>&1 &
notepad=$!
wine Tessary.exe >/dev/null 2>&1 &
tessary=$!
status=0
wine runhelper.exe wait-window && wine runhelper.exe arrange Notepad && wine runhelper.exe capture-screen &&
  wine runhelper.exe screenshot "$(winepath -w "$shot")" || status=1
wine runhelper.exe quit || status=1
wait "$tessary" || status=1
kill "$notepad" 2>/dev/null || true
if [ "$status" -eq 0 ] && [ -s "$shot" ]; then
  echo "Screenshot of the virtual screen after a screen capture: $shot"
else
  echo "Tessary did not run as expected on the virtual display"
  exit 1
fi
