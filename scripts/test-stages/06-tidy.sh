#!/usr/bin/env bash
# clang-tidy's checks of .clang-tidy over the core and the host platform, with the compile commands
# of the host build (configured here when it is not).
set -euo pipefail
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "skipped: clang-tidy is not installed"
  exit 0
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
mapfile -t files < <(find textfile normaliser console platform/host -type f -name '*.cpp' | sort)
log=build/clang-tidy.log
status=0
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 1 "$tidy" -p build --quiet >"$log" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? (generated|treated as errors?)\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log" || true
if [ $status -ne 0 ]; then
  echo "clang-tidy found problems (above)"
  exit 1
fi
echo "${#files[@]} files clean"
