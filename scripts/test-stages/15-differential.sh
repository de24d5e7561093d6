#!/usr/bin/env bash
# The program against a build of an earlier commit whose behaviour it must keep: the same results,
# messages, reports and exit status over thousands of random and edge files and the benchmark's
# generated file. Skipped when the tree has no git history holding that commit.
set -euo pipefail
source "$(dirname "$0")/skipping"
reference=fe08899
jobs=$(nproc)
git rev-parse -q --verify "$reference^{commit}" >/dev/null 2>&1 ||
  skip_stage "no git history holding commit $reference, the reference build's source"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target zelmor zelmor_differential_tests

# The reference program, built once from the commit's own tree.
commit=$(git rev-parse "$reference^{commit}")
if [ "$(cat build-reference/commit 2>/dev/null)" != "$commit" ]; then
  rm -rf build-reference
  mkdir -p build-reference/source
  git archive "$commit" | tar -x -C build-reference/source
  cmake -S build-reference/source -B build-reference/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DZELMOR_WITH_DOS=OFF >/dev/null
  cmake --build build-reference/build -j "$jobs" --target zelmor >/dev/null
  echo "$commit" > build-reference/commit
fi

# Thousands of runs each make a file durable: their folders go on a memory file system if any.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cc -O2 -o "$scratch/generate_input" bench/generate_input.c
"$scratch/generate_input" > "$scratch/large.txt"
ZELMOR_REFERENCE_BINARY=$PWD/build-reference/build/platform/host/zelmor ZELMOR_DIFFERENTIAL_LARGE_FILE=$scratch/large.txt \
  build/tests/zelmor_differential_tests
