#!/usr/bin/env bash
# Test layer: the packages as users get them. Builds both packages with the packaging command,
# checks that the version is the same in every place and in the packages' names, and then, in
# a fresh Wine prefix on a display of its own, runs the package tests (tests/package): the
# portable copy unpacked from the zip, the installer and the uninstaller run silently.
#   TESSARY_ROOT=repo TESSARY_BUILD=build TESSARY_LAYER_LOGS=logs bash scripts/layers/package.sh
# TESSARY_BUILD holds the built Release build (release/bin: the deliverables and the test
# programs). Ends with "retried: 0" and "N passed, N failed, N skipped"; exits non-zero on a
# failure.
set -uo pipefail

root=${TESSARY_ROOT:?TESSARY_ROOT: the repository}
build=${TESSARY_BUILD:?TESSARY_BUILD: the build folder}
logs=${TESSARY_LAYER_LOGS:?TESSARY_LAYER_LOGS: a folder for the logs}
mkdir -p "$logs"
passed=0
failed=0
skipped=0

finish() {
  echo "retried: 0"
  echo "$passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
  exit $?
}

# check NAME CMD...: one pass or one failure.
check() {
  local name=$1; shift
  if "$@" >"$logs/package-$name.log" 2>&1; then
    passed=$((passed + 1)); echo "[ check ] package $name: ok"
  else
    failed=$((failed + 1)); echo "[ check ] package $name: FAILED (see $logs/package-$name.log)"
    tail -n 20 "$logs/package-$name.log"
    return 1
  fi
}

dist=$build/dist
check build env TESSARY_BUILD="$build" bash "$root/scripts/package.sh" || finish
check version python3 "$root/scripts/check_version.py" "$dist" || true

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/release/CMakeCache.txt")
exe=$build/release/bin/package_tests.exe
if [ ! -f "$exe" ]; then
  echo "no $exe: build the Release build first"
  failed=$((failed + 1))
  finish
fi

# A prefix of this layer's own. Wine's menu builder would turn the Start-menu shortcut into
# desktop entries in the home folder of whoever runs the tests.
export WINEPREFIX_OVERRIDE=$build/prefix-package
source "$root/scripts/winenv.sh"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
trap tessary_wine_stop EXIT
if ! { tessary_xvfb_start && tessary_prefix_fresh; }; then
  echo "Wine or Xvfb could not start"
  failed=$((failed + 1))
  finish
fi

# The zip unpacked as a user unpacks it, into a folder of the Windows side.
portable_parent=$WINEPREFIX/drive_c/Portable
rm -rf "$portable_parent" && mkdir -p "$portable_parent"
check unzip unzip -q "$dist/Tessary-$version-portable.zip" -d "$portable_parent" || finish

log=$logs/package-tests.log
export TESSARY_PACKAGE_DIST TESSARY_PORTABLE_DIR
TESSARY_PACKAGE_DIST=$(winepath -w "$dist" 2>/dev/null)
TESSARY_PORTABLE_DIR=$(winepath -w "$portable_parent/Tessary-$version" 2>/dev/null)
export WINEDEBUG=${WINEDEBUG_OVERRIDE:--all}
(cd "$(dirname "$exe")" && timeout -k 10 900 wine "$exe" --gtest_color=no --gtest_filter="${TESSARY_FILTER:-*}") >"$log.raw" 2>&1
rc=$?
wineserver -k >/dev/null 2>&1 || true
tr -d '\r' <"$log.raw" >"$log" && rm -f "$log.raw"
grep -E '^\[  (FAILED|PASSED|SKIPPED) |^\[==========\]|^\[ note \]' "$log"
ok=$(grep -cE '^\[       OK \] ' "$log")
bad=$(grep -cE '^\[  FAILED  \] [^ ]+\.[^ ]+ \([0-9]+ ms\)' "$log")
skip=$(grep -cE '^\[  SKIPPED \] [^ ]+\.[^ ]+ \([0-9]+ ms\)' "$log")
passed=$((passed + ok)); failed=$((failed + bad)); skipped=$((skipped + skip))
if [ "$rc" -ne 0 ] && [ "$bad" -eq 0 ]; then
  echo "package tests ended with code $rc before reporting a failure: see $log"
  failed=$((failed + 1))
fi

# Nothing of the shortcut reached the Unix side.
check no_desktop_entries bash -c '! ls "$HOME"/.local/share/applications/wine/Programs/Tessary* 2>/dev/null | grep -q .'

tessary_wine_stop
trap - EXIT
finish
