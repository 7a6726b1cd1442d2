#!/usr/bin/env bash
# Runs every test: host unit tests (sanitizers on) and fuzzing, target tests under Wine,
# end-to-end tests under Wine, and the layers of scripts/layers/. Ends with the end-to-end tests
# that had to run a second time, one a line, then "retried: N" and, last,
# "N passed, N failed, N skipped"; exits non-zero on any failure. A test that this machine
# cannot run (the printing tests where they cannot have a printer) counts as skipped, never as
# passed.
#   scripts/test.sh [host] [win] [e2e] [NAME...]   (default: all; NAME a layer of scripts/layers/)
# TESSARY_BUILD chooses the build folder (default: build/). TESSARY_FILTER, a GoogleTest filter,
# narrows the Wine layers to the tests it names (default: all of them). TESSARY_E2E_SHARDS sets
# how many displays the end-to-end tests are spread over (default: from the number of cores).
#
# The layers run side by side, each on a display and Wine prefix of its own, and each layer's
# output is printed in one block when it ends:
#   - host: the host build, its unit tests and the fuzz checks;
#   - main display: the target tests, then the end-to-end tests of shard 0, with the printer
#     (the printing tests all run here: they share ~/PDF and this run's cupsd);
#   - e2e-K: shard K of the other end-to-end tests (K = 1 .. shards-1), on a display of its own;
#   - every scripts/layers/NAME.sh.
#
# A layer that needs a display of its own is a script scripts/layers/NAME.sh; the command runs
# every one of them (or those named on its command line) as `bash scripts/layers/NAME.sh`, once
# the builds are done, with
#   TESSARY_ROOT        the repository's root,
#   TESSARY_BUILD       the build folder, built: build/win (Debug, target tests) and
#                       build/release (Release, the deliverables and e2e_tests.exe) exist,
#   TESSARY_LAYER_LOGS  a folder of the layer's own for its logs,
#   TESSARY_FILTER      when set, the GoogleTest filter the layer should honour.
# The layer starts and stops its own X server and Wine prefix (it sources scripts/winenv.sh
# with WINEPREFIX_OVERRIDE=$TESSARY_BUILD/prefix-NAME), may print `retried test: ...` lines,
# ends its output with `retried: N` and then `N passed, N failed, N skipped`, and exits non-zero
# on failure. scripts/layer-lib.sh has the functions to count, run and report as the command's
# own layers do, and stage_bins, a copy of the programs of the layer's own to run them from
# (tests write files beside the programs, and layers run at the same time). A layer whose output lacks the summary line, or that exits non-zero with no
# failure counted, counts as one failure. Nothing here changes when a layer is added.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARY_BUILD:-$root/build}
logs=$build/test-logs

