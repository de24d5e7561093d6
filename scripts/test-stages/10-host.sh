#!/usr/bin/env bash
# The Linux program: build, unit tests and end-to-end tests.
set -euo pipefail
source "$(dirname "$0")/skipping"
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest_noting_skips --test-dir build --output-on-failure -j "$jobs"
end_stage
