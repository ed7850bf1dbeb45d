#!/usr/bin/env python3
"""Measures what dbfpeek writes to a terminal: bytes for the structure report
and for each record screen of the example table, run under a pseudo-terminal
of 80 by 25 that answers the cursor position query.

    bench/terminal_bytes.py [build/dbfpeek] [table]
"""
import os
import pty
import select
import struct
import sys
import fcntl
import termios


def read_until_quiet(fd, timeout=0.3):
    data = b""
    while True:
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return data
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return data
        if not chunk:
            return data
        data += chunk
        if b"\x1b[6n" in chunk:
            os.write(fd, b"\x1b[1;1R")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "dbfpeek")
    table = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "examples", "SALES.DBF")
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execv(binary, [binary, os.path.relpath(table)])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    report = read_until_quiet(fd, 1.0)
    print(f"structure report: {len(report)} bytes")
    os.write(fd, b"y")
    sizes = [len(read_until_quiet(fd))]
    for _ in range(9):
        os.write(fd, b"y")
        sizes.append(len(read_until_quiet(fd)))
    print("record screens 1-10: " + ", ".join(str(s) for s in sizes) + " bytes")
    print(f"mean record screen: {sum(sizes) / len(sizes):.0f} bytes")
    os.write(fd, b"n")
    read_until_quiet(fd)
    os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
