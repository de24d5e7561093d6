#!/usr/bin/env bash
# The whole host tree built with clang under AddressSanitizer and UndefinedBehaviorSanitizer, and
# every test run on it: a finding ends the process that makes it and fails its test.
set -euo pipefail
source "$(dirname "$0")/require-tools"
require_tools "the sanitized build" clang++
jobs=$(nproc)
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMOR_WITH_DOS=OFF -DCMAKE_CXX_COMPILER=clang++ \
  -DZELMOR_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1
# This build has no ZELMOR.COM for the processor check to run: the host stage runs it.
ctest_noting_skips --test-dir build-sanitize --output-on-failure -j "$jobs" -E '^ProcessorCheck\.'
end_stage
