#!/usr/bin/env bash
# The Windows program: zelmor.exe built with the "windows" preset, then run under wine, headless,
# in a wine prefix of its own: the line-rule fixtures, the Linux program's outcome on random, edge
# and large files and on stops, the words, the stop reports wine can show (a file another program
# holds, a full disk, read-only files as a user who is not root), Ctrl-C from a tmux key, and the
# console's screen read back from a tmux pane. Each check compares the report line, the messages
# and the files, not only the status: wine's statuses are 8 bits and a missing DLL exits 53.
set -euo pipefail
source "$(dirname "$0")/require-tools"
require_tools "the Windows tests" x86_64-w64-mingw32-g++ wine tmux
cmake --preset windows >/dev/null
cmake --build --preset windows
exe=$PWD/build-windows/zelmor.exe
hold_file=$PWD/build-windows/hold_file.exe
error_codes=$PWD/build-windows/error_codes.exe
injected_calls=$PWD/build-windows/injected_calls.exe
cmake --preset host >/dev/null
cmake --build --preset host --target zelmor zelmor_differential_tests >/dev/null
linux=$PWD/build/platform/host/zelmor

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}
# expect WHAT EXPECTED FOUND
expect() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', found '$3'"
}

# No DLL but the system's: a missing one would end every run with 53 and say nothing.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' |
  sort | paste -s -d ' ')
expect "the DLLs zelmor.exe loads" "advapi32.dll kernel32.dll msvcrt.dll" "$dlls"

scratch=$(mktemp -d)
# Each run makes a file durable: the differential run's folders go on a memory file system if
# any. Wine keeps its server's socket under TMPDIR, so every run here takes the same one.
shm=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && shm=/dev/shm
TMPDIR=$(mktemp -d -p "$shm")
export TMPDIR
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all
tmux_socket=zelmor-windows-$$
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  mountpoint -q "$scratch/full" 2>/dev/null && umount "$scratch/full"
  rm -rf "$scratch" "$TMPDIR"
}
trap cleanup EXIT
# The prefix is made once, and its server kept for the stage: later runs start at once.
mkdir -p "$WINEPREFIX"
wineserver -p
# Without .NET and the HTML engine, which it would offer to install (each later run with these
# overrides would start slower).
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true

# zelmor.exe in FOLDER on the files given; its report, messages and status in $out.*, outside
# the folder (which may be a full disk).
out=$scratch/out
run_exe() {
  local folder=$1
  shift
  (cd "$folder" && wine "$exe" "$@" >"$out.report" 2>"$out.messages"; echo $? >"$out.status") || true
}

echo "--- Windows's error numbers as the program reports them"
# DOS's own numbers pass unchanged, the device failures (19 to 31) go through the program's
# critical-error handler to 150 and up, and the full disk's to 101.
expected="2 2 3 3 5 5 6 6 17 17 32 32 19 150 21 152 29 160 31 162 39 101 112 101 183 5 123 3 206 3 1176 5"
mapfile -t numbers < <(tr ' ' '\n' <<<"$expected" | sed -n 'p;n')
found=$(wine "$error_codes" "${numbers[@]}" | tr -d '\r' | paste -s -d ' ')
expect "the error numbers" "$expected" "$found"

