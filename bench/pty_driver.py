"""Driving dbfpeek on a pseudo-terminal of 25 by 80: the session, and the
measurements of screens (first screen, G, waiting, terminal bytes, opening in
a big directory)."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tools"))
from pty_session import PtySession  # noqa: E402
from shapes import (CONTINUE, END_OF_FILE, FIRST_SCREEN, PAUSE, RECORD_PROMPT, SIZES,  # noqa: E402
                    TEXT_TWINS)


def median(values):
    return statistics.median(values)


def rotated(items, round_index):
    """The items in the order of this round: each starts a round in turn, so
    that no command always runs first or last."""
    k = round_index % len(items)
    return items[k:] + items[:k]


class Session(PtySession):
    """dbfpeek on a pseudo-terminal of 25 by 80 (tools/pty_session.py), with
    the timing and the accounting of the measurements."""

    def __init__(self, argv, cwd):
        self.start = time.perf_counter()
        super().__init__(argv, cwd, dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8"))
        self.rusage = None

    def _read(self, timeout):
        return self.read_chunk(timeout) is not None

    def until(self, marker, since=0, timeout=20.0):
        """Reads until marker appears after offset `since`; the time then."""
        deadline = time.perf_counter() + timeout
        while self.data.find(marker, since) < 0:
            if time.perf_counter() > deadline or (not self._read(0.5) and not self.open):
                raise RuntimeError(f"no {marker!r} from {self.pid}")
        return time.perf_counter()

    def until_any(self, markers, since=0, timeout=20.0):
        """Reads until one of the markers appears after offset `since`; the
        one that came first."""
        deadline = time.perf_counter() + timeout
        while True:
            found = [(self.data.find(m, since), m) for m in markers]
            found = [(at, m) for at, m in found if at >= 0]
            if found:
                return min(found)[1]
            if time.perf_counter() > deadline or (not self._read(0.5) and not self.open):
                raise RuntimeError(f"none of {markers!r} from {self.pid}")

    def quiet(self, seconds=0.03):
        while self._read(seconds):
            pass

    def peak_kb(self):
        """The high-water mark of the program's resident set so far (its own
        memory: the driver's before the exec is not counted, as it is in
        ru_maxrss)."""
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def cpu_ns(self):
        with open(f"/proc/{self.pid}/schedstat") as f:
            return int(f.read().split()[0])

    def finish(self, timeout=10.0):
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            self._read(0.05)
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                self.rusage = usage
                break
        else:
            os.kill(self.pid, signal.SIGKILL)
            _, _, self.rusage = os.wait4(self.pid, 0)
        os.close(self.fd)
        return self.rusage



def first_screens(dbfpeek, data, rounds):
    """Time to the first screen, the table sizes side by side in each round."""
    samples = {table: [] for _, table, _ in SIZES}
    rss = {}
    for r in range(rounds):
        for _, table, _ in rotated(SIZES, r):
            s = Session([dbfpeek, table], data)
            t = s.until(FIRST_SCREEN)
            samples[table].append(t - s.start)
            rss[table] = max(rss.get(table, 0), s.peak_kb())
            s.send(b"n")
            s.finish()
    return {table: median(v) for table, v in samples.items()}, rss


def jumps(dbfpeek, data, rounds, rss, seconds_per_session=5):
    """G to record 2 (several times a session) and then G to the last record,
    the sizes side by side in each round: the time from the Enter until the
    screen has arrived, and the processor time the program spent on it."""
    walls = {table: ([], []) for _, table, _ in SIZES}
    cpus = {table: ([], []) for _, table, _ in SIZES}
    for r in range(rounds):
        for _, table, count in rotated(SIZES, r):
            s = Session([dbfpeek, table], data)
            s.until(FIRST_SCREEN)
            mark = len(s.data)
            s.send(b"y")
            s.until(CONTINUE, mark)
            steps = [(b"2", 0, CONTINUE)] * seconds_per_session + [(str(count).encode(), 1,
                                                                     END_OF_FILE)]
            for target, which, marker in steps:
                s.quiet()
                mark = len(s.data)
                s.send(b"g")
                s.until(RECORD_PROMPT, mark)
                # The number is typed first: the time runs from its Enter.
                s.send(target)
                s.quiet()
                mark = len(s.data)
                c0 = s.cpu_ns()
                t0 = time.perf_counter()
                s.send(b"\r")
                walls[table][which].append(s.until(marker, mark) - t0)
                s.quiet()
                cpus[table][which].append((s.cpu_ns() - c0) / 1e9)
            rss[table] = max(rss.get(table, 0), s.peak_kb())
            s.send(b"n")
            s.finish()
    return ({table: (median(w[0]), median(w[1])) for table, w in walls.items()},
            {table: (median(c[0]), median(c[1])) for table, c in cpus.items()})



def browse_screens(s, screens):
    """From the first screen, `screens` record screens with Y, each key sent
    once the screen before has arrived; then the session is ended."""
    s.until(FIRST_SCREEN)
    for _ in range(screens):
        mark = len(s.data)
        s.send(b"y")
        s.until(CONTINUE, mark, timeout=120.0)
    s.quiet()


def screen_instructions(dbfpeek, data, table, screens, out_name="callgrind-pty.out"):
    """The instructions (callgrind) of a session on the pseudo-terminal that
    shows `screens` record screens of `table`, and the file of its profile."""
    log = os.path.join(data, "callgrind-pty.log")
    out = os.path.join(data, out_name)
    argv = [shutil.which("valgrind"), "--tool=callgrind", f"--log-file={log}",
            f"--callgrind-out-file={out}", dbfpeek, table]
    s = Session(argv, data)
    browse_screens(s, screens)
    s.send(b"n")
    s.finish(timeout=120.0)
    with open(log) as f:
        refs = [line for line in f if "refs:" in line]
    return int(refs[-1].split()[-1].replace(",", "")), out


def text_screens(dbfpeek, data, root, sessions, screens=500, start=10, timed_screens=2000):
    """Record screens of UTF-8 text against ASCII text of the same layout and
    widths (TEXT_TWINS), browsed with Y on the pseudo-terminal. Per table:
    the instructions per record screen (callgrind; a session of screens +
    start screens less one of start screens, over screens), the functions the
    longer session spends them in, and the processor time per record screen
    (/proc/PID/schedstat from the first screen to the last of timed_screens
    record screens, median over the sessions, the tables side by side in each
    round)."""
    out = {}
    for _, table in TEXT_TWINS:
        many, profile_file = screen_instructions(dbfpeek, data, table, screens + start,
                                                 f"callgrind-pty-{table}.out")
        few, _ = screen_instructions(dbfpeek, data, table, start)
        annotated = subprocess.run(["callgrind_annotate", profile_file], capture_output=True,
                                   text=True).stdout
        functions = [line.rstrip().replace(root + "/", "") for line in annotated.splitlines()
                     if "(" in line and "%)" in line and "PROGRAM TOTALS" not in line]
        out[table] = {"screens": screens, "start": start, "instructions": (many - few) / screens,
                      "functions": functions[:16], "sessions": sessions,
                      "timed_screens": timed_screens}
    cpus = {table: [] for _, table in TEXT_TWINS}
    for r in range(sessions):
        for _, table in rotated(TEXT_TWINS, r):
            s = Session([dbfpeek, table], data)
            s.until(FIRST_SCREEN)
            s.quiet()
            c0 = s.cpu_ns()
            browse_screens(s, timed_screens)
            cpus[table].append((s.cpu_ns() - c0) / 1e9 / timed_screens)
            s.send(b"n")
            s.finish()
    for table, values in cpus.items():
        out[table]["cpu"] = median(values)
    return out


def waiting_cpu(dbfpeek, data, sessions=3, seconds=5.0):
    """Processor time of sessions left waiting: at the key wait of the first
    screen, and in the line editor after G."""
    out = {}
    for where in ("key wait", "line editor"):
        group = []
        for _ in range(sessions):
            s = Session([dbfpeek, "T1M.DBF"], data)
            s.until(FIRST_SCREEN)
            if where == "line editor":
                mark = len(s.data)
                s.send(b"y")
                s.until(CONTINUE, mark)
                s.quiet()
                mark = len(s.data)
                s.send(b"g")
                s.until(RECORD_PROMPT, mark)
            s.quiet(0.1)
            group.append(s)
        before = [s.cpu_ns() for s in group]
        time.sleep(seconds)
        after = [s.cpu_ns() for s in group]
        for s in group:
            s.send(b"\x1b\rn" if where == "line editor" else b"n")
            s.finish()
        out[where] = median([(a - b) / 1e6 for a, b in zip(after, before)])
    return out


def shown_characters(screen):
    return sum(len(line.rstrip()) for line in screen.display)


def terminal_bytes(dbfpeek, data, table, screens=10):
    """Bytes written to the terminal for each screen of `table` (its
    structure report's, then up to `screens` screens reached with Y: record
    screens and the pages of a record between its pauses), with the
    characters the screen then shows: a list of (what, bytes, characters)."""
    import pyte
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    s = Session([dbfpeek, table], data)
    out = []
    mark = 0
    listing = False
    names = {FIRST_SCREEN: "structure report", CONTINUE: "record", PAUSE: "page",
             END_OF_FILE: "last record"}
    while len(out) < screens + 1:
        found = s.until_any([FIRST_SCREEN, CONTINUE, PAUSE, END_OF_FILE], mark)
        s.quiet(0.1)
        chunk = bytes(s.data[mark:])
        stream.feed(chunk)
        listing = listing or found == FIRST_SCREEN
        what = names[found] if listing else "structure report page"
        out.append((what, len(chunk), shown_characters(screen)))
        if found == END_OF_FILE:
            break
        mark = len(s.data)
        s.send(b"y")
    s.send(b"n")
    s.finish()
    return out


def big_directory(dbfpeek, data, rounds):
    """First screen with 100,000 entries beside the table, against a near-empty
    directory, side by side in each round, and the directory listings each run
    makes."""
    big = os.path.join(data, "bigdir")
    small = os.path.join(data, "smalldir")
    entries = 100000
    os.makedirs(big, exist_ok=True)
    os.makedirs(small, exist_ok=True)
    stamp = os.path.join(big, "entry100000")
    if not os.path.exists(stamp):
        for i in range(1, entries + 1):
            os.close(os.open(os.path.join(big, f"entry{i:06d}"), os.O_CREAT | os.O_WRONLY, 0o644))
    with open(os.path.join(data, "T1K.DBF"), "rb") as f:
        table = f.read()
    for d in (big, small):
        for old in ("SALES.DBF", "sales.dbf"):
            if os.path.exists(os.path.join(d, old)):
                os.unlink(os.path.join(d, old))
    with open(os.path.join(small, "SALES.DBF"), "wb") as f:
        f.write(table)
    with open(os.path.join(big, "SALES.DBF"), "wb") as f:
        f.write(table)
    on_disk = "SALES.DBF"

    def name_in_big(name):
        nonlocal on_disk
        if name != on_disk:
            os.rename(os.path.join(big, on_disk), os.path.join(big, name))
            on_disk = name

    def first_screen(cwd):
        s = Session([dbfpeek, "sales"], cwd)
        t = s.until(FIRST_SCREEN) - s.start
        s.send(b"n")
        s.finish()
        return t

    def listings(cwd):
        trace = os.path.join(data, "strace.txt")
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat", "-o", trace, dbfpeek,
                        "sales"], cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       check=True)
        with open(trace) as f:
            return sum(1 for line in f if "O_DIRECTORY" in line)

    cases = [("near-empty", small, "SALES.DBF"), ("SALES.DBF", big, "SALES.DBF"),
             ("sales.dbf", big, "sales.dbf")]
    samples = {label: [] for label, _, _ in cases}
    for r in range(rounds):
        for label, cwd, name in rotated(cases, r):
            if cwd == big:
                name_in_big(name)
            samples[label].append(first_screen(cwd))
    out = {}
    for label, cwd, name in cases:
        if cwd == big:
            name_in_big(name)
        out[label] = (median(samples[label]), listings(cwd))
    os.unlink(os.path.join(big, on_disk))
    return out

