#!/usr/bin/env bash
# Every way the host's scans may look at bytes, each run on this machine whatever its processor
# would choose: the AVX2 words, the SSE2 words alone, a 64-bit general register and ZELMOR.COM's
# 32-bit one (ZELMOR_SCAN_VARIANT), and the AVX2 words once more in a build for x86-64-v3, whose
# own code keeps values in the vector registers around them. Each build, in
# build-variants/VARIANT, runs the unit tests (guard-page scans among them), the replay of the
# fuzz corpus and the differential test against this machine's ordinary build, side by side,
# each into a log printed whole when it is done. The fuzz stage fuzzes each variant as well.
set -euo pipefail
source "$(dirname "$0")/require-tools"
source "$(dirname "$0")/side-by-side"
source "$(dirname "$0")/native-reference"
require_tools "the scan variants" cmake ninja cc
jobs=$(nproc)

# Each variant: its name, ZELMOR_SCAN_VARIANT and the compiler flags it adds.
variants=(
  "avx2 avx2"
  "sse2 sse2"
  "word64 word64"
  "word32 word32"
  "avx2-x86-64-v3 avx2 -march=x86-64-v3"
)
has_avx2=$(grep -c -w -m1 avx2 /proc/cpuinfo || true)

native_reference

# One variant built and its suites run, in build-variants/VARIANT.
# Run by start_job in the job's own subshell, which sets job_failures (shellcheck sees no call).
# shellcheck disable=SC2317,SC2031
run_variant() {
  local name=$1 variant=$2 flags=$3 work=build-variants/$1
  cmake -S . -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMOR_WITH_DOS=OFF \
    -DZELMOR_SCAN_VARIANT="$variant" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  local targets=(zelmor zelmor_unit_tests zelmor_differential_tests replay_pass replay_number_text replay_text_reader)
  if ! cmake --build "$work" -j "$(((jobs + 4) / 5))" --target "${targets[@]}" >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log"
    echo "$name: the build" >>"$job_failures"
    return
  fi
  echo "unit tests:"
  "$work/tests/zelmor_unit_tests" --gtest_brief=1 || echo "$name: the unit tests" >>"$job_failures"
  local target
  for target in pass number_text text_reader; do
    "$work/tests/fuzz/replay_$target" "tests/fuzz/corpus/$target" | tail -n 1 || echo "$name: the $target corpus" >>"$job_failures"
  done
  echo "differential test against the ordinary build:"
  ZELMOR_REFERENCE_BINARY=$PWD/build/platform/host/zelmor ZELMOR_DIFFERENTIAL_LARGE_FILE=$scratch/large.txt \
    "$work/tests/zelmor_differential_tests" --gtest_brief=1 || echo "$name: the differential test" >>"$job_failures"
}

left_out=0
for entry in "${variants[@]}"; do
  read -r name variant flags <<<"$entry"
  if [[ $variant == avx2 ]] && [ "$has_avx2" = 0 ]; then
    note_skip "the $name variant: this processor has no AVX2"
    left_out=1
    continue
  fi
  start_job build-variants/logs "$name" run_variant "$name" "$variant" "${flags:-}"
done
wait_for_jobs || exit 1
[ $left_out -eq 0 ] || exit $skipped_for_hardware_status
end_stage
