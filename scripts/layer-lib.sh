# Sourced by scripts/test.sh and by the layers in scripts/layers/: counting a layer's results,
# running our test programs under Wine (the end-to-end tests with their second run), and the
# lines a layer ends its output with. Needs: $build (the build folder, built) and $logs (the
# folder for this layer's logs).

passed=0
failed=0
skipped=0
retried=()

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

# stage_bins NAME: the layer's own copy of the built programs (hard links where the file system
# allows), which the layer's test programs then run from: the files that tests write beside them
# never meet those of a layer running beside this one.
bins=
stage_bins() {
  local b
  bins=$build/bins/$1
  rm -rf "$bins"
  for b in win release; do
    [ -d "$build/$b/bin" ] || continue
    mkdir -p "$bins/$b"
    cp -al "$build/$b/bin" "$bins/$b/" 2>/dev/null || { rm -rf "$bins/$b/bin"; cp -a "$build/$b/bin" "$bins/$b/"; }
  done
}

# wine_test_exe LAYER: the test program of a layer (win or e2e). The end-to-end tests drive the
# Release build, which is what users run; the target tests use the Debug build.
wine_test_exe() {
  local base=${bins:-$build}
  if [ "$1" = e2e ]; then echo "$base/release/bin/e2e_tests.exe"; else echo "$base/win/bin/${1}_tests.exe"; fi
}

# list_wine_tests LAYER FILTER OUT: writes to the file OUT the full names of the layer's tests
# that FILTER selects, one a line, in the program's order; fails if the program could not list
# them.
list_wine_tests() {
  local exe rc
  exe=$(wine_test_exe "$1")
  (cd "$(dirname "$exe")" && timeout -k 10 120 wine "$exe" --gtest_list_tests --gtest_filter="$2") >"$3.raw" 2>/dev/null
  rc=$?
  wineserver -k >/dev/null 2>&1 || true
  tr -d '\r' <"$3.raw" | awk '
      /^[^ ]/ { suite = $1; next }
      /^  [^ ]/ { sub(/#.*/, ""); gsub(/ /, ""); print suite $0 }' >"$3"
  rm -f "$3.raw"
  return "$rc"
}

# run_wine_layer LAYER LOGNAME FILTER: runs a layer's test program under Wine and counts it.
# End-to-end tests drive real windows on a shared desktop; one that fails is run once more on
# its own and its second result counts. Every test run again is named in `retried`, which the
# summary lists, so that a test that needs the second run shows up as the defect it is.
run_wine_layer() {
  local layer=$1 logname=$2 filter=$3 exe rc again name result
  exe=$(wine_test_exe "$layer")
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

# layer_summary: the lines a layer ends with (the tests run again, "retried: N", then
# "N passed, N failed, N skipped"); returns non-zero if anything failed.
layer_summary() {
  local name
  for name in "${retried[@]}"; do echo "retried test: $name"; done
  echo "retried: ${#retried[@]}"
  echo "$passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ]
}
