#!/usr/bin/env bash
# Runs DOS scenarios on a real DOS kernel: FreeDOS booted from KERNEL_DIR's floppy image under
# QEMU, one boot for each scenario, several side by side. Usage: run_scenarios.sh BUILD KERNEL_DIR
#
# The scenarios are the folders under tests/freedos/scenarios, and those of tests/dos/scenarios
# named in tests/freedos/dosbox-scenarios. A folder NAME holds what a DOSBox scenario does (run.bat,
# prepare, expected/, absent, same; see tests/dos/run_scenarios.sh), run in C:\NAME of a FAT16
# hard disk with the .COM programs in C:\, and also, optionally:
#   disks   a bash script run in C:\NAME's host folder once it is on C:, with the mtools drives
#           C_DRIVE and A_DRIVE (the boot floppy, write-protected while DOS runs), to set
#           attributes, fill the disk or put files on A:; a file it writes at B_IMAGE becomes
#           drive B:, else B: is a drive with no medium (not ready);
#   keys    one line of QEMU key names (qcodes) for each "K" that KEYAT writes to port E9h,
#           pressed together through QMP when that mark comes; a line that begins with "+" is
#           sent a second after the line before it (the shell empties the keyboard buffer
#           before it asks whether to end a batch file: the answer must come later).
# In run.bat, "EXITCODE FILE" saves the exit status through the shell's %ERRORLEVEL%; an expected
# STATUS*.TXT is compared without the CRs and trailing blanks that ECHO adds. A boot that has
# not ended after ZELMOR_FREEDOS_SECONDS (120) is stopped and its text screen reported.
set -uo pipefail
build=$(realpath "$1")
kernel=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../dos/scenario_checks.sh"
export FIXTURES
FIXTURES=$(cd "$here/../fixtures" && pwd)
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
boot_seconds=${ZELMOR_FREEDOS_SECONDS:-120}
partition_start=63
disk_sectors=$((16 * 2048))
c_offset=$((partition_start * 512))

little_endian32() {
  local value=$1
  printf '%b' "\\x$(printf %02x $((value & 255)))\\x$(printf %02x $(((value >> 8) & 255)))"
  printf '%b' "\\x$(printf %02x $(((value >> 16) & 255)))\\x$(printf %02x $(((value >> 24) & 255)))"
}

# The boot floppy: the kernel's configuration block set for no drive-assignment list and no
# F5/F8 wait, and an AUTOEXEC.BAT that runs C:\GO.BAT.
make_boot_floppy() {
  local image=$work/boot.img
  cp "$kernel/freedos-boot-1440k.img" "$image" && chmod u+w "$image"
  mcopy -i "$image" ::KERNEL.SYS "$work/KERNEL.SYS"
  printf '\x00\xff' | dd of="$work/KERNEL.SYS" bs=1 seek=11 conv=notrunc status=none
  mcopy -o -i "$image" "$work/KERNEL.SYS" ::KERNEL.SYS
  printf '@echo off\r\nC:\r\nset PATH=C:\\;A:\\\r\ncall C:\\GO.BAT\r\nC:\\QUIT\r\n' >"$work/AUTOEXEC.BAT"
  mcopy -o -i "$image" "$work/AUTOEXEC.BAT" ::AUTOEXEC.BAT
}

# A hard disk with one FAT16 (LBA) partition at sector 63, the only kind this kernel takes.
make_hard_disk() {
  local image=$1
  dd if=/dev/zero of="$image" bs=512 count=$disk_sectors status=none
  { printf '\x80\x01\x01\x00\x0e\xfe\xff\xff'; little_endian32 $partition_start; little_endian32 $((disk_sectors - partition_start)); } |
    dd of="$image" bs=1 seek=446 conv=notrunc status=none
  printf '\x55\xaa' | dd of="$image" bs=1 seek=510 conv=notrunc status=none
  mkfs.fat -F 16 -s 1 --offset $partition_start -h $partition_start "$image" $(((disk_sectors - partition_start) / 2)) >/dev/null
}

