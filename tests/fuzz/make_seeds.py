#!/usr/bin/python3
"""Writes seed inputs for the fuzz targets into a directory, one subdirectory
per target: real tables (the example, tables written by python3-dbf and by
shapelib's dbfcreate/dbfadd, every field type, deleted records, short and
damaged files), the key sequences of docs/keys.md, the names, answers and
numbers of the rules' edge cases, and console operations. The kept corpus in
tests/fuzz/corpus/ is these seeds merged with what fuzzing found, minimized
with -merge=1 (docs/fuzzing.md).

    tests/fuzz/make_seeds.py OUTDIR
"""
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import dbf_table  # noqa: E402


def write(outdir, target, name, data):
    path = os.path.join(outdir, target)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


table = dbf_table.table


def dbf_tables(tmp):
    """Tables written by python3-dbf, every type it writes for dBASE III."""
    import datetime

    import dbf

    path = os.path.join(tmp, "people.dbf")
    t = dbf.Table(path, "NAME C(12); AGE N(3,0); PAID N(8,2); BORN D; OK L; NOTE M",
                  dbf_type="db3")
    t.open(mode=dbf.READ_WRITE)
    t.append(("Ada", 36, 12.5, datetime.date(1815, 12, 10), True, "first"))
    t.append(("Bob", 7, -3.25, datetime.date(2001, 1, 31), False, ""))
    t.append(("Cy", 0, 0, None, None, "x" * 40))
    dbf.delete(t[1])
    t.close()
    with open(path, "rb") as f:
        yield "python3-dbf-people", f.read()


def shapelib_tables(tmp):
    path = os.path.join(tmp, "shapes")
    subprocess.run(["dbfcreate", path, "-s", "NAME", "10", "-n", "AREA", "8", "2",
                    "-n", "ID", "5", "0"], check=True, stdout=subprocess.DEVNULL)
    for row in (["north", "12.25", "1"], ["south", "-7.5", "2"], ["", "0", "99999"]):
        subprocess.run(["dbfadd", path + ".dbf"] + row, check=True)
    with open(path + ".dbf", "rb") as f:
        yield "shapelib-shapes", f.read()


