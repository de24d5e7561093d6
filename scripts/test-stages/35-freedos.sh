#!/usr/bin/env bash
# The DOS program on a real DOS kernel: the scenarios under tests/freedos run on FreeDOS under
# QEMU, from the boot floppy in ../shared/dos-kernel beside the tree (never copied into it).
set -euo pipefail
kernel="$(pwd)/../shared/dos-kernel"
if [ ! -f "$kernel/freedos-boot-1440k.img" ]; then
  echo "skipping the FreeDOS tests: no boot floppy at $kernel/freedos-boot-1440k.img"
  exit 0
fi
for tool in qemu-system-i386 mcopy mkfs.fat; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipping the FreeDOS tests: $tool is not installed (scripts/run-tests installs it when run as root)"
    exit 0
  fi
done
cmake --preset dos >/dev/null
cmake --build --preset dos
tests/freedos/run_scenarios.sh build-dos "$kernel"
