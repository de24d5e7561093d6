#!/usr/bin/env bash
# Runs the DOSBox scenarios under tests/dos/scenarios with the .COM programs of a build folder and
# checks what each leaves against its expected files.
#
# A scenario is a folder NAME (at most 8 characters, DOS's own upper case) holding:
#   run.bat    its commands, run in C:\NAME with C:\ on the path;
#   machine    the DOSBox adapter it needs (svga_s3 when absent);
#   prepare    optional, a bash script run in C:\NAME's host folder first (FIXTURES names
#              tests/fixtures), to put input files there;
#   expected/  files that C:\NAME must hold afterwards, byte for byte;
#   absent     optional, names that must not be in C:\NAME afterwards;
#   same       optional, pairs of files in C:\NAME that must be equal.
# All scenarios of one adapter run in one DOSBox session; the sessions run side by side. With
# ZELMOR_DOS_KEEP set to a folder, the drives are copied there afterwards for a closer look.
set -uo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scenario_checks.sh"
scenarios="$here/scenarios"
export FIXTURES
FIXTURES=$(cd "$here/../fixtures" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

machine_of() {
  if [ -f "$1/machine" ]; then tr -d ' \n' <"$1/machine"; else echo svga_s3; fi
}

# Lays out one C: drive per adapter, with a batch file that runs its scenarios one after another.
for scenario in "$scenarios"/*/; do
  name=$(basename "$scenario")
  machine=$(machine_of "$scenario")
  drive="$work/$machine/c"
  if [ ! -d "$drive" ]; then
    mkdir -p "$drive"
    cp "$build"/*.COM "$drive/"
    printf '@echo off\r\nset PATH=Z:\\;C:\\\r\n' >"$drive/ALL.BAT"
  fi
  mkdir "$drive/$name"
  if [ -f "$scenario/prepare" ]; then
    (cd "$drive/$name" && bash "$scenario/prepare") || echo "$name: prepare failed" >&2
  fi
  sed 's/\r*$/\r/' "$scenario/run.bat" >"$drive/$name/RUN.BAT"
  printf 'cd \\%s\r\ncall RUN.BAT\r\ncd \\\r\n' "$name" >>"$drive/ALL.BAT"
done

for session in "$work"/*/; do
  machine=$(basename "$session")
  printf 'exit\r\n' >>"$session/c/ALL.BAT"
  cat >"$session/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=$machine
memsize=4
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$session/c"
c:
call ALL.BAT
exit
CONF
  (SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf "$session/dosbox.conf" -noconsole \
     >"$session/dosbox.log" 2>&1 || echo "DOSBox ($machine) did not end by itself" >&2) &
done
wait

results=()
for scenario in "$scenarios"/*/; do
  name=$(basename "$scenario")
  check_scenario "$scenario" "$work/$(machine_of "$scenario")/c/$name" >"$work/$name.problems"
  results+=("$name" "$work/$name.problems")
done
tell_scenarios scenarios "$work" "${results[@]}"
