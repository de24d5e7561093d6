#!/usr/bin/env bash
# Every C++ source and header of the program, its tests and benchmarks is as clang-format writes it
# with the tree's .clang-format, checked by one clang-format call over them all. Fix with:
# clang-format -i FILE...
set -euo pipefail
source "$(dirname "$0")/skipping"
formatter=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$formatter" ] || skip_stage "clang-format is not installed"
folders=()
for folder in textfile normaliser console platform tests bench; do
  [ -d "$folder" ] && folders+=("$folder")
done
mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
# Each place to change is reported as "FILE:LINE:COLUMN: error: ...".
status=0
report=$("$formatter" --dry-run --Werror "${files[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
if [ $status -ne 0 ] || [ ${#unformatted[@]} -gt 0 ]; then
  [ ${#unformatted[@]} -gt 0 ] || echo "$report"
  echo "not formatted (clang-format -i them): ${unformatted[*]}"
  for file in "${unformatted[@]}"; do
    "$formatter" "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - | head -40 || true
  done
  exit 1
fi
echo "${#files[@]} files formatted"
