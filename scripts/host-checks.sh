# Host checks beyond the unit tests, sourced by scripts/test.sh after them (it sets $root,
# $build, $logs and the function `check NAME CMD...`).
#
# The BMP and PNG readers' fuzz targets (clang, libFuzzer, AddressSanitizer) are built in
# $build/fuzz; their seed corpora are generated there. Two checks each: every seed is read
# without a crash, and a short fuzzing run from the seeds finds nothing.

fuzz_build=$build/fuzz
bmp_fuzzer=$fuzz_build/tests/fuzz/bmp_read_fuzzer
bmp_seeds=$fuzz_build/bmp-seeds

bmp_fuzz_prepare() {
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$fuzz_build" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_FUZZ=ON >"$logs/fuzz-configure.log" 2>&1 &&
    cmake --build "$fuzz_build" --target bmp_read_fuzzer >"$logs/fuzz-build.log" 2>&1 &&
    rm -rf "$bmp_seeds" && python3 "$root/scripts/make_bmp_corpus.py" "$bmp_seeds"
}

# Runs the target once on every seed and makes sure each one was executed.
bmp_corpus_replay() {
  bmp_fuzz_prepare || { echo "fuzz target or corpus could not be made: see $logs/fuzz-*.log"; return 1; }
  local files=("$bmp_seeds"/*) out
  out=$("$bmp_fuzzer" -malloc_limit_mb=1100 "${files[@]}" 2>&1) || { echo "$out"; return 1; }
  echo "$out"
  local ran
  ran=$(grep -c '^Executed ' <<<"$out")
  echo "replayed $ran of ${#files[@]} seeds"
  [ "$ran" -eq "${#files[@]}" ]
}

# A bounded run from the seeds: a fixed seed, small inputs, no allocation above the reader's
# 1 GiB cap (a file cut short still gets its whole block).
bmp_fuzz_short() {
  [ -x "$bmp_fuzzer" ] || { echo "no fuzz target"; return 1; }
  local work=$fuzz_build/bmp-corpus-work
  rm -rf "$work" && mkdir -p "$work"
  "$bmp_fuzzer" -seed=1 -max_total_time=20 -max_len=4096 -malloc_limit_mb=1100 -rss_limit_mb=2048 \
      -artifact_prefix="$fuzz_build/" -print_final_stats=1 "$work" "$bmp_seeds"
}

# The PNG reader's fuzz target, the same two checks on its own seeds.
png_fuzzer=$fuzz_build/tests/fuzz/png_read_fuzzer
png_seeds=$fuzz_build/png-seeds

png_corpus_replay() {
  { [ -f "$fuzz_build/build.ninja" ] || CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$fuzz_build" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_FUZZ=ON >"$logs/fuzz-png-configure.log" 2>&1; } &&
    cmake --build "$fuzz_build" --target png_read_fuzzer >"$logs/fuzz-png-build.log" 2>&1 &&
    rm -rf "$png_seeds" && python3 "$root/scripts/make_png_corpus.py" "$png_seeds" ||
    { echo "PNG fuzz target or corpus could not be made: see $logs/fuzz-png-build.log"; return 1; }
  local files=("$png_seeds"/*) out
  out=$("$png_fuzzer" -malloc_limit_mb=64 "${files[@]}" 2>&1) || { echo "$out"; return 1; }
  echo "$out"
  local ran
  ran=$(grep -c '^Executed ' <<<"$out")
  echo "replayed $ran of ${#files[@]} seeds"
  [ "$ran" -eq "${#files[@]}" ]
}

png_fuzz_short() {
  [ -x "$png_fuzzer" ] || { echo "no fuzz target"; return 1; }
  local work=$fuzz_build/png-corpus-work
  rm -rf "$work" && mkdir -p "$work"
  "$png_fuzzer" -seed=1 -max_total_time=20 -max_len=4096 -malloc_limit_mb=64 -rss_limit_mb=2048 \
      -artifact_prefix="$fuzz_build/png-" -print_final_stats=1 "$work" "$png_seeds"
}

if command -v clang++-14 >/dev/null 2>&1; then
  check bmp_corpus_replay bmp_corpus_replay
  check bmp_fuzz_short bmp_fuzz_short
  check png_corpus_replay png_corpus_replay
  check png_fuzz_short png_fuzz_short
else
  echo "[ check ] clang++-14 missing: fuzz checks not run"
  failed=$((failed + 1))
fi

# The version stands in one place (CMakeLists.txt) and every place that shows it agrees.
check version python3 "$root/scripts/check_version.py"
