#!/usr/bin/env bash
# Runs zelmor.exe under wine as the only program of a tmux pane, so that it has a console and the
# pane shows nothing but its screen; then keeps the pane open until the test has read it.
# Usage: run_in_console.sh RESULTS CHANNEL PROGRAM ARGUMENT...
# RESULTS gets status (the exit status) and report (standard output).
results=$1 channel=$2
shift 2
# The terminal would echo the interrupt key itself: only the program's own ^C is to be seen.
stty -echoctl
wine "$@" >"$results/report"
echo $? >"$results/status"
tmux wait-for -S "$channel"
exec sleep 600
