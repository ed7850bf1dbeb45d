"""What the benchmark measures on: the tables bench/make_tables.py writes, the
keys that browse them, and the texts the screens are waited for by."""
import os
import struct
import subprocess

# The tables of the scripted run, one a shape: label, table, what it holds.
SHAPES = [("narrow", "TNARROW.DBF", "300,000 records of 1 field of 1 byte"),
          ("ordinary", "TORD.DBF", "300,000 records of 78 bytes in 6 fields"),
          ("UTF-8", "TUTF8.DBF", "300,000 records of TORD.DBF's layout whose NAME and CITY are "
                                 "UTF-8 text of the same widths in bytes (Latin with accents, "
                                 "Cyrillic, Greek, CJK, Hangul, half-width katakana)"),
          ("wide", "TWIDE.DBF", "50,000 records of 2,021 bytes in 120 fields; each record's "
                                "screen pauses five times")]
# The tables of the screens on a pseudo-terminal, one a size.
SIZES = [("1 KB", "T1K.DBF", 10), ("1,000,000 records", "T1M.DBF", 1000000),
         ("2 GB sparse, 100,000,000 records", "T100M.DBF", 100000000)]
# The record screens on a pseudo-terminal of UTF-8 text against ASCII text of
# the same layout and widths: (label, table), the UTF-8 one first.
TEXT_TWINS = [("UTF-8", "TUTF8.DBF"), ("ASCII", "TORD.DBF")]
# The tables whose terminal bytes are counted: every shape, and values that
# are all zero bytes.
TERMINAL_TABLES = ["TNARROW.DBF", "T1M.DBF", "TWIDE.DBF", "TEMPTY.DBF"]

FIRST_SCREEN = b"List records (Y/N)?"
CONTINUE = b"Continue (Y(es)/N(o)/G(o) To Record Num)?"
PAUSE = b"Press any key to continue...."
END_OF_FILE = b"END OF FILE -- Press any key to exit"
RECORD_PROMPT = b"Record Number?"  # its trailing blank is a blank cell: not sent

# A page of the field list, or of a record, holds this many lines before its
# pause.
LINES_BEFORE_PAUSE = 21


def table_layout(path):
    """(record count, field count) from a table's header."""
    with open(path, "rb") as f:
        head = f.read(12)
    count, header_length, _ = struct.unpack("<IHH", head[4:12])
    return count, (header_length - 33) // 32


def record_pauses(field_count):
    """The pauses of one record's screen: after every 21 field lines."""
    return field_count // LINES_BEFORE_PAUSE


def report_prefix(dbfpeek, data, table):
    """The bytes dbfpeek writes before the first record of `table` (the
    structure report up to its list question), as a file in `data`, and the
    keys the report's own pauses take (its field list pauses every 21 lines;
    the first page holds fewer, under the report's heading)."""
    path = os.path.join(data, f"prefix-{table}.txt")
    for n in range(0, 64):
        out = subprocess.run([dbfpeek, table], cwd=data, input=b"x" * n,
                             capture_output=True).stdout
        if out.endswith(FIRST_SCREEN + b" "):
            with open(path, "wb") as f:
                f.write(out)
            return path, n
    raise RuntimeError(f"no list question in {table}'s report")


def keys_for(data, table, report, records=None):
    """A file of keys that browses `records` records of `table` (all of them,
    and the end-of-file pause, when None) with Y, taking the report's
    `report` pauses first and every pause of a record on the way."""
    count, fields = table_layout(os.path.join(data, table))
    shown = count if records is None else records
    keys = b"x" * report + b"Y" + b"Y" * (shown * (1 + record_pauses(fields)))
    if records is None:
        keys += b"Y"  # the end of the file
    path = os.path.join(data, f"keys-{table}-{shown}{'-end' if records is None else ''}.txt")
    if not os.path.exists(path) or os.path.getsize(path) != len(keys):
        with open(path, "wb") as f:
            f.write(keys)
    return path
