#!/usr/bin/env bash
# The two-monitor layer: the tests named TwoMonitors* (target tests of the Debug build and
# end-to-end tests of the Release build) on an X server with two monitors, an 800 x 600 one to
# the left of a 1024 x 768 primary, so that Windows coordinates on the second are negative.
#
# Xvfb has one RandR output and Wine's virtual desktop always reports one monitor, so this layer
# starts Xorg with the dummy video driver (two outputs) on a free display number, runs Wine on it
# straight (no virtual desktop, no window manager) in a prefix of its own, and stops both at the
# end. Where Xorg cannot start (no such package, not allowed to this user) every test of the
# layer counts as skipped, never as passed; where it starts but its display does not answer or
# does not take the two monitors, the set-up counts as one failure with its reason as well.
#
# Environment: TESSARY_ROOT (the repository), TESSARY_BUILD (a build folder already built:
# release/bin and win/bin), TESSARY_LAYER_LOGS (a folder for the logs), TESSARY_FILTER (optional
# GoogleTest filter that narrows the layer's tests). Ends with `retried test: ...` lines, then
# `retried: N` and `N passed, N failed, N skipped`; exits non-zero on any failure.
set -uo pipefail

root=${TESSARY_ROOT:?TESSARY_ROOT: the repository}
build=${TESSARY_BUILD:?TESSARY_BUILD: the build folder}
logs=${TESSARY_LAYER_LOGS:?TESSARY_LAYER_LOGS: a folder for the logs}
mkdir -p "$logs"
work=$build/monitors
mkdir -p "$work"

# The counts, the runs under Wine with the end-to-end tests' second run, and the summary lines.
source "$root/scripts/layer-lib.sh"
suite='TwoMonitors*'

# declared_tests FOLDER: the layer's tests that tests/FOLDER declares, as Suite.Name lines, read from
# the sources (so that they can be counted without any X server).
declared_tests() {
  local folder=$1
  grep -hoE '^TEST(_F)?\(TwoMonitors[A-Za-z0-9_]*, *[A-Za-z0-9_]+\)' "$root"/tests/"$folder"/*_test.cpp 2>/dev/null |
    sed -E 's/^TEST(_F)?\(//; s/, */./; s/\)$//'
}

# ---- The X server: Xorg, the dummy driver, two outputs ----
xorg_pid=
write_xorg_config() {
  cat >"$work/xorg.conf" <<'EOF'
# Written by scripts/layers/monitors.sh: two dummy outputs of Xorg's dummy video driver.
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  # Room for 1824 x 768 at 32 bits (the default 4096 kB holds one monitor only).
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768" "800x600"
  EndSubSection
EndSection
EOF
}

# xorg_start: Xorg on a free display number, exporting DISPLAY, then its two monitors. Fails with
# xorg_failure empty where Xorg cannot start (the layer's tests skip), and with the reason in it
# where Xorg started but its display did not answer or take the layout (the set-up fails).
xorg_failure=
xorg_start() {
  command -v Xorg >/dev/null 2>&1 && command -v xrandr >/dev/null 2>&1 || { echo "no Xorg or xrandr" >"$logs/xorg-start.log"; return 1; }
  write_xorg_config
  local fifo number
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xorg -displayfd 3 -config "$work/xorg.conf" -noreset -nolisten tcp -novtswitch -sharevts -keeptty -ardelay 60000 -arinterval 60000 \
    -logfile "$logs/xorg.log" 3>"$fifo" >"$logs/xorg-start.log" 2>&1 </dev/null &
  xorg_pid=$!
  if ! read -r -t 30 number <"$fifo"; then
    rm -f "$fifo"
    xorg_stop
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=":$number"
  # xrandr and every program after it only once the display answers.
  if ! tessary_display_answers "$xorg_pid" 2>"$logs/xorg-answers.log"; then
    xorg_failure=$(cat "$logs/xorg-answers.log")
    xorg_stop
    return 1
  fi
  # The second output gets its mode, then the layout; the dummy driver marks that output
  # connected only when the outputs are probed again, which the plain query does.
  if ! { xrandr --addmode DUMMY1 800x600 && monitors_layout --left-of && xrandr >"$logs/xrandr.log" 2>&1; } 2>"$logs/xrandr-layout.log"; then
    xorg_failure="xrandr could not lay out the two monitors: $(tail -n 2 "$logs/xrandr-layout.log" | tr '\n' ' ')"
    xorg_stop
    return 1
  fi
}

