"""The files the cuts run on and the disks that hold them: an input of each kind, the bytes each
program makes of it on the host, and a file system image of each kind with the input (and, for one
kind, a leftover temporary file beside it) in /work, made on the host by mkfs."""
import hashlib
import os
import random
import shutil
import subprocess
import tempfile

from guest_setup import DISK_BYTES

FILE_NAME = "settings.txt"
TEMPORARY_NAME = "~ZELMOR~.TMP"
FILE_MODE = 0o640  # not the default, so that a replacement that loses the mode shows it
LEFTOVER_MODE = 0o600
LONG_LINE = 80  # over the 65 characters a line may keep


class FileKind:
    def __init__(self, name, size, leftover=False):
        self.name = name
        self.size = size
        self.leftover = leftover


def text_of(size, seed):
    """Lines of every sort the rules treat, LF-ended, SIZE bytes or a little more."""
    chooser = random.Random(seed)
    lines = []
    length = 0
    number = 0
    while length < size:
        number += 1
        sort = chooser.randrange(6)
        if sort == 0:
            line = f"! comment {number}"
        elif sort == 1:
            line = f"[ {chooser.randrange(1000)} ]"
        elif sort == 2:
            line = f"long {number} " + "x" * LONG_LINE
        elif sort == 3:
            line = f"key{number} = value {chooser.randrange(10**6)}   "
        else:
            line = f"setting {number} = {chooser.randrange(10**9)}"
        lines.append(line)
        length += len(line) + 1
    return ("\n".join(lines) + "\n").encode()


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def result_on_host(command, data):
    """The bytes COMMAND (a program and its arguments before the file) leaves of DATA on the host."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, FILE_NAME)
        with open(path, "wb") as out:
            out.write(data)
        os.chmod(path, FILE_MODE)
        subprocess.run(command + [FILE_NAME], cwd=folder, check=True, capture_output=True)
        return open(path, "rb").read()


def image_of(fs, folder, image):
    """A file system FS of the guest's disk size holding FOLDER's contents at its root."""
    with open(image, "wb") as out:
        out.truncate(DISK_BYTES)
    if fs == "ext4":
        command = ["mkfs.ext4", "-q", "-F", "-b", "4096", "-d", folder, image]
    else:
        proto = image + ".proto"
        with open(proto, "w") as out:
            out.write("/dev/null\n0 0\nd--755 0 0\nwork d--755 0 0\n")
            for name in sorted(os.listdir(os.path.join(folder, "work"))):
                path = os.path.join(folder, "work", name)
                mode = os.stat(path).st_mode & 0o777
                out.write(f"{name} ---{mode:03o} 0 0 {path}\n")
            out.write("$\n$\n")
        # Two allocation groups, each larger than the largest file: mkfs.xfs writes a file larger
        # than a group from a prototype into a file system that its own checker finds corrupt.
        command = ["mkfs.xfs", "-q", "-f", "-d", "agcount=2", "-p", proto, image]
    subprocess.run(command, check=True, capture_output=True)
    status, report = file_system_check(fs, image)
    if status != 0:
        raise RuntimeError(f"the {fs} image made for the cuts is not clean:\n{report}")


def file_system_check(fs, image):
    """The checker's status (0: clean) and report, for a file system not mounted."""
    if fs == "ext4":
        command = ["e2fsck", "-fn", image]
    else:
        command = ["xfs_repair", "-n", "-f", image]
    done = subprocess.run(command, capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class Disks:
    """For each file kind: the input's bytes and digest, each program's result; for each file system
    and file kind, the image a cut starts from."""

    def __init__(self, work, kinds, filesystems, programs_on_host):
        self.work = work
        self.inputs = {}
        self.results = {}  # (kind name, program name): digest of the result
        self.images = {}
        for number, kind in enumerate(kinds):
            data = text_of(kind.size, number)
            self.inputs[kind.name] = sha256(data)
            for program, command in programs_on_host.items():
                self.results[kind.name, program] = sha256(result_on_host(command, data))
            source = os.path.join(work, f"source-{kind.name}")
            os.makedirs(os.path.join(source, "work"))
            path = os.path.join(source, "work", FILE_NAME)
            with open(path, "wb") as out:
                out.write(data)
            os.chmod(path, FILE_MODE)
            if kind.leftover:
                leftover = os.path.join(source, "work", TEMPORARY_NAME)
                with open(leftover, "wb") as out:
                    out.write(b"left over by a run that was stopped\n" * 100)
                os.chmod(leftover, LEFTOVER_MODE)
            for fs in filesystems:
                image = os.path.join(work, f"{fs}-{kind.name}.img")
                image_of(fs, source, image)
                self.images[fs, kind.name] = image
            shutil.rmtree(source)

    def copy_for_cut(self, fs, kind, path):
        subprocess.run(["cp", "--sparse=always", self.images[fs, kind], path], check=True)
