#!/usr/bin/python3
"""The benchmark behind `make bench`: measures dbfpeek against its floor and
its peers, side by side in one run, and writes docs/benchmarks.md.

    bench/run.py BUILD_DIR [BUILD_TYPE]

BUILD_DIR holds the release build (BUILD_DIR/dbfpeek, BUILD_DIR/bench/floor);
the tables and every scratch file go to BUILD_DIR/bench-data, never into the
tree. The jobs live beside it: peers.py installs the peers, shapes.py names
the tables and their keys, measure.py times whole runs and profiles them,
pty_driver.py drives screens on a pseudo-terminal, report.py writes the
report. BENCH_QUICK=1 takes fewer rounds; BENCH_REPORT_ONLY=1 writes the
report again from the figures of the last run.
"""
import json
import os
import subprocess
import sys
import time

import measure
import pty_driver
import report
from peers import PYTHON, ensure_peers
from shapes import TERMINAL_TABLES

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def log(text):
    print(f"bench: {text}", flush=True)


def main():
    build = os.path.abspath(sys.argv[1])
    build_type = sys.argv[2] if len(sys.argv) > 2 else "Release"
    dbfpeek = os.path.join(build, "dbfpeek")
    floor = os.path.join(build, "bench", "floor")
    data = os.path.join(build, "bench-data")
    quick = os.environ.get("BENCH_QUICK") == "1"
    target = os.path.join(ROOT, "docs", "benchmarks.md")
    if os.environ.get("BENCH_REPORT_ONLY") == "1":
        with open(os.path.join(data, "figures.json")) as f:
            report.write_report(target, json.load(f))
        return
    ensure_peers()
    log("tables")
    subprocess.run([PYTHON, os.path.join(HERE, "make_tables.py"), data], check=True)
    figures = {"date": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
               "machine": report.machine(), "binary": os.path.relpath(dbfpeek, ROOT),
               "build_type": build_type}
    log("profile")
    figures["profile"] = measure.profile(dbfpeek, floor, data, ROOT)
    log("scripted runs")
    (figures["commands"], figures["peers"], figures["samples"],
     figures["same"]) = measure.scripted_runs(dbfpeek, floor, data, HERE, 3 if quick else 11)
    figures["load"] = list(measure.LOAD_SAMPLES)
    log("first screens")
    figures["first"], rss = pty_driver.first_screens(dbfpeek, data, 5 if quick else 21)
    log("jumps")
    figures["jumps"], figures["jump_cpu"] = pty_driver.jumps(dbfpeek, data, 3 if quick else 31,
                                                             rss)
    log("UTF-8 record screens")
    figures["text_screens"] = pty_driver.text_screens(dbfpeek, data, ROOT,
                                                      3 if quick else 11)
    measure.scripted_rss(dbfpeek, data, rss)
    figures["rss"] = rss
    log("big directory")
    figures["bigdir"] = pty_driver.big_directory(dbfpeek, data, 5 if quick else 15)
    log("waiting")
    figures["cpu"] = pty_driver.waiting_cpu(dbfpeek, data)
    log("terminal bytes")
    figures["terminal"] = {table: pty_driver.terminal_bytes(dbfpeek, data, table)
                           for table in TERMINAL_TABLES}
    figures["budgets"] = report.budgets(figures)
    with open(os.path.join(data, "figures.json"), "w") as out:
        json.dump(figures, out)
    report.write_report(target, figures)
    for name, measured, ok in figures["budgets"]:
        log(f"{report.verdict(ok).strip('*'):6} {name}: {measured}")
    log(f"wrote {os.path.relpath(target, ROOT)}")


if __name__ == "__main__":
    main()
