#!/usr/bin/env bash
# clang-tidy's checks of .clang-tidy over the core, the host platform and the tests built on the
# host (tests/.clang-tidy adds their headers), with the compile commands of the host build
# (configured here when it is not). The files are checked side by side, each
# into a log of its own, and the logs are printed whole one after another.
set -euo pipefail
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "skipped: clang-tidy is not installed"
  exit 0
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
mapfile -t files < <(find textfile normaliser console platform/host \
  tests/unit tests/end_to_end tests/support tests/injection tests/fuzz tests/differential \
  -type f -name '*.cpp' | sort)
logs=build/clang-tidy
rm -rf "$logs"
mkdir -p "$logs"
export tidy logs
# A file's log is named after its path; a failing check leaves a .failed mark beside it.
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I '{}' sh -c '
  log="$logs/$(printf %s "$1" | tr / _)"
  "$tidy" -p build --quiet "$1" >"$log" 2>&1 || : >"$log.failed"' sh '{}'
failed=0
for file in "${files[@]}"; do
  log="$logs/$(printf %s "$file" | tr / _)"
  findings=$(grep -v -E '^[0-9]+ warnings? (generated|treated as errors?)\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log") || true
  if [ -e "$log.failed" ]; then
    failed=$((failed + 1))
    echo "--- $file"
    echo "$findings"
  elif [ -n "$findings" ]; then
    echo "--- $file"
    echo "$findings"
  fi
done
if [ $failed -ne 0 ]; then
  echo "clang-tidy found problems in $failed of ${#files[@]} files (above)"
  exit 1
fi
echo "${#files[@]} files clean"