all_scripts=()
for f in "$root"/scripts/layers/*.sh; do [ -f "$f" ] && all_scripts+=("$(basename "$f" .sh)"); done
layers=("$@")
[ ${#layers[@]} -gt 0 ] || layers=(host win e2e "${all_scripts[@]}")
want() { local l; for l in "${layers[@]}"; do [ "$l" = "$1" ] && return 0; done; return 1; }
scripts=()
for l in "${layers[@]}"; do
  case $l in
    host|win|e2e) ;;
    *) if [ -f "$root/scripts/layers/$l.sh" ]; then scripts+=("$l")
       else echo "no layer $l (host, win, e2e or one of scripts/layers/: ${all_scripts[*]})"; echo "retried: 0"; echo "0 passed, 1 failed"; exit 1; fi ;;
  esac
done

bash "$root/scripts/setup.sh" || { echo "retried: 0"; echo "0 passed, 1 failed"; exit 1; }
mkdir -p "$logs"
source "$root/scripts/layer-lib.sh"

cores=$(nproc)
jobs=$cores

# build_failed NAME: the configure or build step of a build failed.
build_failed() {
  local log=$logs/$1-build.log
  [ -s "$log" ] || log=$logs/$1-configure.log
  echo "$1 build failed: see $log"
  tail -n 40 "$log"
  failed=$((failed + 1))
}

# ---- The layers run side by side: each is a background job whose output goes to a file of its
# own; start_layer NAME CMD... starts one, and collect_layers prints each block as it ends and
# adds up the blocks' summary lines.
layer_names=()
declare -A layer_pid=() layer_start=()
start_layer() {
  local name=$1; shift
  # A layer counts its own results from nothing: the parent's are added once, at the end.
  (passed=0 failed=0 skipped=0 retried=(); "$@") </dev/null >"$logs/layer-$name.out" 2>&1 &
  layer_pid[$name]=$!
  layer_start[$name]=$SECONDS
  layer_names+=("$name")
}

collect_layers() {
  local pid name rc out summary
  declare -A by_pid=()
  for name in "${layer_names[@]}"; do by_pid[${layer_pid[$name]}]=$name; done
  while [ ${#by_pid[@]} -gt 0 ]; do
    pid=
    wait -n -p pid "${!by_pid[@]}"
    rc=$?
    [ -n "$pid" ] || break
    name=${by_pid[$pid]}
    unset "by_pid[$pid]"
    out=$logs/layer-$name.out
    echo "==== layer $name ($((SECONDS - ${layer_start[$name]})) s)"
    cat "$out"
    summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?$' "$out" | tail -n 1)
    if [ -z "$summary" ]; then
      echo "layer $name ended (code $rc) without its summary line"
      failed=$((failed + 1))
      continue
    fi
    read -r p f s <<<"$(sed -E 's/^([0-9]+) passed, ([0-9]+) failed(, ([0-9]+) skipped)?$/\1 \2 \4/' <<<"$summary")"
    passed=$((passed + p))
    failed=$((failed + f))
    skipped=$((skipped + ${s:-0}))
    if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then
      echo "layer $name ended with code $rc and no failure counted"
      failed=$((failed + 1))
    fi
    while IFS= read -r line; do retried+=("${line#retried test: }"); done < <(grep -E '^retried test: ' "$out")
  done
}

# ---- host: the portable code's build, unit tests and fuzz checks.
host_layer() {
  check layers python3 "$root/scripts/check_layers.py"
  check display_wait bash "$root/scripts/check_display_wait.sh"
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
  layer_summary
}

# ---- The end-to-end tests over several displays. Every shard lists the tests that the filter
# selects in the same order and takes its share, a test suite at a time (a suite's tests run
# together and in their order, as in one run): the printing suites go to shard 0, the others
# are dealt in turn (to shards 1.. when there are three or more, so that shard 0 has time for
# the target tests).
e2e_shards=${TESSARY_E2E_SHARDS:-$((cores / 3))}
[ "$e2e_shards" -ge 1 ] 2>/dev/null || e2e_shards=1
[ "$e2e_shards" -le 4 ] || e2e_shards=4
e2e_filter=${TESSARY_FILTER:-*}

# e2e_share K LIST: the GoogleTest filter of shard K's tests among those in the file LIST
# (empty when it has none).
e2e_share() {
  local k=$1 first=0 i=-1 name suite last= shard=0 share=()
  [ "$e2e_shards" -ge 3 ] && first=1
  while IFS= read -r name; do
    suite=${name%%.*}
    if [ "$suite" != "$last" ]; then
      last=$suite
      if [[ $suite == Print* ]]; then shard=0
      else i=$((i + 1)); shard=$((first + i % (e2e_shards - first))); fi
    fi
    [ "$shard" -eq "$k" ] && share+=("$name")
  done <"$2"
  local IFS=:
  echo "${share[*]}"
}

# run_e2e_share K LOGNAME: runs shard K's end-to-end tests on the display that is up.
run_e2e_share() {
  local share list=$logs/e2e-tests-$1.txt
  if [ "$e2e_shards" -eq 1 ]; then share=$e2e_filter
  elif list_wine_tests e2e "$e2e_filter" "$list"; then share=$(e2e_share "$1" "$list")
  else
    echo "the end-to-end tests could not be listed (shard $1)"
    failed=$((failed + 1))
    return 0
  fi
  if [ -z "$share" ]; then echo "(no end-to-end tests in shard $1)"; return 0; fi
  echo "== e2e tests under Wine${2:+ (shard $1 of $e2e_shards)}"
  run_wine_layer e2e "${2:-e2e}" "$share"
}

# ---- Printing: a printer of the run's own for the end-to-end tests, made before the Wine prefix
# (which lists the printers that exist when it is made), and the record of the display's bells.
# Both start once the display answers; one that cannot start fails the layer's set-up with its
# reason, and the tests that need it skip, told that reason.
printing_start() {
  want e2e || return 0
  tessary_printer_start || setup_failed "printer" "${tessary_printer_failure:-see $logs/cupsd.log}"
  tessary_bells_start || setup_failed "bell recorder" "$TESSARY_BELLS_UNRECORDED"
}
printing_stop() {
  tessary_bells_stop
  tessary_printer_stop
}

# setup_failed WHAT WHY: a helper of the layer could not start; one failure, with its reason.
setup_failed() {
  failed=$((failed + 1))
  echo "[ check ] $1 set-up: FAILED: $2"
}

# ---- main display: the target tests and shard 0 of the end-to-end tests, with the printer.
main_display_layer() {
  stage_bins main
  source "$root/scripts/winenv.sh"
  source "$root/scripts/printer.sh"
  trap 'tessary_wine_stop; printing_stop' EXIT
  if ! tessary_xvfb_start; then
    setup_failed "display" "Xvfb could not start (the reason above)"
  else
    printing_start
    if ! tessary_prefix_fresh; then
      setup_failed "Wine prefix" "it could not be made in $WINEPREFIX"
    else
      if want win; then
        echo "== win tests under Wine"
        run_wine_layer win win "${TESSARY_FILTER:-*}"
      fi
      if want e2e; then run_e2e_share 0; fi
    fi
  fi
  tessary_wine_stop
  printing_stop
  trap - EXIT
  layer_summary
}

# ---- e2e-K: shard K of the end-to-end tests on a display and prefix of its own.
e2e_shard_layer() {
  stage_bins "e2e-$1"
  export WINEPREFIX_OVERRIDE=$build/prefix-e2e-$1
  source "$root/scripts/winenv.sh"
  trap tessary_wine_stop EXIT
  if ! tessary_xvfb_start; then
    setup_failed "display" "Xvfb could not start (the reason above)"
  elif ! tessary_prefix_fresh; then
    setup_failed "Wine prefix" "it could not be made in $WINEPREFIX"
  else
    run_e2e_share "$1" "e2e-$1"
  fi
  tessary_wine_stop
  trap - EXIT
  layer_summary
}

# ---- a layer of scripts/layers/.
script_layer() {
  mkdir -p "$logs/$1"
  TESSARY_ROOT=$root TESSARY_BUILD=$build TESSARY_LAYER_LOGS=$logs/$1 bash "$root/scripts/layers/$1.sh"
}

# The host layer builds while the target builds run here.
if want host; then start_layer host host_layer; fi

if want win || want e2e || [ ${#scripts[@]} -gt 0 ]; then
  rm -f "$logs/win-build.log" "$logs/release-configure.log" "$logs/release-build.log"
  if cmake -S "$root" -B "$build/win" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
       -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >"$logs/win-configure.log" 2>&1 &&
     cmake --build "$build/win" -j "$jobs" >"$logs/win-build.log" 2>&1 &&
     cmake -S "$root" -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
       -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >"$logs/release-configure.log" 2>&1 &&
     cmake --build "$build/release" -j "$jobs" >"$logs/release-build.log" 2>&1; then
    echo "== target builds done after $SECONDS s"
    want win && check keytrap_imports python3 "$root/scripts/check_layers.py" --keytrap-imports "$build/win/bin/Keytrap.dll"
    if want win || want e2e; then start_layer main main_display_layer; fi
    if want e2e; then
      for ((k = 1; k < e2e_shards; k++)); do start_layer "e2e-$k" e2e_shard_layer "$k"; done
    fi
    for l in "${scripts[@]}"; do start_layer "$l" script_layer "$l"; done
  elif [ -f "$logs/release-configure.log" ]; then
    build_failed release
  else
    build_failed win
  fi
fi

collect_layers

for name in "${retried[@]}"; do echo "retried test: $name"; done
echo "retried: ${#retried[@]}"
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
