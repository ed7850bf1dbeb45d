#!/usr/bin/python3
"""The python3-dbfread peer of the scripted run: every record of a table, one
line of its values each, to standard output.

    dbfread_loop.py TABLE

The text is read as UTF-8: the benchmark's tables hold ASCII or UTF-8 text,
and their headers name no character set (dbfread would take ASCII).
"""
import sys

from dbfread import DBF


def main():
    write = sys.stdout.write
    for record in DBF(sys.argv[1], encoding="utf-8"):
        write(" ".join(str(value) for value in record.values()))
        write("\n")


if __name__ == "__main__":
    main()
