"""The report of a run, docs/benchmarks.md: the budgets, then a table per
shape of the scripted runs, the screens, and the profile, every figure from
the same run (figures.json)."""
import os
import platform
import subprocess

from measure import cpu, median, round_ratio, wall
from shapes import SHAPES, SIZES, TEXT_TWINS


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kb = int(f.readline().split()[1])
    compiler = subprocess.run(["c++", "--version"], capture_output=True,
                              text=True).stdout.splitlines()[0]
    return (f"{model}, {os.cpu_count()} processors, {mem_kb // 1024} MB; Linux "
            f"{platform.release()}; {compiler}")


def code(command):
    """A command as code in a table cell: its pipes escaped."""
    return "`" + command.replace("|", "\\|") + "`"


def verdict(ok):
    return "met" if ok else "**missed**"


def listing_count(n):
    return f"{n} listing" + ("" if n == 1 else "s")


def floor_ratios(figures, shape):
    """label of dbfpeek's command -> its same-round ratio to its floor."""
    res = figures["samples"]
    return {label: round_ratio(res[label], res[label.replace("dbfpeek", "floor")])
            for label, _ in figures["commands"][shape] if ": dbfpeek" in label}


def budgets(figures):
    """(name, measured, met) for every budget of the run."""
    f = figures
    out = []
    for shape, _, _ in SHAPES:
        ratios = floor_ratios(f, shape)
        worst = max(ratios, key=ratios.get)
        out.append((f"{shape}: scripted run within 1.10 x its floor, every keys source and "
                    "output", f"{ratios[worst]:.2f} x at most ({worst.split(', ', 1)[1]})",
                    ratios[worst] <= 1.10))
    for shape, _, _ in SHAPES:
        allocations = f["profile"][shape]["allocations"]
        out.append((f"{shape}: 0 heap allocations per record screen", f"{allocations:g}",
                    allocations == 0))
    worst = max(b / c for table in f["terminal"].values() for _, b, c in table if c > 0)
    out.append(("terminal bytes at most 1.15 x the characters shown, every screen of every "
                "table", f"{worst:.2f} x at most", worst <= 1.15))
    utf8, ascii_ = (f["text_screens"][table]["instructions"] for _, table in TEXT_TWINS)
    out.append(("UTF-8 record screen on a terminal within 1.25 x of ASCII of the same widths",
                f"{utf8 / ascii_:.3f} x ({utf8:,.0f} against {ascii_:,.0f} instructions a screen)",
                utf8 / ascii_ <= 1.25))
    first = f["first"]
    grow = first["T100M.DBF"] / first["T1K.DBF"]
    out.append(("first screen within 10% from the smallest table to the largest",
                f"{(grow - 1) * 100:+.1f}%", abs(grow - 1) <= 0.10))
    for which, index in (("G to record 2", 0), ("G to the last record", 1)):
        small = f["jumps"]["T1K.DBF"][index]
        large = f["jumps"]["T100M.DBF"][index]
        out.append((f"{which} within 10% from the smallest table to the largest",
                    f"{(large / small - 1) * 100:+.1f}%", abs(large / small - 1) <= 0.10))
    near, _ = f["bigdir"]["near-empty"]
    exact_t, exact_n = f["bigdir"]["SALES.DBF"]
    blind_t, blind_n = f["bigdir"]["sales.dbf"]
    out.append(("100,000 entries, name exactly as qualified: first screen within 2 x a "
                "near-empty directory", f"{exact_t / near:.2f} x ({listing_count(exact_n)})",
                exact_t / near <= 2))
    out.append(("100,000 entries, name found case-blind: at most one listing",
                f"{listing_count(blind_n)} ({blind_t / near:.2f} x the near-empty time)",
                blind_n <= 1))
    peak = max(f["rss"].values()) / 1024
    out.append(("peak RSS under 4 MB at every size", f"{peak:.2f} MB at most", peak < 4))
    waiting = max(f["cpu"].values())
    out.append(("under 10 ms of processor time per 5 s of waiting", f"{waiting:.3f} ms at most",
                waiting < 10))
    return out


