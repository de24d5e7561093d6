#!/usr/bin/env bash
# The DOS program: ZELMOR.COM and its test helpers built with the "dos" preset, then the DOSBox
# scenarios under tests/dos run headless and checked.
set -euo pipefail
if ! command -v dosbox >/dev/null 2>&1; then
  echo "skipping the DOS tests: dosbox is not installed (scripts/run-tests installs it when run as root)"
  exit 0
fi
for tool in mkfs.fat; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipping the DOS tests: $tool (package dosfstools) is not installed"
    exit 0
  fi
done
cmake --preset dos >/dev/null
cmake --build --preset dos
tests/dos/run_scenarios.sh build-dos