# monitors_layout WHERE: the 800 x 600 monitor WHERE the primary (--left-of, --right-of, --above).
monitors_layout() {
  xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --primary --output DUMMY1 --mode 800x600 "$1" DUMMY0 &&
    xrandr >/dev/null 2>&1
}

xorg_stop() {
  if [ -n "$xorg_pid" ]; then
    kill "$xorg_pid" 2>/dev/null || true
    wait "$xorg_pid" 2>/dev/null || true
    xorg_pid=
  fi
}

# ---- The tests ----

# layer_filter: the layer's suite, narrowed by TESSARY_FILTER when it is set. GoogleTest has no
# "and" of two filters: a filter that names other tests only leaves the layer's suite alone if
# its positive part matches it; otherwise nothing of this layer runs.
layer_filter() {
  local f=${TESSARY_FILTER:-}
  if [ -z "$f" ] || [ "$f" = '*' ]; then echo "$suite"; return; fi
  local positive=${f%%-*} negative=
  [ "$positive" != "$f" ] && negative=-${f#*-}
  [ -z "$positive" ] && positive='*'
  local p parts kept=()
  IFS=: read -ra parts <<<"$positive"
  for p in "${parts[@]}"; do
    case "$p" in
      TwoMonitors*) kept+=("$p") ;;
      \**) kept+=("$suite") ;;
    esac
  done
  [ ${#kept[@]} -gt 0 ] || { echo ""; return; }
  (IFS=:; echo "${kept[*]}$negative")
}

# A layer that cannot run says so and counts its tests as skipped: every one it declares (the
# filter's exclusions are not taken off; a filter naming only other tests reaches no skip).
skip_all() {
  local why=$1 n
  if [ -n "$(layer_filter)" ]; then
    n=$( { declared_tests win; declared_tests e2e; } | wc -l)
  else
    n=0
  fi
  echo "two monitors: $why; $n tests skipped"
  skipped=$((skipped + n))
  layer_summary
  exit $?
}

build_prefix=$build/prefix-monitors
export WINEPREFIX_OVERRIDE=$build_prefix
# shellcheck source=../winenv.sh
source "$root/scripts/winenv.sh"

if [ -z "$(layer_filter)" ]; then
  echo "two monitors: TESSARY_FILTER names none of this layer's tests"
  layer_summary
  exit $?
fi
trap 'wineserver -k >/dev/null 2>&1 || true; xorg_stop' EXIT
if ! xorg_start; then
  if [ -n "$xorg_failure" ]; then
    echo "[ check ] two monitors set-up: FAILED: $xorg_failure"
    failed=$((failed + 1))
    skip_all "the set-up failed"
  fi
  skip_all "the X server with two monitors could not start (see $logs/xorg-start.log)"
fi
echo "== two monitors on $DISPLAY: $(xrandr | grep -cE ' connected ') outputs"
if ! { tessary_prefix_plain && wineserver -w; }; then
  echo "the Wine prefix could not be made"
  failed=$((failed + 1))
  layer_summary
  exit 1
fi
# The tests of the layer fail, instead of skipping themselves, where they see one monitor.
export TESSARY_TWO_MONITORS=1

echo "== target tests on two monitors"
run_wine_layer win monitors-win "$(layer_filter)"
echo "== end-to-end tests on two monitors"
run_wine_layer e2e monitors-e2e "$(layer_filter)"

wineserver -k >/dev/null 2>&1 || true
xorg_stop
trap - EXIT
layer_summary