def missed_notes(f):
    """For each scripted-run budget this run missed: where the time goes,
    from the figures of the same run."""
    out = []
    for shape, _, _ in SHAPES:
        ratios = floor_ratios(f, shape)
        missed = {label: r for label, r in ratios.items() if r > 1.10}
        if not missed:
            continue
        pr = f["profile"][shape]
        res = f["samples"]
        parts = []
        for label, r in missed.items():
            floor = label.replace("dbfpeek", "floor")
            user = [median([x[1] for x in res[k]]) for k in (label, floor)]
            system = [median([x[2] for x in res[k]]) for k in (label, floor)]
            parts.append(f"{label.split(', ', 1)[1]} {r:.2f} x (user {user[0]:.3f} s against "
                         f"{user[1]:.3f} s, system {system[0]:.3f} s against {system[1]:.3f} s)")
        out.append(f"- {shape}: " + "; ".join(parts) + f". Both make the same system calls; "
                   f"dbfpeek executes {pr['ours']:.0f} instructions per record screen against "
                   f"the floor's {pr['floor']:.0f} (the profile below says where).")
    if out:
        out = ["Scripted-run budgets missed in this run:", ""] + out + [""]
    return out


def write_report(path, figures):
    f = figures
    lines = []
    add = lines.append
    add("# Benchmarks")
    add("")
    add("Written by `make bench` (bench/run.py); every figure below comes from the one run of "
        f"{f['date']}. Do not edit by hand: change bench/ and run it again.")
    add("")
    add(f"- Machine: {f['machine']}")
    add(f"- Binary: `{f['binary']}` (CMake build type {f['build_type']})")
    add("- Tables (generated by bench/make_tables.py into the build directory): "
        + "; ".join(f"{table}, {what} (the {shape} shape)" for shape, table, what in SHAPES)
        + "; T1K.DBF, 10 records of 78 bytes in 6 fields (1 KB); T1M.DBF, 1,000,000 records of "
        "the same layout (78 MB); T100M.DBF, a sparse file of 2.1 GB whose header claims "
        "100,000,000 records of 21 bytes in 6 fields of the same names and types; TEMPTY.DBF, "
        "10 records of T1K.DBF's layout whose values are all zero bytes.")
    add("- Times are medians over the rounds (hyperfine, one run of each command a round, for "
        "whole runs; a Python pseudo-terminal driver for screens), measured side by side: each "
        "round runs every command (or table size, or directory) once, in an order that changes "
        "from round to round; dbfpeek and its floor on the same keys and output run back to "
        "back, the peers right after the pair with keys from a file to /dev/null, and a ratio "
        "is the median over the rounds of the two times of the same round.")
    loads = f["load"]
    add(f"- Load: the machine was shared (other builds and test runs ran beside the benchmark); "
        f"its 1-minute load average over the timed whole runs was {min(loads):.1f} to "
        f"{max(loads):.1f} (median {median(loads):.1f}) on {os.cpu_count()} processors. The "
        "instruction counts of the profile do not depend on it.")
    add("")
    add("## Budgets")
    add("")
    add("| budget | measured | |")
    add("|---|---|---|")
    for name, measured, ok in f["budgets"]:
        add(f"| {name} | {measured} | {verdict(ok)} |")
    add("")
    lines.extend(missed_notes(f))
    add("## Scripted runs")
    add("")
    add("Each shape's table browsed whole with Y (one key for the list question, one per "
        "record and per pause of a record, one for the end-of-file pause), run in the tables' "
        "directory, with the keys from a file (`<`) and from a pipe (`cat keys |`), the output "
        "to /dev/null, a file and a pipe. The floor (bench/floor.cpp) makes the same reads "
        "(two positioned reads per record; the keys from a file in positioned blocks of 16 KB, "
        "from a pipe one byte per key) and writes the same bytes in the same 64 KB blocks, "
        "copying each field line from a line made once.")
    res = f["samples"]
    for shape, table, what in SHAPES:
        same, size = f["same"][shape]
        add("")
        add(f"### {shape}: {table}, {what}")
        add("")
        add(f"Output {size:,} bytes, {'byte for byte the same' if same else 'NOT the same'} "
            "from dbfpeek and the floor, with keys from a file and from a pipe (cmp).")
        add("")
        add("| command | median time | median processor time | rounds | ratio to its floor |")
        add("|---|---|---|---|---|")
        ratios = floor_ratios(f, shape)
        for label, command in f["commands"][shape]:
            r = res[label]
            ratio = f"{ratios[label]:.2f}" if label in ratios else ""
            add(f"| {code(command)} | {wall(r):.3f} s | {cpu(r):.3f} s | {len(r)} | {ratio} |")
        ours = res[f"{shape}: dbfpeek, keys from a file, to /dev/null"]
        add("")
        add("| peer | command | median time | rounds | peer time / dbfpeek time (keys from a "
            "file, to /dev/null) |")
        add("|---|---|---|---|---|")
        for label, command in f["peers"][shape]:
            r = res[label]
            add(f"| {label.split(': ', 1)[1]} | {code(command)} | {wall(r):.3f} s | {len(r)} | "
                f"{round_ratio(r, ours):.2f} |")
    add("")
    add("## Screens on a pseudo-terminal")
    add("")
    add("A pseudo-terminal of 25 lines by 80 columns, TERM=xterm-256color, LANG=C.UTF-8; the "
        "driver answers the cursor position query at once. First screen: from the start of the "
        "process until \"List records (Y/N)?\" has arrived. G: from the answer's Enter until "
        "the record's screen has arrived (its continue question, or the end-of-file text); in "
        "brackets the processor time the program spent on it (/proc/PID/schedstat). G to "
        "record 2 is taken five times a session, G to the last record once, at its end.")
    add("")
    add("| table | first screen | G to record 2 | G to the last record | last / 2 | peak RSS |")
    add("|---|---|---|---|---|---|")
    for label, table, count in SIZES:
        second, last = f["jumps"][table]
        cpu_second, cpu_last = f["jump_cpu"][table]
        add(f"| {label} | {f['first'][table] * 1000:.2f} ms | {second * 1000:.2f} ms "
            f"({cpu_second * 1e6:.0f} µs processor) | {last * 1000:.2f} ms "
            f"({cpu_last * 1e6:.0f} µs processor; G{count}) | {last / second:.2f} | "
            f"{f['rss'][table] / 1024:.2f} MB |")
    add("")
    add("Peak RSS is the largest of the pseudo-terminal sessions above and a scripted run "
        "(all records of T1K.DBF and T1M.DBF; ten records and G to the last for T100M.DBF).")
    add("")
    add("## UTF-8 text")
    add("")
    (utf8_label, utf8_table), (ascii_label, ascii_table) = TEXT_TWINS
    screens = f["text_screens"]
    n, start = screens[utf8_table]["screens"], screens[utf8_table]["start"]
    timed = screens[utf8_table]["timed_screens"]
    add(f"{utf8_table} against {ascii_table}: the same layout and widths, NAME and CITY "
        "UTF-8 text in the one (mixing Latin with accents, Cyrillic, Greek, CJK, Hangul and "
        "half-width katakana, each value cut to its width in bytes at a character's boundary) "
        "and ASCII in the other. On the screen route each value of UTF-8 text is decoded and "
        "its characters laid out in the cells its bytes take (a CJK character over two); on the "
        "stream route both tables' bytes are written as stored.")
    add("")
    add(f"On the pseudo-terminal above (25 by 80, TERM=xterm-256color, LANG=C.UTF-8, the cursor "
        "position query answered at once) each table is browsed with Y from the first screen, "
        "each key sent once the screen before has shown its \"Continue\" question. "
        f"Instructions: callgrind around dbfpeek, a session of {n + start} record screens less "
        f"one of {start}, over {n}. Processor time: /proc/PID/schedstat from the first screen "
        f"to the {timed:,}th record screen, over {timed:,}, median over the sessions (the "
        "tables side by side in each round).")
    add("")
    add("| text | table | instructions per record screen | processor time per record screen "
        "| sessions |")
    add("|---|---|---|---|---|")
    for label, table in TEXT_TWINS:
        add(f"| {label} | {table} | {screens[table]['instructions']:,.0f} | "
            f"{screens[table]['cpu'] * 1e6:.1f} µs | {screens[table]['sessions']} |")
    ratio_i = screens[utf8_table]["instructions"] / screens[ascii_table]["instructions"]
    ratio_c = screens[utf8_table]["cpu"] / screens[ascii_table]["cpu"]
    add(f"| {utf8_label} / {ascii_label} | | {ratio_i:.3f} | {ratio_c:.2f} | |")
    shape_of = {table: shape for shape, table, _ in SHAPES}
    utf8_shape, ascii_shape = shape_of[utf8_table], shape_of[ascii_table]
    pr = f["profile"]
    run = ", keys from a file, to /dev/null"
    whole = round_ratio(f["samples"][utf8_shape + ": dbfpeek" + run],
                        f["samples"][ascii_shape + ": dbfpeek" + run])
    add("")
    add(f"On the stream route (the scripted runs and their profile, the {utf8_shape} shape "
        f"against the {ascii_shape} one): {pr[utf8_shape]['ours']:.0f} against "
        f"{pr[ascii_shape]['ours']:.0f} instructions per record screen "
        f"({pr[utf8_shape]['ours'] / pr[ascii_shape]['ours']:.2f} x); the whole run with keys "
        f"from a file to /dev/null {whole:.2f} x (median over the rounds of the same round's "
        "times).")
    for label, table in TEXT_TWINS:
        add("")
        add(f"Where dbfpeek's instructions go in the session of {n + start} record screens of "
            f"{table} on the pseudo-terminal, its start-up included (self cost, "
            "callgrind_annotate):")
        add("")
        add("```")
        lines.extend(screens[table]["functions"])
        add("```")
    add("")
    add("## Opening in a big directory")
    add("")
    add("The table (T1K.DBF's bytes) alone in a directory, and beside 100,000 other entries; "
        "started as `dbfpeek sales`, so the qualified name is C:\\...\\SALES.DBF. Listings: the "
        "directories opened for listing (strace -e trace=openat, O_DIRECTORY).")
    add("")
    add("| directory | name on disk | first screen | listings |")
    add("|---|---|---|---|")
    t, n = f["bigdir"]["near-empty"]
    add(f"| near-empty | SALES.DBF | {t * 1000:.2f} ms | {n} |")
    for name in ("SALES.DBF", "sales.dbf"):
        t, n = f["bigdir"][name]
        add(f"| 100,000 entries | {name} | {t * 1000:.2f} ms | {n} |")
    add("")
    add("## Waiting")
    add("")
    add("Processor time (from /proc/PID/schedstat) of three sessions left waiting 5 s, median: at "
        "the first screen's key wait, and in the line editor after G.")
    add("")
    add("| wait | processor time per 5 s |")
    add("|---|---|")
    for where, ms in f["cpu"].items():
        add(f"| {where} | {ms:.3f} ms |")
    add("")
    add("## Terminal bytes")
    add("")
    add("Bytes written to the pseudo-terminal for each screen, against the characters the screen "
        "then shows (per line, the cells up to its last non-blank one; pyte's screen model): "
        "the structure report (each of its pages), then up to ten screens reached with Y (a "
        "record's screen, or a page of a record between its pauses).")
    for table, screens in f["terminal"].items():
        add("")
        add(f"{table}:")
        add("")
        add("| screen | bytes | characters shown | ratio |")
        add("|---|---|---|---|")
        for i, (what, b, c) in enumerate(screens, 1):
            add(f"| {i}: {what} | {b} | {c} | {b / c if c else 0:.2f} |")
    add("")
    add("## Profile of the scripted runs")
    add("")
    add("callgrind with keys from a file, output to /dev/null, dbfpeek and the floor over the "
        "same records (a run of one record subtracted, so the start-up does not count); heap "
        "allocations from valgrind's memcheck, 1,001 records against one.")
    add("")
    add("| shape | records profiled | floor | dbfpeek | dbfpeek / floor | heap allocations per "
        "record screen |")
    add("|---|---|---|---|---|---|")
    for shape, _, _ in SHAPES:
        pr = f["profile"][shape]
        add(f"| {shape} | {pr['records']:,} | {pr['floor']:.0f} | {pr['ours']:.0f} | "
            f"{pr['ours'] / pr['floor']:.2f} | {pr['allocations']:g} |")
    for shape, _, _ in SHAPES:
        add("")
        add(f"Where dbfpeek's instructions go on the {shape} shape (self cost, "
            "callgrind_annotate):")
        add("")
        add("```")
        lines.extend(f["profile"][shape]["functions"])
        add("```")
    notes = os.path.join(os.path.dirname(os.path.abspath(__file__)), "notes.md")
    if os.path.exists(notes):
        add("")
        with open(notes) as n:
            lines.extend(n.read().rstrip().splitlines())
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
