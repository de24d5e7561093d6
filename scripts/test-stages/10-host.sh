#!/usr/bin/env bash
# The Linux program: build, unit tests and end-to-end tests.
set -euo pipefail
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
