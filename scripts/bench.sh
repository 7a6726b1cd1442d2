#!/usr/bin/env bash
# Builds the benchmarks with optimisation and prints one "name: ratio" line per figure
# (our code's time over a reference's, measured side by side in this run), then the sizes of
# the two deliverables from a Release target build of their own: "name: KiB" of a stripped
# copy, each followed by "name_goal: KiB", the size it should stay within. Not a test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${TESSARY_BUILD:-$root/build}
build=$builds/bench
release=$builds/release-win
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_BENCH=ON >/dev/null
cmake --build "$build" --target tessary_bench >/dev/null
"$build/tests/bench/tessary_bench" --benchmark_min_time=0.2 "$@" 2>/dev/null | grep -E '^[a-z_]+: [0-9.]+$'

cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$release" --target Keytrap Tessary >/dev/null

# size_figure NAME FILE GOAL_KIB
size_figure() {
  local stripped
  stripped=$(mktemp)
  i686-w64-mingw32-strip -o "$stripped" "$2"
  awk -v name="$1" -v bytes="$(stat -c %s "$stripped")" -v goal="$3" \
    'BEGIN { printf "%s: %.1f\n%s_goal: %d\n", name, bytes / 1024, name, goal }'
  rm -f "$stripped"
}
# Keytrap.dll is loaded into every program on the desktop that gets input.
size_figure keytrap_dll_kib "$release/bin/Keytrap.dll" 64
size_figure tessary_exe_kib "$release/bin/Tessary.exe" 1024
