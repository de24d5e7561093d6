"""A disk that forgets what was not flushed: an NBD server over a Unix socket for one QEMU
connection. Written pages wait in memory until the guest asks for a flush, and only a flush puts
them into the image file. When the connection ends without notice (QEMU killed: the cut), the
pages still waiting are dropped, or each kept by a coin toss, as a disk's volatile cache loses or
reorders them.

Parts: the protocol's numbers; the server's page store; the handshake; the transmission phase."""
import os
import socket
import struct
import threading

PAGE = 4096

# The handshake (fixed newstyle) and the transmission phase, simple replies only.
INIT_MAGIC = b"NBDMAGIC"
OPTION_MAGIC = b"IHAVEOPT"
REPLY_MAGIC = 0x3E889045565A9
REQUEST_MAGIC = 0x25609513
SIMPLE_REPLY_MAGIC = 0x67446698
FLAG_FIXED_NEWSTYLE = 1
FLAG_NO_ZEROES = 2
OPTION_EXPORT_NAME = 1
OPTION_ABORT = 2
OPTION_GO = 7
REPLY_ACK = 1
REPLY_INFO = 3
REPLY_UNSUPPORTED = (1 << 31) | 1
INFO_EXPORT = 0
TRANSMIT_HAS_FLAGS = 1
TRANSMIT_SEND_FLUSH = 4
COMMAND_READ = 0
COMMAND_WRITE = 1
COMMAND_DISCONNECT = 2
COMMAND_FLUSH = 3
ERROR_INVALID = 22


class AtCut:
    """What becomes of the pages not flushed when the connection is cut."""

    DROP = "drop"
    COIN_TOSS = "toss"


class BlockServer:
    def __init__(self, image, socket_path, at_cut, random):
        self.image = image
        self.socket_path = socket_path
        self.at_cut = at_cut
        self.random = random
        self.waiting = {}  # page number: the page's bytes as the guest last wrote them
        self.flushes = 0
        self.pages_cut = 0
        self.pages_kept = 0
        self.failure = None
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(socket_path)
        self.listener.listen(1)
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def finished(self, timeout):
        """Waits until the connection has ended and the cut is applied; False if it has not."""
        self.thread.join(timeout)
        return not self.thread.is_alive()

    def _page(self, fd, number):
        page = self.waiting.get(number)
        if page is None:
            page = bytearray(os.pread(fd, PAGE, number * PAGE).ljust(PAGE, b"\x00"))
        return page

    def _read(self, fd, offset, length):
        out = bytearray()
        for number in range(offset // PAGE, (offset + length + PAGE - 1) // PAGE):
            out += self._page(fd, number)
        start = offset % PAGE
        return bytes(out[start : start + length])

    def _write(self, fd, offset, data):
        done = 0
        while done < len(data):
            number, start = divmod(offset + done, PAGE)
            count = min(PAGE - start, len(data) - done)
            page = self._page(fd, number)
            page[start : start + count] = data[done : done + count]
            self.waiting[number] = page
            done += count

    def _flush(self, fd):
        for number, page in self.waiting.items():
            os.pwrite(fd, page, number * PAGE)
        self.waiting.clear()
        self.flushes += 1

    def _cut(self, fd):
        self.pages_cut = len(self.waiting)
        if self.at_cut == AtCut.COIN_TOSS:
            for number, page in sorted(self.waiting.items()):
                if self.random.random() < 0.5:
                    os.pwrite(fd, page, number * PAGE)
                    self.pages_kept += 1
        self.waiting.clear()

    def _serve(self):
        fd = os.open(self.image, os.O_RDWR)
        try:
            connection, _ = self.listener.accept()
            with connection:
                self.stream = connection.makefile("rwb")
                size = os.fstat(fd).st_size
                if self._handshake(size) and not self._transmit(fd):
                    return  # told to disconnect: a clean end, nothing is lost
        except (ConnectionError, EOFError):
            pass
        except Exception as error:  # the cut's report must say what broke
            self.failure = repr(error)
        finally:
            self._cut(fd)
            os.close(fd)
            self.listener.close()

    def _receive(self, count):
        data = self.stream.read(count)
        if data is None or len(data) < count:
            raise EOFError
        return data

    def _send(self, data):
        self.stream.write(data)
        self.stream.flush()

    def _option_reply(self, option, kind, data=b""):
        self._send(struct.pack(">QIII", REPLY_MAGIC, option, kind, len(data)) + data)

    def _handshake(self, size):
        self._send(INIT_MAGIC + OPTION_MAGIC + struct.pack(">H", FLAG_FIXED_NEWSTYLE | FLAG_NO_ZEROES))
        (client_flags,) = struct.unpack(">I", self._receive(4))
        flags = TRANSMIT_HAS_FLAGS | TRANSMIT_SEND_FLUSH
        while True:
            magic, option, length = struct.unpack(">8sII", self._receive(16))
            if magic != OPTION_MAGIC:
                raise EOFError
            self._receive(length)
            if option == OPTION_EXPORT_NAME:
                zeroes = b"" if client_flags & FLAG_NO_ZEROES else b"\x00" * 124
                self._send(struct.pack(">QH", size, flags) + zeroes)
                return True
            if option == OPTION_GO:
                self._option_reply(option, REPLY_INFO, struct.pack(">HQH", INFO_EXPORT, size, flags))
                self._option_reply(option, REPLY_ACK)
                return True
            if option == OPTION_ABORT:
                return False
            self._option_reply(option, REPLY_UNSUPPORTED)

    def _reply(self, handle, error, data=b""):
        self._send(struct.pack(">IIQ", SIMPLE_REPLY_MAGIC, error, handle) + data)

    def _transmit(self, fd):
        """Serves requests one at a time, so every write answered comes before a later flush;
        True when the connection was cut, False when the client said it was leaving."""
        while True:
            magic, _, command, handle, offset, length = struct.unpack(">IHHQQI", self._receive(28))
            if magic != REQUEST_MAGIC:
                raise EOFError
            if command == COMMAND_READ:
                self._reply(handle, 0, self._read(fd, offset, length))
            elif command == COMMAND_WRITE:
                self._write(fd, offset, self._receive(length))
                self._reply(handle, 0)
            elif command == COMMAND_FLUSH:
                self._flush(fd)
                self._reply(handle, 0)
            elif command == COMMAND_DISCONNECT:
                self._flush(fd)
                return False
            else:
                self._reply(handle, ERROR_INVALID)
