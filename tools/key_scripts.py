"""The key scripts that tools/capture-runs and tools/replay-compare run, and
the directory they run in: the example table and a generated table of 30
fields, written the same way for every run."""
import os
import shutil
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SCRIPTS = {
    "list_all": (["SALES"], b"y" * 40),
    "no_list": (["SALES"], b"n"),
    "goto": (["sales"], b"yg3\ryg2.5\ryg-4\ryg99\rygabc\r2\rn"),
    "prompt": ([], b"sa\x1b[D\x1b[Dx\x7f\x1b[F\x1b[Hs\x1b[3~\x1b[Fles\ryyn"),
    "badname": ([], b"nosuch\r"),
    "wide": (["WIDE.DBF"], b"y" * 30),
    "break": (["SALES"], b"yg12\x03x"),
    "editor": (["sales"], b"yg1\x1b[2~9\x1b[1;5D\x1b[1;5C\t3\x1b\r2\rq"),
}


def write_wide(out):
    """A table of 30 fields of every type, five records, one of them marked
    deleted, with bytes above 127 in one value."""
    fields = []
    for i in range(30):
        t = "CNDLF"[i % 5]
        w = {"C": 12, "N": 8, "D": 8, "L": 1, "F": 10}[t]
        d = 2 if t in "NF" else 0
        fields.append((f"FLD{i:02d}", t, w, d))
    reclen = 1 + sum(f[2] for f in fields)
    recs = []
    for r in range(5):
        b = b" " if r != 2 else b"*"
        for i, (n, t, w, d) in enumerate(fields):
            if t == "C":
                v = (f"r{r}f{i}" + ("\x82\xb3\xdb" if i == 5 else "")).encode("latin-1")
            elif t == "N":
                v = f"{r*12.5 - 10:.2f}".encode()
            elif t == "D":
                v = b"19991231" if r % 2 else b"20240229"
            elif t == "L":
                v = b"TFY?N"[r:r+1]
            else:
                v = f"{r*1e3/7:.2f}".encode()
            v = v[:w]
            v = v.rjust(w) if t in "NF" else v.ljust(w)
            b += v
        recs.append(b)
    hdrlen = 32 + 32 * len(fields) + 1
    h = struct.pack("<BBBBIHH", 3, 124, 5, 17, len(recs), hdrlen, reclen) + b"\0" * 20
    for n, t, w, d in fields:
        h += n.encode().ljust(11, b"\0") + t.encode() + b"\0" * 4 + bytes([w, d]) + b"\0" * 14
    h += b"\r"
    open(out, "wb").write(h + b"".join(recs) + b"\x1a")


def make_work_dir(path):
    """The directory the scripts run in: SALES.DBF and WIDE.DBF."""
    os.makedirs(path, exist_ok=True)
    shutil.copy(os.path.join(ROOT, "examples", "SALES.DBF"), path)
    write_wide(os.path.join(path, "WIDE.DBF"))
    return path
