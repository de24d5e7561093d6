#!/usr/bin/env bash
# The DOS program: ZELMOR.COM and its test helpers built with the "dos" preset, then the DOSBox
# scenarios under tests/dos run headless and checked.
set -euo pipefail
source "$(dirname "$0")/require-tools"
require_tools "the DOS tests" dosbox mkfs.fat
cmake --preset dos >/dev/null
cmake --build --preset dos
tests/dos/run_scenarios.sh build-dos
