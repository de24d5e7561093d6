#!/bin/busybox sh
# shellcheck shell=dash
# The power-cut guest's init: loads the modules, then takes one command a line from the first
# serial port and answers there in lines that begin with "@@ ". The host saves the guest while it
# waits for its first command, and restores it for every run, each time with another disk.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
while read -r module; do
  insmod "/lib/modules/$module.ko" || echo "@@ FAILED insmod $module" >/dev/ttyS0
done </modules.order
# No periodic writeback: unsynced data stays in memory while the journals reach the disk within
# seconds, so that a run that leaves out a sync leaves a renamed file whose data is not on the disk.
echo 0 >/proc/sys/vm/dirty_writeback_centisecs
echo 100 >/proc/sys/fs/xfs/xfssyncd_centisecs
stty -F /dev/ttyS0 raw -echo
exec </dev/ttyS0 >/dev/ttyS0 2>&1

# The disk was another when the guest was saved: nothing read from it before may be kept.
mount_disk() {
  blockdev --flushbufs /dev/vda
  mount -t "$1" -o "$2" /dev/vda /mnt || {
    echo "@@ MOUNT-FAILED"
    return 1
  }
}

# run_job FS OPTIONS COMMAND...: runs COMMAND in /mnt/work, between START and its exit status.
run_job() {
  local fs=$1 options=$2
  shift 2
  mount_disk "$fs" "$options" || return
  cd /mnt/work || return
  echo "@@ START"
  "$@" >/dev/null 2>&1
  echo "@@ STATUS $?"
  cd /
}

# check_job FS FILE: mounts the disk after a cut (the file system recovers), tells what /mnt/work
# holds, normalises FILE once more and unmounts the disk cleanly.
check_job() {
  local fs=$1 file=$2 name
  mount_disk "$fs" defaults || return
  cd /mnt/work || return
  for name in * .*; do
    case $name in . | ..) continue ;; esac
    [ -e "$name" ] || continue
    echo "@@ ENTRY $(stat -c '%n %a %s' "$name") $(sha256sum <"$name" | cut -d ' ' -f 1)"
  done
  zelmor "$file" >/dev/null 2>&1
  echo "@@ NEXT $?"
  cd /
  umount /mnt
  echo "@@ CHECKED $?"
}

# Each command comes as "COMMAND #LENGTH" and runs only when it has its length, after GOT; one that
# came short is answered SHORT and not run: a restored guest may lose bytes that reach its port
# early. Empty lines are only answered READY: the host sends them until the guest listens.
while echo "@@ READY" && read -r line; do
  [ -n "$line" ] || continue
  command=${line% #*}
  if [ "${#command}" != "${line##* #}" ]; then
    echo "@@ SHORT"
    continue
  fi
  echo "@@ GOT"
  eval "$command"
done
