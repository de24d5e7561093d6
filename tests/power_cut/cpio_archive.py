"""An archive in the kernel's initramfs format (cpio "newc"); archives laid one after another are
read as one, so the guest's fixed part is built once and each run appends its own files."""

HEADER_MAGIC = "070701"
ALIGNMENT = 4
TRAILER = "TRAILER!!!"
FOLDER_MODE = 0o040000
FILE_MODE = 0o100000


class CpioArchive:
    def __init__(self):
        self.parts = []
        self.inode = 1

    def _entry(self, name, mode, data):
        encoded = name.encode() + b"\x00"
        fields = [self.inode, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(encoded), 0]
        self.inode += 1
        header = (HEADER_MAGIC + "".join(f"{field:08x}" for field in fields)).encode() + encoded
        self.parts.append(header + b"\x00" * (-len(header) % ALIGNMENT))
        self.parts.append(data + b"\x00" * (-len(data) % ALIGNMENT))

    def add_folder(self, name, permissions=0o755):
        self._entry(name, FOLDER_MODE | permissions, b"")

    def add_file(self, name, data, permissions):
        self._entry(name, FILE_MODE | permissions, data)

    def finish(self):
        self._entry(TRAILER, 0, b"")
        return b"".join(self.parts)
