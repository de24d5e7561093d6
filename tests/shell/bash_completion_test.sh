#!/usr/bin/env bash
# The bash completion as cmake --install puts it in place: its words first, then file names, and
# nothing more for the plain form's second word.
# Usage: bash_completion_test.sh BUILD_DIR
set -euo pipefail
build_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
# shellcheck source=/dev/null
source "$scratch/prefix/share/bash-completion/completions/zelmor"
mkdir "$scratch/files"
cd "$scratch/files"
touch settings.txt second.txt -- --odd
failures=0
# completes WORDS... EXPECTED: the candidates for the last word, sorted, one a line.
completes() {
  local expected=${*: -1}
  COMP_WORDS=("zelmor" "${@:1:$#-1}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _zelmor
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -s -d ' ')
  if [ "$got" != "$expected" ]; then
    echo "FAILED: zelmor ${COMP_WORDS[*]:1}: got '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}
completes "--" "--check --fix --help --version"
completes "--f" "--fix"
completes "se" "second.txt settings.txt"
completes "settings.txt" "" ""
completes "--fix" "-" "- --"
completes "--fix" "--" "--"
completes "--fix" "s" "second.txt settings.txt"
completes "--check" "--" "--o" "--odd"
completes "--fix" "a.txt" "s" "second.txt settings.txt"
completes "--help" "" ""
[ $failures -eq 0 ]
