#!/usr/bin/env python3
"""Builds the small Linux guest of the power-cut tests from Debian's packages, once for each pair
of package versions, into a folder under CACHE (kept between runs, outside the tree), and prints
that folder.

The folder holds `vmlinux`, the kernel's uncompressed ELF image (QEMU boots it through its PVH
entry, skipping the compressed set-up code), and `base.cpio`, an initramfs of busybox-static and the
modules for virtio block, ext4 and XFS with every module they depend on, listed in load order in
/modules.order. Usage: make_guest.py CACHE
"""
import fcntl
import lzma
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cpio_archive import CpioArchive  # noqa: E402

IMAGE_META_PACKAGE = "linux-image-amd64"
BUSYBOX_PACKAGE = "busybox-static"
# What a job needs; crc32c is ext4's checksum, asked for by name when ext4 starts.
WANTED_MODULES = ["crc32c_generic", "virtio_pci", "virtio_blk", "ext4", "xfs"]
XZ_MAGIC = b"\xfd7zXZ\x00"


def run(*command, cwd=None):
    return subprocess.run(command, cwd=cwd, check=True, capture_output=True, text=True).stdout


def kernel_package():
    for line in run("apt-cache", "depends", IMAGE_META_PACKAGE).splitlines():
        match = re.match(r"\s*Depends: (linux-image-[0-9][^ ]*)", line)
        if match:
            return match.group(1)
    sys.exit(f"no kernel image package behind {IMAGE_META_PACKAGE}")


def candidate_version(package):
    """The version apt would fetch; on a machine whose package lists were never read, root reads
    them first."""
    for _ in range(2):
        match = re.search(r"Candidate: (\S+)", run("apt-cache", "policy", package))
        if match and match.group(1) != "(none)":
            return match.group(1)
        if os.geteuid() != 0:
            break
        run("apt-get", "update", "-qq")
    sys.exit(f"no candidate version of {package}")


def uncompressed_kernel(bz_image):
    """The ELF image inside a bzImage: the XZ stream that follows the set-up code."""
    data = open(bz_image, "rb").read()
    start = data.find(XZ_MAGIC)
    if start < 0:
        sys.exit(f"{bz_image} holds no XZ stream")
    elf = lzma.LZMADecompressor(format=lzma.FORMAT_XZ).decompress(data[start:])
    if not elf.startswith(b"\x7fELF"):
        sys.exit(f"{bz_image} does not unpack to an ELF image")
    return elf


def module_files(module_root):
    files = {}
    for folder, _, names in os.walk(module_root):
        for name in names:
            if name.endswith(".ko"):
                files[name[:-3].replace("-", "_")] = os.path.join(folder, name)
    return files


def load_order(wanted, files):
    """The wanted modules and what they depend on, every module after its dependencies."""
    order = []

    def visit(name):
        name = name.replace("-", "_")
        if name in order:
            return
        if name not in files:
            sys.exit(f"module {name} is not in the kernel package")
        info = open(files[name], "rb").read()
        match = re.search(rb"depends=([^\x00]*)\x00", info)
        for dependency in filter(None, (match.group(1).decode() if match else "").split(",")):
            visit(dependency)
        order.append(name)

    for name in wanted:
        visit(name)
    return order


def build(guest, work):
    run("apt-get", "download", kernel_package(), BUSYBOX_PACKAGE, cwd=work)
    for deb in os.listdir(work):
        if deb.endswith(".deb"):
            run("dpkg-deb", "-x", os.path.join(work, deb), os.path.join(work, "root"))
    root = os.path.join(work, "root")
    boot = os.path.join(root, "boot")
    bz_image = next(os.path.join(boot, n) for n in os.listdir(boot) if n.startswith("vmlinuz-"))
    with open(os.path.join(guest, "vmlinux"), "wb") as out:
        out.write(uncompressed_kernel(bz_image))
    files = module_files(os.path.join(root, "lib", "modules"))
    order = load_order(WANTED_MODULES, files)
    archive = CpioArchive()
    for folder in ("bin", "dev", "proc", "sys", "mnt", "lib", "lib/modules"):
        archive.add_folder(folder)
    archive.add_file("bin/busybox", open(os.path.join(root, "bin", "busybox"), "rb").read(), 0o755)
    for name in order:
        archive.add_file(f"lib/modules/{name}.ko", open(files[name], "rb").read(), 0o644)
    archive.add_file("modules.order", "".join(f"{name}\n" for name in order).encode(), 0o644)
    with open(os.path.join(guest, "base.cpio"), "wb") as out:
        out.write(archive.finish())


def main():
    cache = sys.argv[1]
    candidate_version(IMAGE_META_PACKAGE)
    kernel = kernel_package()
    key = f"{kernel}_{candidate_version(kernel)}_busybox_{candidate_version(BUSYBOX_PACKAGE)}"
    guest = os.path.join(cache, re.sub(r"[^A-Za-z0-9._+-]", "_", key))
    os.makedirs(cache, exist_ok=True)
    # Runs of other trees may share the cache: one builds, the others wait for it.
    with open(os.path.join(cache, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(os.path.join(guest, "complete")):
            shutil.rmtree(guest, ignore_errors=True)
            os.makedirs(guest)
            with tempfile.TemporaryDirectory(dir=cache) as work:
                build(guest, work)
            open(os.path.join(guest, "complete"), "w").close()
            # Guests of packages since replaced are not used again.
            for name in os.listdir(cache):
                if name != os.path.basename(guest) and os.path.exists(os.path.join(cache, name, "complete")):
                    shutil.rmtree(os.path.join(cache, name))
    print(guest)


if __name__ == "__main__":
    main()
