#!/usr/bin/env bash
# Each fuzz target of tests/fuzz runs for a bounded time (ZELMOR_FUZZ_SECONDS, 60 by default), all at
# once, from its committed corpus, in a build of each scan variant: the one this processor picks
# (build-fuzz) and the SSE2 words, the 64-bit and the 32-bit general word (build-fuzz-VARIANT,
# ZELMOR_SCAN_VARIANT). An input that breaks a property or trips a sanitizer fails the stage and
# is copied into the target's corpus folder, to be committed with the fix: from then on the
# corpus replay of every build runs it.
set -euo pipefail
source "$(dirname "$0")/require-tools"
require_tools "the fuzz targets" clang++
seconds=${ZELMOR_FUZZ_SECONDS:-60}
targets=(pass number_text text_reader)
variants=(processor sse2 word64 word32)
builds=()
for variant in "${variants[@]}"; do
  build="build-fuzz"
  variant_flag=()
  if [ "$variant" != processor ]; then
    build=build-fuzz-$variant
    variant_flag=(-DZELMOR_SCAN_VARIANT="$variant")
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMOR_WITH_DOS=OFF -DCMAKE_CXX_COMPILER=clang++ \
    -DZELMOR_FUZZ=ON "${variant_flag[@]}" >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
  builds+=("$build")
done

run_target() {
  local build=$1 target=$2
  local work=$build/fuzz-work/$target
  rm -rf "$work/findings"
  mkdir -p "$work/corpus" "$work/findings"
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" "tests/fuzz/corpus/$target" >"$work/log" 2>&1
}

runs=()
pids=()
for index in "${!variants[@]}"; do
  for target in "${targets[@]}"; do
    run_target "${builds[$index]}" "$target" &
    runs+=("${variants[$index]} ${builds[$index]} $target")
    pids+=($!)
  done
done
failed=0
for index in "${!runs[@]}"; do
  read -r variant build target <<<"${runs[$index]}"
  work=$build/fuzz-work/$target
  if wait "${pids[$index]}"; then
    echo "$target ($variant): $(grep -E '^stat::number_of_executed_units' "$work/log" | awk '{print $2}') inputs, no finding"
    continue
  fi
  failed=1
  echo "$target ($variant): FINDING"
  grep -E 'property does not hold|ERROR|SUMMARY|runtime error' "$work/log" | head -20 || tail -30 "$work/log"
  for finding in "$work"/findings/*; do
    [ -f "$finding" ] || continue
    cp "$finding" "tests/fuzz/corpus/$target/"
    echo "  kept as tests/fuzz/corpus/$target/$(basename "$finding"): commit it with the fix"
  done
  echo "  full log: $work/log"
done
exit $failed
