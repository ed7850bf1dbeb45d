#!/usr/bin/python3
"""The python3-dbfread peer of the scripted run: every record of a table, one
line of its values each, to standard output.

    dbfread_loop.py TABLE
"""
import sys

from dbfread import DBF


def main():
    write = sys.stdout.write
    for record in DBF(sys.argv[1]):
        write(" ".join(str(value) for value in record.values()))
        write("\n")


if __name__ == "__main__":
    main()
