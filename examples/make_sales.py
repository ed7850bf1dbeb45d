#!/usr/bin/env python3
"""Writes examples/SALES.DBF, the example table: a dBASE III table of 25 sales
records with the fields NAME (C 30), AMOUNT (N 6.2) and PAID (L 1)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import dbf_table  # noqa: E402

RECORDS = [
    ("John Smith", 12.50, "T"), ("Mary Johnson", 230.00, "T"), ("Robert Brown", 7.25, "F"),
    ("Patricia Davis", 99.99, "T"), ("Michael Miller", 150.00, "F"), ("Linda Wilson", 45.10, "T"),
    ("William Moore", 3.75, "T"), ("Elizabeth Taylor", 812.40, "F"), ("David Anderson", 60.00, "T"),
    ("Barbara Thomas", 18.95, "T"), ("Richard Jackson", 275.30, "F"), ("Susan White", 5.00, "T"),
    ("Joseph Harris", 120.75, "T"), ("Jessica Martin", 64.20, "F"), ("Thomas Thompson", 9.99, "T"),
    ("Sarah Garcia", 333.33, "T"), ("Charles Martinez", 41.00, "F"), ("Karen Robinson", 77.70, "T"),
    ("Daniel Clark", 1.50, "T"), ("Nancy Rodriguez", 560.00, "F"), ("Matthew Lewis", 22.45, "T"),
    ("Lisa Lee", 95.00, "T"), ("Anthony Walker", 13.80, "F"), ("Betty Hall", 404.04, "T"),
    ("Mark Allen", 88.88, "T"),
]
FIELDS = [(b"NAME", b"C", 30, 0), (b"AMOUNT", b"N", 6, 2), (b"PAID", b"L", 1, 0)]


def build():
    assert dbf_table.lengths(FIELDS) == (129, 38)
    return dbf_table.table(FIELDS, [(name.encode(), f"{amount:6.2f}".encode(), paid.encode())
                                    for name, amount, paid in RECORDS])


if __name__ == "__main__":
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "SALES.DBF")
    with open(path, "wb") as f:
        f.write(build())
