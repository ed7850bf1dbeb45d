#!/usr/bin/env python3
"""Writes the benchmark's tables into a directory (not into the tree):

    T1K.DBF    10 records of 78 bytes in 6 fields, about 1 KB
    T1M.DBF    1,000,000 records of the same layout, 78 MB
    TNARROW.DBF  300,000 records of one field of one byte: the narrow shape
    TORD.DBF   300,000 records of T1M.DBF's layout (23 MB): the ordinary shape
    TWIDE.DBF  50,000 records of 2,021 bytes in 120 fields, whose screens
               pause five times each: the wide shape
    TUTF8.DBF  300,000 records of TORD.DBF's layout whose NAME and CITY are
               UTF-8 text of the same byte widths: Latin with accents,
               Cyrillic, Greek, CJK, Hangul and half-width katakana
    TEMPTY.DBF 10 records of the ordinary layout whose values are all zero
               bytes, as in a table whose records were made and never filled
    T100M.DBF  a sparse file of 2.1 GB whose header claims 100,000,000
               records of 21 bytes in 6 fields of the same names and types;
               only the first and the last ten records hold data, the rest
               is a hole and costs no disk

    bench/make_tables.py DIR

A table that is already there with the right size is kept.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import dbf_table  # noqa: E402

# Name, type, width, decimals. Both layouts show six field lines per record.
WIDE = [("NAME", "C", 30, 0), ("CITY", "C", 20, 0), ("AMOUNT", "N", 10, 2),
        ("ORDERED", "D", 8, 0), ("PAID", "L", 1, 0), ("QTY", "N", 8, 0)]
SHORT = [("NAME", "C", 5, 0), ("CITY", "C", 2, 0), ("AMOUNT", "N", 3, 0),
          ("ORDERED", "D", 8, 0), ("PAID", "L", 1, 0), ("QTY", "N", 1, 0)]
CITIES = ["Springfield", "Riverside", "Franklin", "Greenville", "Bristol",
          "Clinton", "Fairview", "Salem", "Madison", "Georgetown"]


# The date the tables' headers carry (last updated 2026-12-23).
DATE = (126, 12, 23)


def header(fields, records):
    """The table's header through the project's one table writer, with its
    header length and record length."""
    return (dbf_table.header(fields, records, date=DATE),) + dbf_table.lengths(fields)


def wide_record(n):
    flag = b"*" if n % 97 == 0 else b" "
    name = f"Customer {n:07d}".ljust(30)
    city = CITIES[n % len(CITIES)].ljust(20)
    amount = f"{(n * 37 % 100000) / 100:10.2f}"
    date = f"{1990 + n % 30:04d}{1 + n % 12:02d}{1 + n % 28:02d}"
    paid = "TF"[n % 2]
    qty = f"{n % 1000:8d}"
    return flag + (name + city + amount + date + paid + qty).encode()


# UTF-8 values of the UTF-8 shape: characters of one to three bytes, of one
# cell (Latin, Cyrillic, Greek, half-width katakana) and of two (CJK, Hangul).
UTF8_NAMES = ["Zürich Москва 北京", "Αθήνα ｶﾀｶﾅ Łódź", "São Paulo 東京 Київ",
              "Ελλάδα Köln ﾃｽﾄ", "Straße 上海 Οδός", "Ærøskøbing Санкт", "서울 Genève Ξάνθη",
              "ﾄｳｷｮｳ Praha Минск"]
UTF8_CITIES = ["Αθήνα 서울", "Санкт-Петербург", "Kraków ｵｵｻｶ", "大阪 Πάτρα", "Genève Минск",
               "Reykjavík 香港", "Θεσσαλονίκη", "Düsseldorf 広州"]


def utf8_cut(text, width):
    """`text` cut to at most `width` bytes of UTF-8, at a character's
    boundary."""
    while len(text.encode()) > width:
        text = text[:-1]
    return text


def utf8_record(n):
    """A record of the ordinary layout, its NAME and CITY UTF-8 text of the
    same widths in bytes (the record number ends the name), the other fields
    as in wide_record."""
    flag = b"*" if n % 97 == 0 else b" "
    name = f"{utf8_cut(UTF8_NAMES[n % len(UTF8_NAMES)], 22).rstrip()} {n:07d}".encode().ljust(30)
    city = utf8_cut(UTF8_CITIES[n % len(UTF8_CITIES)], 20).encode().ljust(20)
    return flag + name + city + wide_record(n)[51:]


def short_record(n):
    flag = b"*" if n % 97 == 0 else b" "
    body = f"C{n % 10000:04d}{n % 100:02d}{n % 1000:3d}{1990 + n % 30:04d}0101{'TF'[n % 2]}{n % 10}"
    return flag + body.encode()


# The wide layout: six kinds of field twenty times over, 2,020 bytes of values.
WIDE_KINDS = [("NAME", "C", 40, 0), ("CITY", "C", 30, 0), ("AMOUNT", "N", 12, 2),
              ("ORDERED", "D", 8, 0), ("PAID", "L", 1, 0), ("QTY", "N", 10, 0)]
MANY = [(f"{name[:7]}{i:02d}", kind, width, decimals)
        for i in range(1, 21) for name, kind, width, decimals in WIDE_KINDS]
ONE = [("CODE", "C", 1, 0)]


def many_record(n):
    flag = b"*" if n % 97 == 0 else b" "
    parts = []
    for i in range(20):
        m = n * 20 + i
        parts += [f"Customer {m:09d} of the wide table".ljust(40),
                  CITIES[m % len(CITIES)].ljust(30), f"{(m * 37 % 1000000) / 100:12.2f}",
                  f"{1990 + m % 30:04d}{1 + m % 12:02d}{1 + m % 28:02d}", "TF"[m % 2],
                  f"{m % 100000:10d}"]
    return flag + "".join(parts).encode()


def one_record(n):
    flag = b"*" if n % 97 == 0 else b" "
    return flag + bytes([ord("A") + n % 26])


def empty_record(n):
    return b" " + bytes(sum(f[2] for f in WIDE))


def write_if_needed(path, size, write):
    if os.path.exists(path) and os.path.getsize(path) == size:
        return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        write(f)
    os.replace(tmp, path)


def dense(path, records, fields=WIDE, record=wide_record):
    head, header_length, record_length = header(fields, records)

    def write(f):
        f.write(head)
        chunk = 20000
        for start in range(1, records + 1, chunk):
            stop = min(start + chunk, records + 1)
            f.write(b"".join(record(n) for n in range(start, stop)))
        f.write(dbf_table.END_OF_FILE)

    write_if_needed(path, header_length + records * record_length + 1, write)


def sparse(path, records):
    head, header_length, record_length = header(SHORT, records)
    size = header_length + records * record_length + 1

    def write(f):
        f.write(head)
        f.write(b"".join(short_record(n) for n in range(1, 11)))
        f.seek(header_length + (records - 10) * record_length)
        f.write(b"".join(short_record(n) for n in range(records - 9, records + 1)))
        f.write(dbf_table.END_OF_FILE)

    write_if_needed(path, size, write)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    dense(os.path.join(out, "T1K.DBF"), 10)
    dense(os.path.join(out, "T1M.DBF"), 1000000)
    sparse(os.path.join(out, "T100M.DBF"), 100000000)
    dense(os.path.join(out, "TNARROW.DBF"), 300000, ONE, one_record)
    dense(os.path.join(out, "TORD.DBF"), 300000)
    dense(os.path.join(out, "TUTF8.DBF"), 300000, WIDE, utf8_record)
    dense(os.path.join(out, "TWIDE.DBF"), 50000, MANY, many_record)
    dense(os.path.join(out, "TEMPTY.DBF"), 10, WIDE, empty_record)


if __name__ == "__main__":
    main()
