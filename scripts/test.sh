#!/usr/bin/env bash
# Runs every test: host unit tests (sanitizers on), target tests under Wine, end-to-end tests
# under Wine. Ends with the end-to-end tests that had to run a second time, one a line, then
# "retried: N" and, last, "N passed, N failed, N skipped"; exits non-zero on any failure.
# A test that this machine cannot run (the printing tests where they cannot have a printer)
# counts as skipped, never as passed.
#   scripts/test.sh [host] [win] [e2e] [palette]   (default: all)
# palette runs the target tests, and the end-to-end tests named *Palette*, again on an 8-bit
# display, which Wine reports as a palette display.
# TESSARY_BUILD chooses the build folder (default: build/). TESSARY_FILTER, a GoogleTest filter,
# narrows the Wine layers to the tests it names (default: all of them).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARY_BUILD:-$root/build}
layers=("$@")
[ ${#layers[@]} -gt 0 ] || layers=(host win e2e palette)
want() { local l; for l in "${layers[@]}"; do [ "$l" = "$1" ] && return 0; done; return 1; }

passed=0
failed=0
skipped=0
logs=$build/test-logs

bash "$root/scripts/setup.sh" || { echo "retried: 0"; echo "0 passed, 1 failed"; exit 1; }
mkdir -p "$logs"

# run_wine_program EXE FILTER LOG: one run of a target test program under Wine; returns its code.
# The output goes to a file, not a pipe: a program of ours that a dying test left running would
# hold a pipe open, and the run with it. wineserver -k then ends whatever is left.
run_wine_program() {
  wine reg delete 'HKCU\Software\Tessary' /f >/dev/null 2>&1  # every program starts with nothing remembered
  (cd "$(dirname "$1")" && timeout -k 10 1200 wine "$1" --gtest_color=no --gtest_filter="$2") >"$3.raw" 2>&1
  local rc=$?
  wineserver -k >/dev/null 2>&1 || true
  tr -d '\r' <"$3.raw" >"$3"
  rm -f "$3.raw"
  grep -E '^\[  (FAILED|PASSED) |^\[==========\]' "$3"
  return "$rc"
}

# run_wine_layer LAYER LOGNAME FILTER: runs a layer's test program under Wine and counts it.
# End-to-end tests drive real windows on a shared desktop; one that fails is run once more on
# its own and its second result counts. Every test run again is named in `retried`, which the
# summary lists, so that a test that needs the second run shows up as the defect it is.
retried=()
run_wine_layer() {
  local layer=$1 logname=$2 filter=$3 exe rc again name result
  # The end-to-end tests drive the Release build, which is what users run.
  if [ "$layer" = e2e ]; then exe=$build/release/bin/e2e_tests.exe; else exe=$build/win/bin/${layer}_tests.exe; fi
  [ -f "$exe" ] || return 0
  # A second-run log left by an earlier run would read as this run's retry.
  rm -f "$logs/$logname-again.log"
  run_wine_program "$exe" "$filter" "$logs/$logname.log"
  rc=$?
  again=$(grep -oE '^\[  FAILED  \] [^ ]+\.[^ ]+ \([0-9]+ ms\)' "$logs/$logname.log" | sed -E 's/^\[  FAILED  \] //; s/ \(.*$//' | sort -u | paste -sd: -)
  if [ "$layer" = e2e ] && [ -n "$again" ]; then
    passed=$((passed + $(grep -cE '^\[       OK \] ' "$logs/$logname.log")))
    skipped=$((skipped + $(count_skipped "$logs/$logname.log")))
    if [ "$rc" -ne 0 ] && ! grep -qE '^\[==========\] [0-9]+ tests? from .* ran\.' "$logs/$logname.log"; then
      echo "test program ended with code $rc before it finished: see $logs/$logname.log"
      failed=$((failed + 1))
    fi
    echo "== running again on their own: $again"
    run_wine_program "$exe" "$again" "$logs/$logname-again.log"
    count_gtest "$logs/$logname-again.log" $?
    for name in ${again//:/ }; do
      if grep -qE "^\[       OK \] $name \(" "$logs/$logname-again.log"; then result="passed the second time"
      else result="failed again"; fi
      retried+=("$name ($logname): $result")
    done
  else
    count_gtest "$logs/$logname.log" "$rc"
  fi
}

# count_skipped LOG: the tests of a GoogleTest run that skipped themselves.
count_skipped() { grep -cE '^\[  SKIPPED \] [^ ]+\.[^ ]+ \([0-9]+ ms\)' "$1"; }

# count_gtest LOG RC: adds a GoogleTest run's results; a run that died counts as a failure.
count_gtest() {
  local log=$1 rc=$2 ok bad
  ok=$(grep -cE '^\[       OK \] ' "$log")
  bad=$(grep -cE '^\[  FAILED  \] [^ ]+\.[^ ]+ \([0-9]+ ms\)' "$log")
  passed=$((passed + ok))
  failed=$((failed + bad))
  skipped=$((skipped + $(count_skipped "$log")))
  if [ "$rc" -ne 0 ] && [ "$bad" -eq 0 ]; then
    echo "test program ended with code $rc before reporting a failure: see $log"
    failed=$((failed + 1))
  fi
}

# check NAME CMD...: one pass or one failure for a command that is not a GoogleTest program.
check() {
  local name=$1; shift
  if "$@" >"$logs/$name.log" 2>&1; then
    passed=$((passed + 1)); echo "[ check ] $name: ok"
  else
    failed=$((failed + 1)); echo "[ check ] $name: FAILED (see $logs/$name.log)"; tail -n 20 "$logs/$name.log"
  fi
}

# build_failed NAME: the configure or build step of a build failed.
build_failed() {
  local log=$logs/$1-build.log
  [ -s "$log" ] || log=$logs/$1-configure.log
  echo "$1 build failed: see $log"
  tail -n 40 "$log"
  failed=$((failed + 1))
}

# ---- Printing: a printer of the run's own for the end-to-end tests, made before the Wine prefix
# (which lists the printers that exist when it is made), and the record of the display's bells.
printing_start() {
  want e2e || return 0
  if ! tessary_printer_start; then
    failed=$((failed + 1))
    echo "[ check ] printer set-up: FAILED (see $logs/cupsd.log)"
  fi
}
printing_display_up() { if want e2e; then tessary_bells_start; fi; }
printing_stop() {
  tessary_bells_stop
  tessary_printer_stop
}

jobs=$(nproc)

if want host; then
  check layers python3 "$root/scripts/check_layers.py"
  rm -f "$logs/host-build.log"
  if cmake -S "$root" -B "$build/host" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON \
       >"$logs/host-configure.log" 2>&1 &&
     cmake --build "$build/host" -j "$jobs" >"$logs/host-build.log" 2>&1; then
    echo "== host unit tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
      "$build/host/tests/unit_tests" --gtest_color=no 2>&1 | tee "$logs/unit.log" | grep -E '^\[  (FAILED|PASSED) |^\[==========\]' 
    count_gtest "$logs/unit.log" "${PIPESTATUS[0]}"
    if [ -x "$root/scripts/host-checks.sh" ]; then
      # Further host checks (corpus replays and the like) report through `check`.
      source "$root/scripts/host-checks.sh"
    fi
  else
    build_failed host
  fi
fi

if want win || want e2e || want palette; then
  rm -f "$logs/win-build.log" "$logs/release-configure.log" "$logs/release-build.log"
  if cmake -S "$root" -B "$build/win" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
       -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >"$logs/win-configure.log" 2>&1 &&
     cmake --build "$build/win" -j "$jobs" >"$logs/win-build.log" 2>&1 &&
     { ! want e2e && ! want palette ||
       { cmake -S "$root" -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >"$logs/release-configure.log" 2>&1 &&
         cmake --build "$build/release" -j "$jobs" >"$logs/release-build.log" 2>&1; }; }; then
    want win && check keytrap_imports python3 "$root/scripts/check_layers.py" --keytrap-imports "$build/win/bin/Keytrap.dll"
    source "$root/scripts/winenv.sh"
    source "$root/scripts/printer.sh"
    trap 'tessary_wine_stop; printing_stop' EXIT
    printing_start
    if tessary_xvfb_start && tessary_prefix_fresh; then
      printing_display_up
      for layer in win e2e; do
        want $layer || continue
        echo "== $layer tests under Wine"
        run_wine_layer $layer $layer "${TESSARY_FILTER:-*}"
      done
    else
      echo "Wine or Xvfb could not start"
      failed=$((failed + 1))
    fi
    tessary_wine_stop
    printing_stop
    if want palette; then
      if tessary_xvfb_start 1024x768x8; then
        echo "== win tests under Wine on an 8-bit display"
        run_wine_layer win win-palette "${TESSARY_FILTER:-*}"
        echo "== e2e tests under Wine on an 8-bit display"
        run_wine_layer e2e e2e-palette "${TESSARY_FILTER:-*Palette*}"
      else
        echo "Xvfb could not start at 8 bits"
        failed=$((failed + 1))
      fi
      tessary_wine_stop
    fi
    trap - EXIT
  elif [ -f "$logs/release-configure.log" ]; then
    build_failed release
  else
    build_failed win
  fi
fi

for name in "${retried[@]}"; do echo "retried test: $name"; done
echo "retried: ${#retried[@]}"
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
