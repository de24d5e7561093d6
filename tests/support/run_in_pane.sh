#!/usr/bin/env bash
# Runs one program in a tmux pane for a test, then keeps the pane open until the test has read it.
# Usage: run_in_pane.sh RESULTS CHANNEL PRELUDE PROGRAM ARGUMENT...
# PRELUDE is printed first (its backslash escapes expanded), standing for what the terminal showed
# before.
# RESULTS gets: pid (the program's), status (its exit status), left (keys still typed ahead).
results=$1 channel=$2 prelude=$3
shift 3
# The interrupt key goes to the whole foreground group: this script lives on to report.
trap ':' INT
printf '%b' "$prelude"
sh -c 'echo $$ > "$0/pid.part" && mv "$0/pid.part" "$0/pid" && exec "$@"' "$results" "$@"
echo $? > "$results/status"
# Whatever keys are still waiting, read without waiting for more.
stty -echo -icanon min 0 time 0
cat > "$results/left"
# tmux handles its input in order: once it has answered this, it has drawn all that came before.
stty min 1 time 0
printf '\033[6n'
IFS= read -r -d R -t 10 _
tmux wait-for -S "$channel"
exec sleep 600
