"""Whole runs measured side by side: the scripted runs of dbfpeek against its
floor and its peers on each shape, the instruction counts and heap
allocations per record screen, and the peak resident set of scripted runs."""
import json
import os
import statistics
import subprocess

from peers import peer_commands
from shapes import SHAPES, keys_for, report_prefix


def log(text):
    print(f"bench: {text}", flush=True)


def median(values):
    return statistics.median(values)


LOAD_SAMPLES = []


def sample_load():
    """The machine's 1-minute load average now (other work shares it)."""
    with open("/proc/loadavg") as f:
        LOAD_SAMPLES.append(float(f.read().split()[0]))


def rotated(items, round_index):
    """The items in the order of this round: each starts a round in turn, so
    that no command always runs first or last."""
    k = round_index % len(items)
    return items[k:] + items[:k]


def hyperfine_once(commands, cwd, scratch):
    """One run of each command, one after the other (hyperfine, --runs 1):
    label -> (wall, user, system) in seconds."""
    out = os.path.join(scratch, "round.json")
    argv = ["hyperfine", "--style", "none", "--runs", "1", "--export-json", out]
    for label, command in commands:
        argv += ["--command-name", label, command]
    subprocess.run(argv, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        results = json.load(f)["results"]
    return {r["command"]: (r["times"][0], r["user"], r["system"]) for r in results}


def interleaved(groups, rounds, cwd, scratch):
    """Rounds of one run of every command, side by side. A group is a pair of
    commands compared with each other, run back to back (which one first
    alternates from round to round), and the commands compared with the
    pair's second, run right after it; the groups take turns in coming first.
    label -> list of (wall, user, system), one a round."""
    labels = [label for pair, extras in groups for label, _ in pair + extras]
    samples = {label: [] for label in labels}
    for r in range(rounds):
        got = {}
        for pair, extras in rotated(groups, r):
            sample_load()
            got.update(hyperfine_once((pair if r % 2 == 0 else pair[::-1]) + extras, cwd, scratch))
        for label in labels:
            samples[label].append(got[label])
        log(f"  round {r + 1}/{rounds} done")
    sample_load()
    return samples


def wall(samples):
    return median([s[0] for s in samples])


def cpu(samples):
    return median([s[1] + s[2] for s in samples])


def round_ratio(a, b):
    """The median over the rounds of a's time over b's in the same round."""
    return median([x[0] / y[0] for x, y in zip(a, b)])




KEYS = [("keys from a file", "<"), ("keys from a pipe", "|")]
OUTPUTS = [("/dev/null", "> /dev/null"), ("a file", "> {out}"), ("a pipe", "| cat > /dev/null")]


def label(shape, program, keys, output):
    return f"{shape}: {program}, {keys}, to {output}"


def command(argv, keys_path, keys, output, out_file):
    run = " ".join(argv)
    run = f"{run} < {keys_path}" if keys == "<" else f"cat {keys_path} | {run}"
    return f"{run} {output.format(out=out_file)}"


def scripted_runs(dbfpeek, floor, data, here, rounds):
    """Every shape, keys from a file and from a pipe, output to /dev/null, a
    file and a pipe: dbfpeek and its floor back to back, the peers beside the
    pair of keys from a file to /dev/null. Returns the commands (shape ->
    list of (label, command)), the peers (shape -> list), the samples, and
    per shape whether every output of the floor was dbfpeek's, byte for
    byte, with the bytes written."""
    rel = lambda path: os.path.relpath(path, data)
    groups, commands, peers, outs = [], {}, {}, {}
    for shape, table, _ in SHAPES:
        prefix, report = report_prefix(dbfpeek, data, table)
        keys_path = rel(keys_for(data, table, report))
        ours = [rel(dbfpeek), table]
        base = [rel(floor), table, rel(prefix), str(report)]
        commands[shape], outs[shape] = [], []
        for keys_label, keys in KEYS:
            for out_label, output in OUTPUTS:
                pair = []
                for program, argv in (("floor", base), ("dbfpeek", ours)):
                    out_file = f"out-{shape}-{program}-{keys_label.split()[-1]}.txt"
                    if "{out}" in output:
                        outs[shape].append(out_file)
                    name = label(shape, program, keys_label, out_label)
                    pair.append((name, command(argv, keys_path, keys, output, out_file)))
                commands[shape] += pair
                extras = []
                if keys == "<" and out_label == "/dev/null":
                    extras = [(f"{shape}: {p}", c) for p, c in peer_commands(table, rel(here))]
                    peers[shape] = extras
                groups.append((pair, extras))
    samples = interleaved(groups, rounds, data, data)
    same = {}
    for shape, files in outs.items():
        first = os.path.join(data, files[0])
        same[shape] = (all(subprocess.run(["cmp", "-s", first, os.path.join(data, f)]).returncode
                           == 0 for f in files[1:]), os.path.getsize(first))
    return commands, peers, samples, same


def scripted_rss(dbfpeek, data, rss):
    """The peak resident set of scripted runs: all of T1K.DBF and T1M.DBF,
    ten records and G to the last of T100M.DBF."""
    scripts = {"T1K.DBF": b"Y" * 12, "T1M.DBF": b"Y" * 1000002,
               "T100M.DBF": b"Y" * 11 + b"G100000000\rY"}
    for table, keys in scripts.items():
        path = os.path.join(data, "keys-rss.txt")
        with open(path, "wb") as f:
            f.write(keys)
        # GNU time forks from its own small process, so the peak it reports
        # is the program's.
        with open(path, "rb") as stdin, open(os.devnull, "wb") as out:
            r = subprocess.run(["/usr/bin/time", "-f", "%M", dbfpeek, table], cwd=data,
                               stdin=stdin, stdout=out, stderr=subprocess.PIPE, text=True,
                               check=True)
        rss[table] = max(rss.get(table, 0), int(r.stderr.split()[-1]))


def instructions(argv, data, stdin_path, out_name="callgrind.out"):
    """The instructions a run executes in user space (callgrind), and the
    file of its profile."""
    out = os.path.join(data, out_name)
    with open(stdin_path, "rb") as stdin:
        r = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + argv,
                           cwd=data, stdin=stdin, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, check=True)
    refs = [line for line in r.stderr.splitlines() if "refs:" in line]
    return int(refs[-1].split()[-1].replace(",", "")), out


