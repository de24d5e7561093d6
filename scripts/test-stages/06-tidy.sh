#!/usr/bin/env bash
# clang-tidy's checks of .clang-tidy over the core, the host platform, the PC model and the tests
# built on the host (tests/.clang-tidy adds their headers), with the compile commands of the host
# build, then over the core, the DOS platform and the DOS test helpers as the DOS build compiles
# them, and over the Windows platform and its test helper as the Windows build compiles them,
# where mingw-w64 is installed (each configured here when it is not). The files are checked side
# by side, each into a log of its own, and the logs are printed whole one after another.
set -euo pipefail
source "$(dirname "$0")/skipping"
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || skip_stage "clang-tidy is not installed"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --preset dos >/dev/null
# clang has no word for two of g++'s DOS flags, which only steer code generation: the DOS
# commands are read from a copy without them.
dos_commands=build-dos/tidy-commands
mkdir -p "$dos_commands"
sed -e 's/ -fno-tree-loop-distribute-patterns//g' -e 's/ -mpreferred-stack-boundary=[0-9]*//g' \
  build-dos/compile_commands.json >"$dos_commands/compile_commands.json"
windows_checks=()
if command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1; then
  cmake --preset windows >/dev/null
  windows_checks=(platform/windows tests/windows)
else
  skip_part "the Windows platform's checks (mingw-w64 is not installed)"
fi

# Each check is a line "build<space>source file", the build host, dos or windows.
mapfile -t checks < <(
  find textfile normaliser console platform/host platform/pc_model platform/words \
    tests/unit tests/end_to_end tests/support tests/injection tests/fuzz tests/differential \
    -type f -name '*.cpp' | sort | sed 's|^|host |'
  find textfile normaliser console platform/dos tests/dos -type f -name '*.cpp' | sort |
    sed 's|^|dos |'
  [ ${#windows_checks[@]} -eq 0 ] || find "${windows_checks[@]}" -type f -name '*.cpp' | sort | sed 's|^|windows |'
)
logs=build/clang-tidy
rm -rf "$logs"
mkdir -p "$logs"
export tidy logs dos_commands
# A check's log is named after its build and path; a failing check leaves a .failed mark beside it.
log_of() { printf '%s/%s' "$logs" "$(printf %s "$1" | tr ' /' '__')"; }
export -f log_of
printf '%s\n' "${checks[@]}" | xargs -P "$(nproc)" -I '{}' bash -c '
  set -- $1
  log=$(log_of "$1 $2")
  commands=build
  [ "$1" = dos ] && commands=$dos_commands
  [ "$1" = windows ] && commands=build-windows
  "$tidy" -p "$commands" --quiet "$2" >"$log" 2>&1 || : >"$log.failed"' bash '{}'
failed=0
for check in "${checks[@]}"; do
  log=$(log_of "$check")
  findings=$(grep -v -E '^[0-9]+ warnings? (generated|treated as errors?)\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log") || true
  if [ -e "$log.failed" ]; then
    failed=$((failed + 1))
  fi
  if [ -e "$log.failed" ] || [ -n "$findings" ]; then
    echo "--- ${check#* } (${check%% *} build)"
    echo "$findings"
  fi
done
if [ $failed -ne 0 ]; then
  echo "clang-tidy found problems in $failed of ${#checks[@]} files (above)"
  exit 1
fi
echo "${#checks[@]} files clean (the core once with each build)"
end_stage
