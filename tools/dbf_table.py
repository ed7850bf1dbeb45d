"""The bytes of a dBASE III table, laid out in one place for every script that
writes one: the example table (examples/make_sales.py), the fuzz seeds
(tests/fuzz/make_seeds.py) and the benchmark tables. The tests build theirs
in process with the same layout (tests/harness/dbf_fixture.h).

Fields are (name, type, width, decimals), names and types as str or bytes;
values are bytes, each cut or padded with blanks to its field's width.
"""
import struct

END_OF_FILE = b"\x1a"
HEADER_END = b"\r"


def _bytes(x):
    return x.encode() if isinstance(x, str) else x


def lengths(fields):
    """The header length and the record length of a table of these fields."""
    return 32 + 32 * len(fields) + 1, 1 + sum(f[2] for f in fields)


def header(fields, record_count, version=0x03, date=(95, 3, 5)):
    """The 32-byte header, one descriptor of 32 bytes per field and the
    header's end byte; date is (year - 1900, month, day)."""
    header_length, record_length = lengths(fields)
    out = struct.pack("<BBBBIHH20x", version, *date, record_count & 0xFFFFFFFF, header_length,
                      record_length)
    for name, kind, width, decimals in fields:
        out += struct.pack("<11sc4xBB14x", _bytes(name), _bytes(kind), width, decimals)
    return out + HEADER_END


def record(fields, values, deleted=False):
    """The deletion flag, then each value in its field's width."""
    body = b"".join(v.ljust(f[2])[: f[2]] for v, f in zip(values, fields))
    return (b"*" if deleted else b" ") + body


def table(fields, records, count=None, deleted=(), **header_options):
    """A whole table: the header for `count` records (the number given when
    None), the records (those whose index is in `deleted` marked deleted) and
    the end-of-file byte."""
    out = header(fields, len(records) if count is None else count, **header_options)
    for i, values in enumerate(records):
        out += record(fields, values, i in deleted)
    return out + END_OF_FILE
