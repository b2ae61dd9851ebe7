"""What every stand-in of Oracle's programs shares: the record of one run.

A stand-in calls record() first. When the environment variable ZQ_ORATOOL_RECORD names a file,
one JSON object per run is appended to it (a line each): the program's name, the argument vector,
the environment, the standard input (when ZQ_ORATOOL_STDIN is "1"; read to its end), and each
PARFILE= argument's file (and SQL*Plus's "@" start file) with its permission bits and its bytes
(latin-1, so that every byte comes back), as the file stood when the program started.
"""
import json
import os
import stat
import sys


def parfiles(argv):
    found = []
    for arg in argv[1:]:
        if arg.upper().startswith("PARFILE=") or arg.startswith("@"):
            path = (arg[1:] if arg.startswith("@") else arg[len("PARFILE="):]).strip('"')
            entry = {"path": path}
            try:
                entry["mode"] = oct(stat.S_IMODE(os.stat(path).st_mode))
                with open(path, "rb") as f:
                    entry["bytes"] = f.read().decode("latin-1")
            except OSError as e:
                entry["error"] = str(e)
            found.append(entry)
    return found


def record():
    """Records this run; returns the record (also without a record file)."""
    entry = {
        "program": os.path.basename(sys.argv[0]),
        "argv": sys.argv,
        "env": dict(os.environ),
        "parfiles": parfiles(sys.argv),
    }
    if os.environ.get("ZQ_ORATOOL_STDIN") == "1":
        entry["stdin"] = sys.stdin.buffer.read().decode("latin-1")
    return append(entry)


def append(entry):
    """Appends a record to the record file, if there is one; returns it."""
    target = os.environ.get("ZQ_ORATOOL_RECORD")
    if target:
        with open(target, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")
    return entry


def lines(p, encoding="gbk"):
    """The lines of a parameter file, cut at LF with or without CR before it, as the tools read them."""
    text = p.get("bytes", "").encode("latin-1").decode(encoding, "replace")
    return [line[:-1] if line.endswith("\r") else line for line in text.split("\n")]


def record_script(path):
    """Records a script that a running SQL*Plus calls with "@" (its permission bits and bytes as it
    stood), as a run of the program "@"."""
    return append({"program": "@", "argv": ["@", path], "env": {}, "parfiles": parfiles(["@", "@" + path])})


def parameters(entry, encoding="gbk"):
    """The KEY=value lines of the run's parameter files, in order, keys upper-cased; the items of a
    KEY=( ... ) list are not lines of their own."""
    values = []
    for p in entry["parfiles"]:
        in_list = False
        for line in lines(p, encoding):
            if in_list:
                in_list = line.strip() != ")"
            elif "=" in line:
                key, value = line.split("=", 1)
                values.append((key.strip().upper(), value))
                in_list = value.strip() == "("
    return values