def heap_allocations(argv, data, stdin_path):
    """The heap allocations of a run (valgrind's memcheck summary)."""
    with open(stdin_path, "rb") as stdin:
        r = subprocess.run(["valgrind", "--tool=memcheck", "--leak-check=no"] + argv, cwd=data,
                           stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True, check=True)
    usage = [line for line in r.stderr.splitlines() if "total heap usage" in line][-1]
    return int(usage.split("usage:")[1].split("allocs")[0].strip().replace(",", ""))


# Record screens profiled per shape: enough that the start-up, subtracted,
# leaves the per-record figure exact to a unit.
PROFILED = {"narrow": 20001, "ordinary": 20001, "UTF-8": 20001, "wide": 2001}


def profile(dbfpeek, floor, data, root):
    """Per shape: the instructions per record screen of dbfpeek and of the
    floor over the same records with keys from a file (a run of one record
    subtracted, so that the start-up does not count), the functions dbfpeek
    spends them in, and its heap allocations per record screen. Instruction
    counts do not depend on the machine's load, unlike the times."""
    out = {}
    for shape, table, _ in SHAPES:
        records = PROFILED[shape]
        prefix, report = report_prefix(dbfpeek, data, table)
        many = keys_for(data, table, report, records)
        one = keys_for(data, table, report, 1)
        ours = [dbfpeek, table]
        base = [floor, table, prefix, str(report)]
        ours_many, profile_file = instructions(ours, data, many, f"callgrind-{shape}.out")
        annotated = subprocess.run(["callgrind_annotate", profile_file], capture_output=True,
                                   text=True).stdout
        ours_one, _ = instructions(ours, data, one)
        floor_many, _ = instructions(base, data, many)
        floor_one, _ = instructions(base, data, one)
        per = records - 1
        functions = []
        for line in annotated.splitlines():
            line = line.rstrip()
            if "(" in line and "%)" in line and "PROGRAM TOTALS" not in line:
                functions.append(line.replace(root + "/", ""))
        few = 1001
        allocations = (heap_allocations(ours, data, keys_for(data, table, report, few)) -
                       heap_allocations(ours, data, one)) / (few - 1)
        out[shape] = {"records": per, "ours": (ours_many - ours_one) / per,
                      "floor": (floor_many - floor_one) / per, "functions": functions[:16],
                      "allocations": allocations}
        log(f"  {shape}: {out[shape]['ours']:.0f} instructions per record screen "
            f"(floor {out[shape]['floor']:.0f}), {allocations:g} allocations")
    return out