echo "--- each Win32 call failed in turn, as a device or the system fails it"
# CALL ERROR NTH REPORT STATUS: the NTH call of CALL fails with ERROR (REPORT's blanks written as
# _, - for none). The file is opened to test that it exists, opened to be read, then ~ZELMOR~.TMP
# is created and the file looked at before the replacement; every stop leaves the file as it was.
while read -r call error nth report status; do
  folder=$scratch/injected-$call-$error-$nth
  mkdir -p "$folder"
  printf 'one  \r\n%070d\r\ntwo\r\n' 0 >"$folder/f.txt"
  cp "$folder/f.txt" "$folder/f.orig"
  (cd "$folder" && wine "$injected_calls" "$call" "$error" "$nth" f.txt >"$out.report" 2>"$out.messages"
    echo $? >"$out.status") || true
  what="$call failing with $error at call $nth"
  report=${report//_/ }
  if [ "$report" = - ]; then
    report=""
    expect "$what: messages" "Could not locate f.txt" "$(cat "$out.messages")"
  fi
  expect "$what: report" "$report" "$(tr -d '\r' <"$out.report" | sed 's/^Runtime error //; s/\.$//')"
  expect "$what: status" "$status" "$(cat "$out.status")"
  cmp -s "$folder/f.txt" "$folder/f.orig" || fail "$what: the file changed"
done <<'CASES'
create_file 21 1 - 0
create_file 21 2 152_at_0000:0112 152
create_file 19 3 150_at_0000:0138 150
read_file 30 1 161_at_0000:0171 161
write_file 29 1 160_at_0000:02E9 160
write_file 112 1 101_at_0000:02E9 101
flush_file_buffers 29 1 160_at_0000:02E9 160
close_handle 6 3 006_at_0000:02E9 6
get_file_attributes 5 1 005_at_0000:02D5 5
create_file 32 4 032_at_0000:02D5 32
replace_file 32 1 032_at_0000:0307 32
replace_file 1176 1 005_at_0000:0307 5
CASES
# Where the file system has no ReplaceFileW, the result still takes the file's place.
folder=$scratch/injected-no-replace
mkdir -p "$folder"
printf 'one  \r\n%070d\r\ntwo\r\n' 0 >"$folder/f.txt"
(cd "$folder" && wine "$injected_calls" replace_file 50 1 f.txt >"$out.report" 2>"$out.messages"
  echo $? >"$out.status") || true
expect "no ReplaceFileW: status" 0 "$(cat "$out.status")"
expect "no ReplaceFileW: report" "" "$(cat "$out.report")"
expect "no ReplaceFileW: the result" "$(printf 'one\r\ntwo\r')" "$(cat "$folder/f.txt")"
[ ! -e "$folder/~ZELMOR~.TMP" ] || fail "no ReplaceFileW: ~ZELMOR~.TMP is left"

echo "--- the line-rule fixtures"
for fixture in tests/fixtures/*/; do
  name=$(basename "$fixture")
  folder=$scratch/fixture-$name
  mkdir -p "$folder"
  cp "$fixture/input.txt" "$folder/input.txt"
  run_exe "$folder" input.txt
  cmp -s "$folder/input.txt" "$fixture/expected.txt" || fail "fixture $name: the result differs"
  cmp -s "$out.messages" "$fixture/messages.txt" || fail "fixture $name: the messages differ"
  expect "fixture $name: status" 0 "$(cat "$out.status")"
  expect "fixture $name: report" "" "$(cat "$out.report")"
done

echo "--- the Linux program's outcome on random, edge and large files, and on stops"
cat >"$scratch/zelmor-wine" <<WRAPPER
#!/bin/sh
exec wine "$exe" "\$@"
WRAPPER
chmod +x "$scratch/zelmor-wine"
cc -O2 -o "$scratch/generate_input" bench/generate_input.c
"$scratch/generate_input" >"$scratch/large.txt"
ZELMOR_REFERENCE_BINARY=$scratch/zelmor-wine ZELMOR_DIFFERENTIAL_RANDOM_FILES=1000 \
  ZELMOR_DIFFERENTIAL_LARGE_FILE=$scratch/large.txt \
  build/tests/zelmor_differential_tests --gtest_filter='Differential.*' --gtest_brief=1 ||
  fail "the differential run against the Linux program"
rm -f "$scratch/large.txt"

echo "--- --help, --version and --check as on Linux"
folder=$scratch/words
mkdir -p "$folder"
printf 'kept\r\n' >"$folder/normal.txt"
printf 'one  \r\n%070d\r\n' 0 >"$folder/changes.txt"
cp "$folder/changes.txt" "$folder/changes.orig"
for words in "--version" "--check normal.txt changes.txt absent.txt" "--check -- normal.txt"; do
  # shellcheck disable=SC2086
  run_exe "$folder" $words
  # shellcheck disable=SC2086
  (cd "$folder" && "$linux" $words >"$out.linux.report" 2>"$out.linux.messages"; echo $? >"$out.linux.status") || true
  for part in report messages status; do
    cmp -s "$out.$part" "$out.linux.$part" || fail "zelmor.exe $words: its $part differs from Linux's"
  done
done
cmp -s "$folder/changes.txt" "$folder/changes.orig" || fail "--check changed a file"
# --help: Linux's text without what it says of --fix and of standard input, which zelmor.exe lacks.
run_exe "$folder" --help
"$linux" --help | awk '
  /^       zelmor --fix / { next }
  /^  zelmor --fix / { skipping = 1; next }
  /^For --fix and --check/ { skipping = 1; next }
  /^  zelmor --check / || /^After --/ { skipping = 0 }
  !skipping' >"$out.linux.report"
cmp -s "$out.report" "$out.linux.report" || fail "zelmor.exe --help: not Linux's text less the fix form"
grep -q -- "--fix" "$out.report" && fail "zelmor.exe --help offers --fix, which it lacks"

echo "--- a file another program holds open"
folder=$scratch/held
mkdir -p "$folder"
printf 'one  \r\ntwo\r\n' >"$folder/f.txt"
cp "$folder/f.txt" "$folder/f.orig"
# hold_with SHARING: runs zelmor.exe on f.txt while hold_file.exe holds it open with that share mode.
hold_with() {
  rm -f "$folder/f.txt.held" "$folder/f.txt.release"
  (cd "$folder" && wine "$hold_file" f.txt "$1") &
  local holder=$! waited=0
  while [ ! -e "$folder/f.txt.held" ] && [ $waited -lt 200 ]; do
    sleep 0.05
    waited=$((waited + 1))
  done
  run_exe "$folder" f.txt
  touch "$folder/f.txt.release"
  wait $holder || fail "hold_file.exe with sharing $1 did not hold the file"
}
# Held without sharing, the file cannot be opened at all: it is not located.
hold_with 0
expect "held unshared: messages" "Could not locate f.txt" "$(cat "$out.messages")"
expect "held unshared: status" 0 "$(cat "$out.status")"
cmp -s "$folder/f.txt" "$folder/f.orig" || fail "held unshared: the file changed"
# Held by a reader that lets others read but not delete: the file is read, its erase is refused.
hold_with 1
expect "held for reading: report" "Runtime error 032 at 0000:02D5." "$(tr -d '\r' <"$out.report")"
expect "held for reading: status" 32 "$(cat "$out.status")"
cmp -s "$folder/f.txt" "$folder/f.orig" || fail "held for reading: the file changed"
[ -e "$folder/~ZELMOR~.TMP" ] || fail "held for reading: the temporary file is gone"

echo "--- spellings Windows takes for the temporary file's own name"
folder=$scratch/own-name
mkdir -p "$folder"
for spelling in "~ZELMOR~.TMP." "~ZELMOR~.TMP " "~zelmor~.tmp"; do
  printf 'keep  \r\n' >"$folder/~ZELMOR~.TMP"
  run_exe "$folder" "$spelling"
  [ "$(tr -d '\r' <"$out.report")" = "Runtime error 005 at 0000:0138." ] ||
    expect "'$spelling': report" "Runtime error 032 at 0000:0138." "$(tr -d '\r' <"$out.report")"
  expect "'$spelling': the file" "$(printf 'keep  \r')" "$(cat "$folder/~ZELMOR~.TMP")"
done

echo "--- a full disk"
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$scratch/full"
  mount -t tmpfs -o size=64k zelmor-full "$scratch/full"
  for i in $(seq 1 900); do printf 'a line of forty bytes to fill the disk\r\n'; done >"$scratch/full/f.txt"
  cp "$scratch/full/f.txt" "$scratch/f.orig"
  run_exe "$scratch/full" f.txt
  expect "full disk: report" "Runtime error 101 at 0000:02E9." "$(tr -d '\r' <"$out.report")"
  expect "full disk: status" 101 "$(cat "$out.status")"
  cmp -s "$scratch/full/f.txt" "$scratch/f.orig" || fail "full disk: the file changed"
  umount "$scratch/full"
else
  skip_part "the full disk (mounting a small file system needs root)"
fi

echo "--- the console: its screen read back, and Ctrl-C from a tmux key"
LC_ALL=C.UTF-8 tmux -L "$tmux_socket" -f /dev/null new-session -d -s console -x 80 -y 25 "sleep 600"
# in_console NAME ARGUMENT...: runs zelmor.exe in a new window NAME in FOLDER; waits until it ended.
in_console() {
  local name=$1
  shift
  mkdir -p "$folder/.$name"
  local command
  command=$(printf '%q ' env "TMPDIR=${TMPDIR:-/tmp}" "WINEPREFIX=$WINEPREFIX" WINEDEBUG=-all \
    "$PWD/tests/windows/run_in_console.sh" "$folder/.$name" "$name-done" "$exe" "$@")
  tmux -L "$tmux_socket" new-window -d -t console -n "$name" -c "$folder" "$command"
}
screen_of() {
  tmux -L "$tmux_socket" capture-pane -p -t "console:$1"
}
wait_for() {
  timeout 120 tmux -L "$tmux_socket" wait-for "$1-done" || fail "$1: the run did not end"
}
folder=$scratch/console
mkdir -p "$folder"
for i in $(seq 1 30); do printf '%070d\r\n' "$i"; done >"$folder/long.txt"
in_console warnings long.txt
wait_for warnings
expected=$(for i in $(seq 7 30); do echo "Line $i too long"; done)
expect "the screen after 30 warnings" "$expected" "$(screen_of warnings | sed '/^$/d')"
expect "30 warnings: status" 0 "$(cat "$folder/.warnings/status")"
# A name's bytes are shown as the PC font's glyphs: a tab as its circle, UTF-8's bytes one each.
in_console glyphs "$(printf 'a\té')" ignored
wait_for glyphs
expect "the glyphs of a name" "Could not locate a○├⌐" "$(screen_of glyphs | sed -n 1p | sed 's/ *$//')"
python3 -c "
import sys
line = b'plain line of text with some words in it   \r\n'
with open(sys.argv[1], 'wb') as f:
    for _ in range(40):
        f.write(line * 100000)
" "$folder/big.txt"
cp "$folder/big.txt" "$folder/big.orig"
in_console ctrl-c big.txt
waited=0
while [ ! -s "$folder/~ZELMOR~.TMP" ] && [ $waited -lt 400 ]; do
  sleep 0.05
  waited=$((waited + 1))
done
tmux -L "$tmux_socket" send-keys -t console:ctrl-c C-c
wait_for ctrl-c
expect "Ctrl-C: status" 255 "$(cat "$folder/.ctrl-c/status")"
expect "Ctrl-C: the screen" "^C" "$(screen_of ctrl-c | sed '/^$/d')"
expect "Ctrl-C: report" "" "$(cat "$folder/.ctrl-c/report")"
cmp -s "$folder/big.txt" "$folder/big.orig" || fail "Ctrl-C: the file changed"

echo "--- read-only files, seen by a user who is not root"
# Run as root, wine opens read-only files for writing: a second user, with a prefix of its own,
# sees the refusals as Windows gives them.
user_folder=$scratch/user
mkdir -p "$user_folder"
cp "$exe" "$user_folder/zelmor.exe"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$scratch"
  chown nobody:nogroup "$user_folder" "$user_folder/zelmor.exe"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# user_run FILE: zelmor.exe on FILE in the user's folder, as that user.
user_run() {
  (cd "$user_folder" &&
    "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$user_folder" WINEPREFIX="$user_folder/prefix" \
      TMPDIR="$user_folder" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine zelmor.exe "$1" \
      >"$out.report" 2>"$out.messages"
    echo $? >"$out.status") || true
}
# user_file NAME MODE: a file of the user's, of two lines.
user_file() {
  printf 'one  \r\ntwo\r\n' >"$user_folder/$1"
  [ ${#as_user[@]} -eq 0 ] || chown nobody:nogroup "$user_folder/$1"
  chmod "$2" "$user_folder/$1"
}
user_file f.txt 644
user_file '~ZELMOR~.TMP' 444
user_run f.txt
expect "a read-only ~ZELMOR~.TMP: report" "Runtime error 005 at 0000:0138." "$(tr -d '\r' <"$out.report")"
expect "a read-only ~ZELMOR~.TMP: status" 5 "$(cat "$out.status")"
expect "a read-only ~ZELMOR~.TMP: the file" "$(printf 'one  \r\ntwo\r')" "$(cat "$user_folder/f.txt")"
rm -f "$user_folder/~ZELMOR~.TMP"
user_file r.txt 444
user_run r.txt
expect "a read-only file: report" "Runtime error 005 at 0000:02D5." "$(tr -d '\r' <"$out.report")"
expect "a read-only file: status" 5 "$(cat "$out.status")"
expect "a read-only file: the file" "$(printf 'one  \r\ntwo\r')" "$(cat "$user_folder/r.txt")"
(cd "$user_folder" && "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$user_folder" \
  WINEPREFIX="$user_folder/prefix" TMPDIR="$user_folder" wineserver -k 2>/dev/null) || true
[ $failures -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all Windows checks passed"
end_stage
