#!/usr/bin/env bash
# Builds the benchmarks with optimisation and prints one "name: ratio" line per figure
# (our code's time over a reference's, measured side by side in this run). Not a test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARY_BUILD:-$root/build}/bench
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_BENCH=ON >/dev/null
cmake --build "$build" --target tessary_bench >/dev/null
"$build/tests/bench/tessary_bench" --benchmark_min_time=0.2 "$@" 2>/dev/null | grep -E '^[a-z_]+: [0-9.]+$'
