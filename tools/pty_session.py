"""A program on a pseudo-terminal, as the Python tools drive it: the one pty
driver of tools/capture-runs, tools/replay-compare and bench/pty_driver.py.
The size is set on the terminal before the program starts, and a cursor
position query is answered at once (line 1, column 1), as an emulator
would."""
import fcntl
import os
import pty
import select
import struct
import termios

POSITION_QUERY = b"\x1b[6n"
POSITION_REPLY = b"\x1b[1;1R"


class PtySession:
    """`argv` run in `cwd` with exactly the environment `env`, on a terminal
    of `lines` by `columns`. Everything it writes gathers in `data`."""

    def __init__(self, argv, cwd, env, lines=25, columns=80):
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        self.data = bytearray()
        self.open = True

    def read_chunk(self, timeout):
        """What the program wrote within `timeout` seconds, also added to
        `data`; None when nothing came, or once its side has closed (then
        `open` is false)."""
        if not self.open:
            return None
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return None
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            self.open = False
            return None
        if POSITION_QUERY in chunk:
            os.write(self.fd, POSITION_REPLY)
        self.data += chunk
        return chunk

    def send(self, keys):
        os.write(self.fd, keys)
