#!/usr/bin/env bash
# scripts/run-tests over stages of its own: each outcome is counted and every skipped stage named
# with its reason on the line before the tally; under CI=true a skip fails, unless for hardware.
# Usage: run_tests_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts/test-stages"
cp "$source_dir/scripts/run-tests" "$source_dir/scripts/test-stages/skipping" "$scratch/scripts/"
mv "$scratch/scripts/skipping" "$scratch/scripts/test-stages/"
printf '#!/bin/sh\nexit 0\n' >"$scratch/scripts/install-test-tools"
chmod +x "$scratch/scripts/install-test-tools" "$scratch/scripts/run-tests"
# The stage's own line, expanded when the stage runs.
# shellcheck disable=SC2016
stage() { printf '%s\n' 'source "$(dirname "$0")/skipping"' "$2" >"$scratch/scripts/test-stages/$1.sh"; }
stage 10-passes 'echo fine'
stage 20-fails 'exit 3'
stage 30-skips 'skip_stage "no emulator here"'
stage 40-skips-a-part 'skip_part "not root: the mount"; end_stage'
stage 50-lacks-hardware 'skip_stage_for_hardware "no /dev/kvm"'

failures=0
# expect NAME CI STATUS LAST_LINES: the runner's exit status and its last lines.
expect() {
  local name=$1 ci=$2 status=$3 wanted=$4 output got=0
  output=$(cd "$scratch" && CI=$ci scripts/run-tests 2>&1) || got=$?
  local lines
  lines=$(tail -n "$(wc -l <<<"$wanted")" <<<"$output")
  if [ "$got" -ne "$status" ] || [ "$lines" != "$wanted" ]; then
    echo "FAILED: $name: status $got (wanted $status), last lines:"
    echo "$lines"
    echo "wanted:"
    echo "$wanted"
    failures=$((failures + 1))
  fi
}
expect "a person's run" "" 1 \
  "skipped stages: 30-skips (no emulator here), 40-skips-a-part (not root: the mount), 50-lacks-hardware (the machine lacks the hardware: no /dev/kvm)
failed stages: 20-fails
stages: 1 passed, 1 failed, 3 skipped"
expect "under CI" true 1 \
  "skipped stages: 50-lacks-hardware (the machine lacks the hardware: no /dev/kvm)
failed stages: 20-fails, 30-skips (skipped, which CI does not allow: no emulator here), 40-skips-a-part (skipped, which CI does not allow: not root: the mount)
stages: 1 passed, 3 failed, 1 skipped"
rm "$scratch/scripts/test-stages/"{20,30,40}*.sh
expect "only a skip for hardware under CI" true 0 \
  "skipped stages: 50-lacks-hardware (the machine lacks the hardware: no /dev/kvm)
stages: 1 passed, 0 failed, 1 skipped"
[ $failures -eq 0 ] && echo "run-tests: every case as wanted"
[ $failures -eq 0 ]