# Sends the line of key names for each K mark in debug.log, in turn.
drive_keys() {
  local folder=$1 qmp=$2 marks=0 keys line json key
  printf '{"execute":"qmp_capabilities"}\n' >&"$qmp"
  while read -r line; do
    [ -z "$line" ] && continue
    if [[ $line == +* ]]; then
      line=${line#+}
      sleep 1
    else
      marks=$((marks + 1))
    fi
    for _ in $(seq $((boot_seconds * 20))); do
      keys=$(tr -cd K <"$folder/debug.log" 2>/dev/null | wc -c)
      [ "$keys" -ge $marks ] && break
      sleep 0.05
    done
    json=
    for key in $line; do json+="${json:+,}{\"type\":\"qcode\",\"data\":\"$key\"}"; done
    printf '{"execute":"send-key","arguments":{"keys":[%s]}}\n' "$json" >&"$qmp"
  done <"$folder/scenario/keys"
}

# The characters of a saved 80 x 25 text screen, its blank rows left out.
screen_text() {
  perl -e 'local $/; my $cells = <STDIN>; for my $row (0 .. 24) {
    my $text = join "", map { my $c = ord substr($cells, 2 * ($row * 80 + $_), 1); $c >= 32 && $c < 127 ? chr $c : "." } 0 .. 79;
    $text =~ s/ +$//; print "        | $text\n" if length $text; }' <"$1"
}

run_one() {
  local scenario=$1 name folder c_drive a_image b_option rc qmp
  name=$(basename "$scenario")
  folder=$work/$name
  mkdir -p "$folder/c/$name" "$folder/out"
  ln -s "$scenario" "$folder/scenario"
  if [ -f "$scenario/prepare" ]; then
    (cd "$folder/c/$name" && bash "$scenario/prepare") || echo "$name: prepare failed" >"$folder/problems"
  fi
  sed -e 's/\r*$/\r/' -e 's/^EXITCODE \([^ \r]*\)/echo %ERRORLEVEL% > \1/' "$scenario/run.bat" >"$folder/c/$name/RUN.BAT"
  printf 'cd \\%s\r\ncall RUN.BAT\r\ncd \\\r\n' "$name" >"$folder/c/GO.BAT"
  make_hard_disk "$folder/c.img"
  c_drive="$folder/c.img@@$c_offset"
  a_image=$work/boot.img
  mcopy -i "$c_drive" "$build"/*.COM "$folder/c/GO.BAT" ::/
  mcopy -s -i "$c_drive" "$folder/c/$name" ::/
  if [ -f "$scenario/disks" ]; then
    a_image=$folder/a.img
    cp "$work/boot.img" "$a_image"
    (cd "$folder/c/$name" && C_DRIVE=$c_drive A_DRIVE=$a_image B_IMAGE=$folder/b.img bash "$scenario/disks" >/dev/null) ||
      echo "$name: disks failed" >>"$folder/problems"
  fi
  b_option=(-drive "if=floppy,index=1" -global isa-fdc.fdtypeB=144)
  [ -f "$folder/b.img" ] && b_option=(-drive "if=floppy,index=1,format=raw,file=$folder/b.img")
  mkfifo "$folder/qmp.in"
  exec {qmp}<>"$folder/qmp.in"
  : >"$folder/debug.log"
  timeout $((boot_seconds + 10)) qemu-system-i386 -display none -m 16 -nic none -serial none -monitor none \
    -drive "if=floppy,index=0,format=raw,readonly=on,file=$a_image" "${b_option[@]}" \
    -drive "if=ide,index=0,format=raw,file=$folder/c.img" -boot a \
    -device isa-debug-exit,iobase=0xf4,iosize=0x04 -debugcon "file:$folder/debug.log" \
    -qmp stdio <"$folder/qmp.in" >"$folder/qmp.log" 2>"$folder/qemu.log" &
  local qemu=$!
  # A run that does not end in time leaves its text screen for the report, then QEMU is ended.
  (
    trap 'kill $sleeper 2>/dev/null; exit 0' TERM
    sleep "$boot_seconds" &
    sleeper=$!
    wait $sleeper
    printf '{"execute":"pmemsave","arguments":{"val":753664,"size":4000,"filename":"%s"}}\n' "$folder/screen.bin" >&"$qmp"
    sleep 2
    kill $qemu 2>/dev/null
  ) >/dev/null 2>&1 &
  local watchdog=$!
  if [ -f "$scenario/keys" ]; then drive_keys "$folder" "$qmp"; fi
  wait $qemu
  rc=$?
  kill $watchdog 2>/dev/null
  wait $watchdog 2>/dev/null
  exec {qmp}>&-
  # isa-debug-exit ends QEMU with status 1 for the byte 0 that QUIT writes.
  if [ $rc -ne 1 ]; then
    echo "QEMU did not end through QUIT (status $rc) $(head -c 300 "$folder/qemu.log")" >>"$folder/problems"
    [ -f "$folder/screen.bin" ] && screen_text "$folder/screen.bin" >>"$folder/problems"
  fi
  mcopy -s -n -i "$c_drive" "::/$name" "$folder/out/" 2>>"$folder/qemu.log"
  check_scenario "$scenario" "$folder/out/$name" echoed >>"$folder/problems"
}

make_boot_floppy
scenarios=("$here"/scenarios/*/)
while read -r name; do
  [ -n "$name" ] && scenarios+=("$here/../dos/scenarios/$name/")
done < <(sed 's/#.*//' "$here/dosbox-scenarios")
jobs_at_once=$(nproc)
[ "$jobs_at_once" -gt 4 ] && jobs_at_once=4
for scenario in "${scenarios[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n; done
  run_one "${scenario%/}" &
done
wait

results=()
for scenario in "${scenarios[@]}"; do
  name=$(basename "$scenario")
  results+=("$name" "$work/$name/problems")
done
tell_scenarios "scenarios on FreeDOS" "$work" "${results[@]}"
