#!/usr/bin/env bash
# The Linux program on other machines Debian builds for: built with Debian's cross compilers for
# s390x (big-endian), armhf and i386 (32-bit) and arm64, its unit tests, the line-rule fixtures
# and the differential test against this machine's build run under qemu-user (i386 directly on
# this kernel, through its own loader, which is far faster than qemu-i386 here), and the program on
# a file past 2 GiB and one dated after 2038. Each build is in
# build-cross/ARCH, with GoogleTest built from /usr/src/googletest by the same compiler; the
# machines run side by side, each into a log of its own, printed whole when it is done.
# ZELMOR_CROSS_MACHINES="s390x arm64" picks some of them.
set -euo pipefail
source "$(dirname "$0")/require-tools"
source "$(dirname "$0")/side-by-side"
source "$(dirname "$0")/native-reference"
require_tools "the cross builds" cmake ninja cc
[ -f /usr/src/googletest/CMakeLists.txt ] ||
  skip_stage "the cross builds: /usr/src/googletest is not installed (package googletest)"

# Each machine: its name, the compiler's triplet, CMake's processor, how a program runs here and
# the compiler flags it adds. i386 is built twice: as Debian builds it, with no SSE2 (the general
# 32-bit word), and with SSE2, whose 32-bit build takes the AVX2 words where this processor has them.
i386_loader="/usr/i686-linux-gnu/lib/ld-linux.so.2;--library-path;/usr/i686-linux-gnu/lib"
machines=(
  "s390x s390x-linux-gnu s390x qemu-s390x;-L;/usr/s390x-linux-gnu"
  "armhf arm-linux-gnueabihf arm qemu-arm;-L;/usr/arm-linux-gnueabihf"
  "i386 i686-linux-gnu i686 $i386_loader"
  "i386-sse2 i686-linux-gnu i686 $i386_loader -msse2;-mfpmath=sse"
  "arm64 aarch64-linux-gnu aarch64 qemu-aarch64;-L;/usr/aarch64-linux-gnu"
)
# Under an emulator a run costs some 40 times more: fewer random files than the native stage's.
random_files=500
jobs=$(nproc)

native_reference

# A sparse file past 2 GiB, whose long first line --check names, and a file dated after 2038 that
# a run normalises: a 32-bit off_t or time_t would make either "Could not locate". Called only
# from the jobs (shellcheck sees no call).
# shellcheck disable=SC2317
large_and_late_files() {
  local program=$1
  shift
  local folder
  folder=$(mktemp -d)
  truncate -s 2200M "$folder/large.txt"
  printf 'end  \r\n' >>"$folder/large.txt"
  printf 'late  \r\n' >"$folder/late.txt"
  touch -d 2040-01-01T00:00:00Z "$folder/late.txt"
  local listed warned status=0
  listed=$(cd "$folder" && "$@" "$program" --check large.txt 2>"$folder/warnings") || status=$?
  warned=$(cat "$folder/warnings")
  (cd "$folder" && "$@" "$program" late.txt) || status=$((status + 100))
  local result
  result=$(od -A n -t x1 "$folder/late.txt" | tr -d ' ')
  rm -rf "$folder"
  echo "  --check listed '$listed' and warned '$warned', status $status; late.txt became $result"
  [ "$status" -eq 1 ] && [ "$listed" = large.txt ] && [[ $warned == "large.txt:"*"Line 1 too long" ]] &&
    [ "$result" = 6c6174650d0a ]
}

# One machine: GoogleTest and the tree built in build-cross/ARCH, then each suite run.
# Run by start_job in the job's own subshell, which sets job_failures (shellcheck sees no call).
# shellcheck disable=SC2317,SC2031
cross_machine() {
  local name=$1 triplet=$2 processor=$3 runner=$4 flags=${5//;/ } work=build-cross/$1
  local cross=(-G Ninja -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$processor"
    -DCMAKE_CXX_COMPILER="$triplet-g++" -DCMAKE_C_COMPILER="$triplet-gcc")
  local build_jobs=$(((jobs + 4) / 5))
  if [ ! -f "$work/googletest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$work/googletest-build" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$work/googletest" >/dev/null
    cmake --build "$work/googletest-build" -j "$build_jobs" --target install >/dev/null
  fi
  cmake -S . -B "$work/build" "${cross[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMOR_WITH_DOS=OFF \
    -DGTest_DIR="$PWD/$work/googletest/lib/cmake/GTest" -DCMAKE_CROSSCOMPILING_EMULATOR="$runner" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  if ! cmake --build "$work/build" -j "$build_jobs" >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log"
    echo "$name: the build" >>"$job_failures"
    return
  fi
  local run
  IFS=';' read -r -a run <<<"$runner"
  file -b "$work/build/platform/host/zelmor" | cut -d, -f1-2 | sed "s/^/built${flags:+ with $flags}: /"
  echo "unit tests:"
  "${run[@]}" "$work/build/tests/zelmor_unit_tests" --gtest_brief=1 || echo "$name: the unit tests" >>"$job_failures"
  echo "line-rule fixtures:"
  "${run[@]}" "$work/build/tests/zelmor_end_to_end_tests" --gtest_brief=1 --gtest_filter='SharedFixtures.*' ||
    echo "$name: the line-rule fixtures" >>"$job_failures"
  echo "a file past 2 GiB (checked) and one dated 2040 (normalised):"
  large_and_late_files "$PWD/$work/build/platform/host/zelmor" "${run[@]}" || echo "$name: the large and late files" >>"$job_failures"
  echo "differential test against this machine's program, $random_files random files and the large one:"
  ZELMOR_REFERENCE_BINARY=$PWD/build/platform/host/zelmor ZELMOR_DIFFERENTIAL_LARGE_FILE=$scratch/large.txt \
    ZELMOR_DIFFERENTIAL_RANDOM_FILES=$random_files \
    "${run[@]}" "$work/build/tests/zelmor_differential_tests" --gtest_brief=1 ||
    echo "$name: the differential test" >>"$job_failures"
}

for machine in "${machines[@]}"; do
  read -r name triplet processor runner flags <<<"$machine"
  [[ " ${ZELMOR_CROSS_MACHINES:-$name} " == *" $name "* ]] || continue
  emulator=${runner%%;*}
  if ! command -v "$triplet-g++" >/dev/null || ! command -v "$emulator" >/dev/null; then
    skip_part "$name: $triplet-g++ or $emulator is not installed (scripts/packages/cross.txt)"
    continue
  fi
  start_job build-cross/logs "$name" cross_machine "$name" "$triplet" "$processor" "$runner" "${flags:-}"
done
wait_for_jobs || exit 1
end_stage