def tables():
    with open(os.path.join(ROOT, "examples", "SALES.DBF"), "rb") as f:
        sales = f.read()
    yield "sales", sales
    every = [("C", "C", 10, 0), ("N", "N", 8, 2), ("F", "F", 10, 3), ("D", "D", 8, 0),
             ("L", "L", 1, 0), ("M", "M", 10, 0), ("X", "?", 3, 0)]
    yield "every-type", table(every, [
        (b"text", b"  123.45", b"   -1.5e3", b"19991231", b"T", b"        12", b"abc"),
        (b"", b"", b"", b"", b"?", b"", b""),
        (b"\x1b[2J\x9b", b"********", b"1e400", b"2024023", b"n", b"1", b"\0\0\0"),
    ], deleted=(1,))
    yield "memo-dbase4", table([("NOTE", "M", 10, 0)], [(b"         1",)], version=0x8B)
    cp1252 = bytearray(table([("NAME", "C", 12, 0)], [("Caf\u00e9 \u20ac\u2020".encode("cp1252"),),
                                                       (bytes(range(0x80, 0x8C)),)]))
    cp1252[29] = 0x57  # the language driver of Windows-1252
    yield "windows-1252", bytes(cp1252)
    yield "no-records", table([("A", "C", 1, 0)], [])
    yield "more-promised", table([("A", "C", 4, 0)], [(b"abcd",)], count=1000)
    yield "negative-count", table([("A", "C", 4, 0)], [(b"abcd",)], count=0xFFFFFFFF)
    yield "wide-field", table([("W", "C", 255, 0), ("V", "C", 255, 0)], [(b"w" * 255, b"v" * 255)])
    yield "many-fields", table([("F%d" % i, "C", 1, 0) for i in range(40)],
                               [tuple(b"x" for _ in range(40))] * 2)
    yield "short-header", sales[:20]
    yield "header-only", sales[:32]
    yield "cut-in-fields", sales[:70]
    yield "cut-in-record", sales[: len(sales) // 2]
    yield "empty", b""
    odd = bytearray(table([("A", "C", 2, 0)], [(b"ab",)]))
    struct.pack_into("<H", odd, 8, 81)  # a header length between two field counts
    yield "odd-header-length", bytes(odd)


def viewer_seeds(outdir, images):
    # flags: 1 stream route, 2 redirected keys, 4 dumb terminal, 8 failure,
    # 16 name typed at the prompt, bits 5-7 the screen size.
    keys = [b"y" + b"y" * 6 + b"n", b"n", b"yg2\r" + b"y" * 3, b"yg-1\r\x1bg1E39\r3\ryn",
            b"yg abc\rg2.5\r", b"y\x1b[Bg\x1b[D9\r ", b"\x03", b"yyyyyyyyyyyyyyyyyyyyyyyyyy"]
    for name, image in images:
        for i, k in enumerate(keys[:3] if name != "sales" else keys):
            for flags in (0x00, 0x01, 0x02, 0x05, 0x40):
                data = bytes([flags]) + struct.pack("<H", len(k)) + k + image
                write(outdir, "viewer", "%s-%d-%02x" % (name, i, flags), data)
    sales = dict(images)["sales"]
    for call, errno_index in ((3, 0), (6, 1), (9, 0), (12, 8)):
        k = b"yyyy"
        data = bytes([0x08, call, errno_index]) + struct.pack("<H", len(k)) + k + sales
        write(outdir, "viewer", "sales-failure-%d-%d" % (call, errno_index), data)
    k = b"sales\ryyn"
    write(outdir, "viewer", "typed-name", bytes([0x10]) + struct.pack("<H", len(k)) + k + sales)
    # A terminal that sends UTF-8 (the key count's top bit): characters typed
    # at the name prompt and the record number prompt, on a table of code page
    # 437 and one of Windows-1252.
    cp1252 = dict(images)["windows-1252"]
    for name, image in (("sales", sales), ("windows-1252", cp1252)):
        typed = ((0x10, "t\u00e9\x08\ryg\u00e9\u20ac1\r2\r".encode()),
                 (0x00, "y\u2502\U0001f600g".encode() + b"\xc3\r2\r\xe2\x82"))
        for i, (flags, k) in enumerate(typed):
            data = bytes([flags]) + struct.pack("<H", 0x8000 | len(k)) + k + image
            write(outdir, "viewer", "utf8-%s-%d" % (name, i), data)


def key_sequences():
    csi, ss3 = b"\x1b[", b"\x1bO"
    seqs = []
    for letter in b"ABCDHFEGZ":
        seqs += [csi + bytes([letter]), ss3 + bytes([letter])]
        seqs += [csi + b"1;%d" % m + bytes([letter]) for m in range(2, 9)]
    for letter in b"PQRSjklmnopqrstuvwxyMX":
        seqs.append(ss3 + bytes([letter]))
    for letter in b"abcd":
        seqs += [csi + bytes([letter]), ss3 + bytes([letter])]
    for n in (1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25, 26, 28,
              29, 31, 32, 33, 34):
        seqs.append(csi + b"%d~" % n)
        seqs += [csi + b"%d;%d~" % (n, m) for m in (2, 3, 5, 9)]
        seqs += [csi + b"%d" % n + end for end in (b"$", b"^", b"@")]
    seqs += [csi + b"[" + bytes([c]) for c in b"ABCDE"]
    seqs += [b"\x1b" + bytes([c]) for c in b"qwertyuiopasdfghjklzxcvbnm1234567890-=!@#)_+[];'`\\,./\x7f"]
    seqs += [b"\x1b", b"\x1b\x1b[A", b"\x1b\x1bOP", b"\x1b[", b"\x1bO", b"\x00", b"\x7f", b"\x08"]
    seqs += [csi + b"99;5u", csi + b"27;5;99~", csi + b"13;5u", csi + b"127;5u", csi + b"50;5u"]
    seqs += [csi + b"?1;2c", csi + b"1;1R", csi + b"12;40R", csi + b"<0;1;1M", csi + b"2$~",
             csi + b"1;2;3;4~", csi + b"9" * 70 + b"~", b"\x1b\x9b", csi + b"1\x03A"]
    return seqs


def utf8_sequences():
    """Characters as a UTF-8 terminal sends them, and bytes that are not
    UTF-8: lone leads and continuations, overlong forms, surrogates, beyond
    U+10FFFF, a sequence cut by ESC or a control byte."""
    good = ["\u00e9", "\u00fc\u00df", "\u2502\u2588", "\u20ac", "\u4e2d", "\U0001f600",
            "caf\u00e9\r", "\u0416"]
    seqs = [g.encode() for g in good]
    seqs += [b"\xc3", b"\xe2\x82", b"\xf0\x9f\x98", b"\x80", b"\xbf\xbf", b"\xc0\xaf",
             b"\xe0\x80\xaf", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xf8\x88\x80\x80\x80",
             b"\xc3\x1b[A", b"\xe2\x82\x03", b"\xff\xfe", b"\x1b\xc3\xa9"]
    return seqs


def main():
    outdir = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        images = list(tables()) + list(dbf_tables(tmp)) + list(shapelib_tables(tmp))
    for name, image in images:
        write(outdir, "header", name, image)
    viewer_seeds(outdir, images)

    for i, s in enumerate(key_sequences()):
        write(outdir, "keys", "seq-%03d" % i, b"\x00" + s)
        write(outdir, "keys", "seq-%03d-split" % i, b"\x02\x01\x02" + s + b"y" + s)
    # A terminal that sends UTF-8: the first byte's top bit.
    for i, s in enumerate(utf8_sequences()):
        write(outdir, "keys", "utf8-%02d" % i, b"\x80" + s)
        write(outdir, "keys", "utf8-%02d-split" % i, b"\x83\x01\x02\x01" + s + b"\x1b[A" + s)

    names = ["sales", "SALES.DBF", "data\\sales.dbf", "\\DATA\\SALES.DBF", "c:sales", "C:\\T.DBF",
             "d:x.dbf", "COM1:", "com1:.DBF", "LPT3:x", ".DBF", "..\\T.DBF", "DATA\\..\\..\\X.DBF",
             "ABCDEFGHIJ", "ABCDEFGHIJ.DBF", "documents", "DOCUMENT.S", "notes.", "A.B.DBF", "*.DBF",
             "DATA?.DBF", "A+B.DBF", "A|B.DBF", "sub/x.dbf", "/home/user/t.dbf", "\\", "C:",
             "DATA\\", "...\\X", "..x\\y", "*\\T.DBF", "caf\xe9.dbf", "a" * 140, "x\x01y",
             "Sub\\longdirectory\\y.dbf", "Sub\\LONGDIRE.CTO\\y.dbf", "."]
    for i, n in enumerate(names):
        for choice in (0, 1, 3, 4):
            write(outdir, "names", "name-%02d-%d" % (i, choice),
                  bytes([choice, 0, 0]) + n.encode("latin-1"))
    write(outdir, "names", "failure", bytes([0x81, 2, 0]) + b"sales.dbf")

    answers = ["42", " 4 2 ", "-7", "+.5", "1e3", "1D3", "1 E 3", "1E", "", "16777217", "5%",
               "12 !", "&H1F", "&17", "&HFFFF", "&HFFFF&", "1E-50", "abc", "12abc", "1,2",
               "1.2.3", "&H1F !", "5.5%", "32768%", "1E39", "3.5E38", "3.4E38", "&H-1",
               "&HFFFFFFFF", "&o777777777777", "-0", "0.000000000000000000000000000000000000000001",
               "123456789012345678901234", '"a,b"', '  "quoted" x', '"open', 'cust"omer', "a,b",
               "   ", "&", "&H", "%", "-32768%", "2147483648&", "1d+3#"]
    for i, a in enumerate(answers):
        write(outdir, "answers", "answer-%02d" % i, a.encode())

    values = [0.0, 1.0, 25.0, 1000.0, 65535.0, 9999999.0, 10000000.0, 12345678.0, 16777216.0,
              1e8, -1.0, 2.5, -2.5, 0.5, -0.5, 0.05, 1234567.5, 123456.75, 0.1, 1 / 3, 2 / 3,
              1e-7, 1.5e-7, 0.0123456, 0.01234567, 3.4028234663852886e38, -0.0, 1e-45, 9.999999e37]
    ints = [0, 7, 123, -123, 32767, -32768]
    for i, v in enumerate(values):
        write(outdir, "number_text", "value-%02d" % i,
              struct.pack("<f", v) + struct.pack("<h", ints[i % len(ints)]))

    # console: size, start line, start column, then operations (see the target:
    # the operation is its byte modulo 15; 15 added gives the next print end,
    # 0x80 a block cursor).
    def piece(b):
        return bytes([len(b)]) + b
    high = bytes(range(0x80, 0x100))
    ops = [
        b"\x00" + piece(b"Record Number") + b"\x0f" + piece(b"x") + b"\x0b",
        b"\x00" + piece(b"y" * 100) + b"\x0b\x03\x28\x00\x0b",
        b"\x05" + piece(b"a\tb\rc\nd\x07e\x0bf\x1c\x1d\x1e\x1fg\x0ch") + b"\x0b",
        b"\x09\x04\x09\x0b\x06" * 3 + b"\x07\x05\x05\x0b\x8e\x01\x01\x0b\x08\x0b",
        b"\x06" * 30 + b"\x0b" + b"\x01\xff\x7f\x0b\x02\x00\x00\x80\x7f\x0b",
        b"\x0c\x18\x51\x00" + piece(b"z") + b"\x0d\x0b",
        # every code page's high half, each page selected after the bytes are
        # on the grid (a repaint) and before more are printed
        b"\x00" + piece(high[:64]) + b"\x00" + piece(high[64:]) + b"\x0b"
        + b"".join(b"\x0e" + bytes([page]) + b"\x0b\x05" + piece(high[page * 5:page * 5 + 5])
                   + b"\x0b" for page in range(24)),
    ]
    for i, o in enumerate(ops):
        for size in (0, 3, 5, 7):
            write(outdir, "console", "ops-%d-%d" % (i, size), bytes([size, 24, 1]) + o)

if __name__ == "__main__":
    main()
