#!/usr/bin/env bash
# The DOS program on a real DOS kernel: the scenarios under tests/freedos run on FreeDOS under
# QEMU, from the boot floppy in ../shared/dos-kernel beside the tree (never copied into it).
set -euo pipefail
source "$(dirname "$0")/require-tools"
kernel="$(pwd)/../shared/dos-kernel"
[ -f "$kernel/freedos-boot-1440k.img" ] || skip_stage "the FreeDOS tests: no boot floppy at $kernel/freedos-boot-1440k.img"
require_tools "the FreeDOS tests" qemu-system-i386 mcopy mkfs.fat
cmake --preset dos >/dev/null
cmake --build --preset dos
tests/freedos/run_scenarios.sh build-dos "$kernel"
