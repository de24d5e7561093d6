"""What every guest of a run shares: the initramfs (the cached guest's part and this run's programs
with the libraries they load), the accelerator, and the guest saved once booted, restored by every
cut instead of a boot."""
import os
import re
import shutil
import subprocess
import time

from cpio_archive import CpioArchive
from guest import Guest, GuestFailure

DISK_BYTES = 320 << 20  # XFS takes no less than 300 MiB
BOOT_SECONDS = 120
KVM_PROBE_SECONDS = 20


def libraries_of(program):
    """The shared objects PROGRAM loads, the dynamic loader among them, as ldd finds them."""
    found = []
    for line in subprocess.run(["ldd", program], capture_output=True, text=True).stdout.splitlines():
        words = line.split()
        for word in words:
            if word.startswith("/"):
                found.append(word)
                break
    return found


def run_archive(here, programs, libraries):
    """The run's own files: the init, PROGRAMS (guest path: host path) and LIBRARIES."""
    archive = CpioArchive()
    archive.add_file("init", open(os.path.join(here, "guest_init.sh"), "rb").read(), 0o755)
    folders = set()
    for path in sorted(set(libraries) | set(programs)):
        parts = path.strip("/").split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            folder = "/".join(parts[:depth])
            if folder not in folders and folder not in ("bin", "lib"):
                archive.add_folder(folder)
            folders.add(folder)
    for path in sorted(set(libraries)):
        archive.add_file(path.strip("/"), open(os.path.realpath(path), "rb").read(), 0o755)
    for guest_path, host_path in sorted(programs.items()):
        archive.add_file(guest_path.strip("/"), open(host_path, "rb").read(), 0o755)
    return archive.finish()


class Setup:
    def __init__(self, here, guest, work, programs):
        self.qemu = shutil.which("qemu-system-x86_64")
        self.kernel = os.path.join(guest, "vmlinux")
        self.work = work
        libraries = set()
        for host_path in programs.values():
            libraries.update(libraries_of(host_path))
        self.initramfs = os.path.join(work, "initramfs.cpio")
        with open(self.initramfs, "wb") as out:
            out.write(open(os.path.join(guest, "base.cpio"), "rb").read())
            out.write(run_archive(here, programs, libraries))
        self.blank_disk = os.path.join(work, "blank.img")
        with open(self.blank_disk, "wb") as out:
            out.truncate(DISK_BYTES)
        self.accel = "tcg"
        self.saved = None

    def _boot(self, name, seconds):
        booted = Guest(self, self.work, name, f"file={self.blank_disk}")
        started = time.monotonic()
        try:
            booted.wait_for("READY", seconds)
        except GuestFailure:
            booted.cut()
            raise
        return booted, time.monotonic() - started

    def choose_accelerator(self, cache):
        """KVM where it runs this kernel, else QEMU's own translation (TCG); what a boot under KVM
        showed is kept in CACHE for this QEMU."""
        if not os.access("/dev/kvm", os.R_OK | os.W_OK):
            return "no /dev/kvm"
        version = subprocess.run([self.qemu, "--version"], capture_output=True, text=True).stdout.split("\n")[0]
        probed = os.path.join(cache, "kvm-" + re.sub(r"[^A-Za-z0-9.+-]", "_", version))
        if not os.path.exists(probed):
            self.accel = "kvm"
            try:
                booted, _ = self._boot("kvm-probe", KVM_PROBE_SECONDS)
                booted.cut()
                found = "KVM boots the guest"
            except GuestFailure:
                found = f"KVM did not boot the guest within {KVM_PROBE_SECONDS} s"
            with open(probed, "w") as out:
                out.write(found)
        found = open(probed).read()
        self.accel = "kvm" if found.startswith("KVM boots") else "tcg"
        return found

    def save_booted_guest(self):
        """Boots the guest once and saves it; returns the boot's and the saving's seconds."""
        booted, boot_seconds = self._boot("boot", BOOT_SECONDS)
        self.saved = os.path.join(self.work, "booted.state")
        started = time.monotonic()
        try:
            booted.save(self.saved, BOOT_SECONDS)
        finally:
            booted.cut()
        return boot_seconds, time.monotonic() - started
