"""The peers and tools the benchmark runs: each one missing from the machine
is installed from Debian first (apt-get; through sudo when not root)."""
import os
import shutil
import subprocess

PYTHON = "/usr/bin/python3"  # Debian's modules (dbfread, pyte) belong to it

# Program or module -> the Debian package that brings it.
PEER_COMMANDS = {"dbview": "dbview", "dbfdump": "shapelib", "hyperfine": "hyperfine",
                 "strace": "strace", "/usr/bin/time": "time", "valgrind": "valgrind"}
PEER_MODULES = {"dbfread": "python3-dbfread", "pyte": "python3-pyte"}


def module_present(name):
    return subprocess.run([PYTHON, "-c", f"import {name}"], capture_output=True).returncode == 0


def ensure_peers():
    missing = [pkg for cmd, pkg in PEER_COMMANDS.items() if shutil.which(cmd) is None]
    missing += [pkg for mod, pkg in PEER_MODULES.items() if not module_present(mod)]
    if not missing:
        return
    print("bench: installing missing peers: " + " ".join(missing), flush=True)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    install = sudo + ["apt-get", "-o", "DPkg::Lock::Timeout=600", "install", "-y", "-qq",
                      "--no-install-recommends"] + missing
    if subprocess.run(install, env=env, stdin=subprocess.DEVNULL).returncode != 0:
        subprocess.run(sudo + ["apt-get", "-o", "DPkg::Lock::Timeout=600", "update", "-qq"],
                       env=env, stdin=subprocess.DEVNULL, check=True)
        subprocess.run(install, env=env, stdin=subprocess.DEVNULL, check=True)


def peer_commands(table, here_from_data):
    """The peers of a scripted run on `table`, each printing every record to
    /dev/null: label -> shell command, run in the tables' directory."""
    return [
        ("dbview", f"dbview {table} > /dev/null"),
        ("dbfdump", f"dbfdump {table} > /dev/null"),
        ("python3-dbfread loop", f"{PYTHON} {here_from_data}/dbfread_loop.py {table} > /dev/null"),
    ]
