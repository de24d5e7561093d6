#!/usr/bin/env bash
# The whole host tree built with clang under AddressSanitizer and UndefinedBehaviorSanitizer, and
# every test run on it: a finding ends the process that makes it and fails its test.
set -euo pipefail
if ! command -v clang++ >/dev/null; then
  echo "skipped: clang++ is not installed"
  exit 0
fi
jobs=$(nproc)
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMOR_WITH_DOS=OFF -DCMAKE_CXX_COMPILER=clang++ \
  -DZELMOR_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
