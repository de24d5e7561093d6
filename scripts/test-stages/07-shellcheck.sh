#!/usr/bin/env bash
# Every shell script of the tree passes shellcheck, down to its style notes: the scripts and stages,
# the benchmark and CI's entry, the bash completion, the test scripts and the files they source,
# and the bash steps of the DOS scenarios (prepare, disks), which have no first line of their own.
# The tree's .shellcheckrc lets shellcheck follow what a script sources from beside itself.
set -euo pipefail
source "$(dirname "$0")/require-tools"
require_tools "the shell scripts' check" shellcheck
folders=()
for folder in .ci scripts bench completions tests debian; do
  [ -d "$folder" ] && folders+=("$folder")
done
# A script is a file named *.sh or *.bash, or one whose first line names a shell: by #!, or (a
# file only sourced) by a shellcheck directive.
mapfile -t scripts < <(
  find "${folders[@]}" -path tests/fuzz/corpus -prune -o -type f -exec awk '
    FILENAME ~ /\.(sh|bash)$/ || /^#!.*[\/ ](ba|da)?sh( |$)/ || /^# shellcheck shell=/ { print FILENAME }
    { nextfile }' {} + | sort
)
mapfile -t steps < <(find tests/dos/scenarios tests/freedos/scenarios -type f \( -name prepare -o -name disks \) | sort)
shellcheck "${scripts[@]}"
shellcheck --shell=bash "${steps[@]}"
echo "${#scripts[@]} scripts and ${#steps[@]} scenario steps pass shellcheck"
