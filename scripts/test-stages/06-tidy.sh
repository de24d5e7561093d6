#!/usr/bin/env bash
# clang-tidy's checks of .clang-tidy, run by run-clang-tidy over the core, the host platform, the PC
# model and the tests built on the host (tests/.clang-tidy adds their headers), with the compile
# commands of the host build, then over the core, the DOS platform and the DOS test helpers as the
# DOS build compiles them, and over the Windows platform and its test helpers as the Windows build
# compiles them where mingw-w64 is installed (each configured here when it is not). Each file's
# findings are printed under its name.
set -euo pipefail
source "$(dirname "$0")/skipping"
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || skip_stage "clang-tidy is not installed"
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
[ -n "$runner" ] || skip_stage "run-clang-tidy is not installed (package clang-tidy)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --preset dos >/dev/null
# clang has no word for two of g++'s DOS flags, which only steer code generation: the DOS
# commands are read from a copy without them.
dos_commands=build-dos/tidy-commands
mkdir -p "$dos_commands"
sed -e 's/ -fno-tree-loop-distribute-patterns//g' -e 's/ -mpreferred-stack-boundary=[0-9]*//g' \
  build-dos/compile_commands.json >"$dos_commands/compile_commands.json"

checked=0
failed=0
# tidy_build NAME COMMANDS FOLDER...: every file of the compile commands in COMMANDS that lies in
# one of the folders, checked side by side.
tidy_build() {
  local name=$1 commands=$2
  shift 2
  local folders
  folders=$(printf '%s|' "$@")
  local log=build/clang-tidy-$name.log status=0
  "$runner" -clang-tidy-binary "$tidy" -p "$commands" -quiet -j "$(nproc)" \
    "^$PWD/(${folders%|})/" >"$log" 2>&1 || status=$?
  checked=$((checked + $(grep -c -F "$tidy " "$log")))
  # The runner's line for a file becomes its name, printed only when findings follow; the colours
  # it asks clang-tidy for are left out of the log.
  sed 's/\x1b\[[0-9;]*m//g' "$log" | awk -v tidy="$tidy " -v name="$name" '
    index($0, tidy) == 1 { file = $NF; next }
    /^[0-9]+ warnings? (generated|treated as errors?)\.$|^Suppressed [0-9]+ warnings|^Use -header-filter/ { next }
    { if (file != "") { sub("^'"$PWD"'/", "", file); print "--- " file " (" name " build)"; file = "" } print }
  '
  if [ $status -ne 0 ]; then
    failed=$((failed + 1))
    echo "clang-tidy found problems in the $name build's files (above; whole log: $log)"
  fi
}
tidy_build host build textfile normaliser console platform/host platform/pc_model platform/words \
  tests/unit tests/end_to_end tests/support tests/injection tests/fuzz tests/differential
tidy_build dos "$dos_commands" textfile normaliser console platform/dos tests/dos
if command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1; then
  cmake --preset windows >/dev/null
  tidy_build windows build-windows platform/windows tests/windows
else
  skip_part "the Windows platform's checks (mingw-w64 is not installed)"
fi
[ $failed -eq 0 ] || exit 1
echo "$checked files clean (the core once with each build)"
end_stage
