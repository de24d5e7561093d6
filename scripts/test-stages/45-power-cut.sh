#!/usr/bin/env bash
# The Linux program against power cuts: tests/power_cut runs it in a small Linux guest under QEMU,
# built from Debian's kernel and busybox-static and cached in ZELMOR_POWER_CUT_CACHE
# (/var/cache/zelmor-power-cut, or ~/.cache/zelmor-power-cut when that cannot be written), and cuts
# the guest's power at random moments, at the exit report and seconds after, on ext4 and XFS.
# ZELMOR_POWER_CUT_LONG=1 cuts more often and adds a 100 MB file.
set -euo pipefail
source "$(dirname "$0")/require-tools"
require_tools "the power-cut tests" qemu-system-x86_64
require_tools "the power-cut tests" python3 mkfs.ext4 e2fsck mkfs.xfs xfs_repair apt-get dpkg-deb ldd cc
cache=${ZELMOR_POWER_CUT_CACHE:-/var/cache/zelmor-power-cut}
if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/zelmor-power-cut
  mkdir -p "$cache"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zelmor >/dev/null
mkdir "$scratch/helpers"
cc -O2 -Wall -Wextra -Werror -shared -fPIC -o "$scratch/helpers/no_sync.so" tests/power_cut/no_sync.c
cc -O2 -Wall -Wextra -Werror -o "$scratch/helpers/plain_replace" tests/power_cut/plain_replace.c
export PYTHONDONTWRITEBYTECODE=1  # nothing written into the tree
guest=$(python3 tests/power_cut/make_guest.py "$cache")
python3 -u tests/power_cut/power_cut.py "$guest" "$scratch" "$(pwd)/build/platform/host/zelmor" "$scratch/helpers"
