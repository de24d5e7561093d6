"""One QEMU running the power-cut guest: booted, or restored from a saved guest; its first serial
port as lines read on a thread, each with the moment it came; the saving of the booted guest by
migration to a file; and the cut, a SIGKILL."""
import json
import os
import queue
import re
import signal
import socket
import subprocess
import threading
import time

MEMORY_MIB = 256
MARK = re.compile(r"@@ (.*)")
CONNECT_SECONDS = 30
POLL_SECONDS = 0.3
ANSWER_SECONDS = 10


class GuestFailure(Exception):
    pass


def connect(path, deadline):
    while True:
        try:
            channel = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            channel.connect(path)
            return channel
        except (FileNotFoundError, ConnectionRefusedError):
            channel.close()
            if time.monotonic() > deadline:
                raise GuestFailure(f"QEMU never opened {path}")
            time.sleep(0.02)


class Guest:
    """A guest whose disk is DRIVE (QEMU's -drive options for the file or the NBD export)."""

    def __init__(self, setup, folder, name, drive, saved=None):
        self.folder = folder
        self.name = name
        serial_path = os.path.join(folder, f"{name}.serial")
        self.qmp_path = os.path.join(folder, f"{name}.qmp")
        command = [
            setup.qemu, "-accel", setup.accel, "-m", str(MEMORY_MIB), "-smp", "1", "-nodefaults",
            "-no-user-config", "-display", "none", "-no-reboot",
            "-kernel", setup.kernel, "-initrd", setup.initramfs,
            "-append", "console=ttyS0 loglevel=3 panic=-1 rdinit=/init",
            "-chardev", f"socket,id=serial,path={serial_path},server=on,wait=off",
            "-serial", "chardev:serial",
            "-qmp", f"unix:{self.qmp_path},server=on,wait=off",
            "-drive", f"if=none,id=disk,format=raw,cache=writeback,{drive}",
            "-device", "virtio-blk-pci,drive=disk",
        ]  # fmt: skip
        if saved is not None:
            command += ["-incoming", f"exec:cat {saved}"]
        self.log = open(os.path.join(folder, f"{name}.log"), "wb")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        self.lines = queue.Queue()
        self.console = open(os.path.join(folder, f"{name}.console"), "w")
        try:
            self.serial = connect(serial_path, time.monotonic() + CONNECT_SECONDS)
        except GuestFailure:
            self.process.kill()
            self.process.wait()
            raise
        self.reader = threading.Thread(target=self._read_serial, daemon=True)
        self.reader.start()

    def _read_serial(self):
        for raw in self.serial.makefile("rb"):
            text = raw.decode("latin-1").rstrip("\r\n")
            self.console.write(text + "\n")
            self.console.flush()
            match = MARK.search(text)
            if match:
                self.lines.put((time.monotonic(), match.group(1)))
        self.lines.put((time.monotonic(), None))

    def send(self, command):
        self.serial.sendall(command.encode() + b"\n")

    def command(self, text, seconds):
        """Runs TEXT in the guest once it listens: sent again while the guest finds it came
        short; after a silence, an empty line ends a line whose end may have been lost."""
        deadline = time.monotonic() + seconds
        self._listen(deadline)
        self.send(f"{text} #{len(text)}")
        while True:
            answer = self._answer(("GOT", "SHORT"), ANSWER_SECONDS)
            if answer == "GOT":
                return
            if time.monotonic() > deadline:
                raise GuestFailure(f"{self.name}: the guest never took {text!r}")
            self.send(f"{text} #{len(text)}" if answer == "SHORT" else "")

    def _listen(self, deadline):
        """Waits until the guest listens: a restored guest hears its port only after a while."""
        while True:
            self.send("")
            if self._answer(("READY",), POLL_SECONDS) == "READY":
                return
            if time.monotonic() > deadline:
                raise GuestFailure(f"{self.name}: the guest never listened")

    def _answer(self, words, seconds):
        """The first of WORDS to come within SECONDS, or None."""
        try:
            return self.wait_for_any(words, seconds)[1]
        except GuestFailure:
            return None

    def wait_for(self, word, seconds):
        """The first mark that begins with WORD and the moment it came; marks of failure end it."""
        return self.wait_for_any((word,), seconds)

    def wait_for_any(self, words, seconds):
        word = " or ".join(words)
        deadline = time.monotonic() + seconds
        while True:
            try:
                moment, text = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise GuestFailure(f"{self.name}: no {word} within {seconds} s") from None
            if text is None:
                raise GuestFailure(f"{self.name}: the guest ended before {word}")
            if text.startswith(words):
                return moment, text
            if text.startswith(("MOUNT-FAILED", "FAILED")):
                raise GuestFailure(f"{self.name}: {text}")

    def marks_through(self, word, seconds):
        """Every mark up to and with the first that begins with WORD."""
        marks = []
        deadline = time.monotonic() + seconds
        while not marks or not marks[-1].startswith(word):
            try:
                _, text = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise GuestFailure(f"{self.name}: no {word} within {seconds} s") from None
            if text is None or text.startswith("MOUNT-FAILED"):
                raise GuestFailure(f"{self.name}: {text or 'the guest ended'} before {word}")
            marks.append(text)
        return marks

    def save(self, path, seconds):
        """Migrates the running guest into PATH; QEMU ends once it is saved."""
        qmp = connect(self.qmp_path, time.monotonic() + CONNECT_SECONDS)
        replies = qmp.makefile("rw")
        replies.readline()

        def execute(command, **arguments):
            replies.write(json.dumps({"execute": command, "arguments": arguments}) + "\n")
            replies.flush()
            while True:
                reply = json.loads(replies.readline())
                if "return" in reply or "error" in reply:
                    return reply

        execute("qmp_capabilities")
        execute("migrate", uri=f"exec:cat > {path}")
        deadline = time.monotonic() + seconds
        while execute("query-migrate").get("return", {}).get("status") != "completed":
            if time.monotonic() > deadline:
                raise GuestFailure("the guest could not be saved")
            time.sleep(0.1)
        qmp.close()

    def cut(self):
        """The power cut: QEMU ends at once, with whatever the disk had not been told to flush."""
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGKILL)
        self.process.wait()
        self.reader.join(CONNECT_SECONDS)  # the reader owns the console's copy until the port ends
        self.serial.close()
        self.console.close()
        self.log.close()
