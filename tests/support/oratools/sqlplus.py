#!/usr/bin/env python3
"""Stand-in of Oracle's SQL*Plus. It records the run (record.py; the standard input is always
read, and an "@" start file of the command line is recorded with its mode and bytes) and runs
what it is given: the lines of its standard input, or those of the start file of its command line.

Commands: WHENEVER SQLERROR EXIT FAILURE (an error then ends the run with status 1); CONNECT
(ZQ_SQLPLUS_LOGON_FAIL=1 refuses it with ORA-01017); HOST (run by the shell, as SQL*Plus does);
@script, whose answers are the lines that follow; EXIT (status ZQ_ORATOOL_EXIT, default 0).
Any other script called with "@" is recorded (record.record_script) and its lines run in turn.
Scripts by their file name:
- spreport.sql and statsrep.sql: begin id, end id, report file; writes the report (a short one with
  section titles and a form feed, or ZQ_SQLPLUS_REPORT_MB megabytes of report lines) unless
  ZQ_SQLPLUS_NO_REPORT=1; equal ids or ids out of order give an error.
- sppurge.sql: low and high id; an id of ZQ_SQLPLUS_PURGE_FAIL ("3,7") gives ORA-20200.
- sptrunc.sql: one line (Enter); ZQ_SQLPLUS_TRUNC_FAIL=1 gives ORA-00942.
ZQ_ORATOOL_SLEEP_MS waits before the commands run.
"""
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import record  # noqa: E402

REPORT = (
    "STATSPACK report for\n\n"
    "DataBase    DB Id    Instance     Inst Num Startup Time    Release     RAC\n"
    "~~~~~~~~ ----------- ------------ -------- --------------- ----------- ---\n"
    "\f\n"
    "Load Profile                            Per Second       Per Transaction\n"
    "~~~~~~~~~~~~                       ---------------       ---------------\n"
    "                  Redo size:                 1,234.5                 67.8\n\n"
    "Top 5 Timed Events                                                    Avg %Total\n"
    "\f\n"
    "init.ora Parameters  for DB: ORCL\n"
    "End of Report\n"
)


class SqlError(Exception):
    pass


def unquote(text):
    text = text.strip()
    return text[1:-1] if len(text) >= 2 and text[0] == '"' and text[-1] == '"' else text


def ids(first, second):
    try:
        low, high = int(first), int(second)
    except ValueError:
        raise SqlError("ORA-01722: invalid number")
    return low, high


def report(answers):
    low, high = ids(answers[0], answers[1])
    if low >= high:
        raise SqlError("ORA-20200: Begin Snapshot Id specified is not less than End Snapshot Id")
    name = unquote(answers[2])
    if os.environ.get("ZQ_SQLPLUS_NO_REPORT") == "1":
        return
    with open(name, "w", encoding="utf-8", newline="\n") as f:
        megabytes = int(os.environ.get("ZQ_SQLPLUS_REPORT_MB", "0"))
        if megabytes:
            line = "Buffer Gets    Executions  Gets per Exec  %Total Time (s)  Hash Value\n"
            block = ("SQL ordered by Gets  for DB: ORCL  Instance: orcl  Snaps: %d -%d\n" % (low, high)) + line * 999
            for _ in range(megabytes * 1024 * 1024 // len(block) + 1):
                f.write(block)
        else:
            f.write("Snaps: %d -%d\n" % (low, high) + REPORT)


def purge(answers):
    low, high = ids(answers[0], answers[1])
    failing = [s for s in os.environ.get("ZQ_SQLPLUS_PURGE_FAIL", "").split(",") if s]
    if str(low) in failing:
        raise SqlError("ORA-20200: Snapshot %d cannot be purged" % low)
    print("Purge of specified Snapshot range complete.")


def truncate(answers):
    if os.environ.get("ZQ_SQLPLUS_TRUNC_FAIL") == "1":
        raise SqlError("ORA-00942: table or view does not exist")
    print("Truncate operation complete")


SCRIPTS = {"spreport.sql": (3, report), "statsrep.sql": (3, report), "sppurge.sql": (2, purge),
           "sptrunc.sql": (1, truncate)}


def run(lines):
    """Runs lines; the status of an EXIT or of a stop at an error, None when the lines ran out."""
    stop_on_error = False
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        word = line.split(" ", 1)[0].upper()
        try:
            if line.upper() == "WHENEVER SQLERROR EXIT FAILURE":
                stop_on_error = True
            elif word in ("CONNECT", "CONN"):
                if os.environ.get("ZQ_SQLPLUS_LOGON_FAIL") == "1":
                    raise SqlError("ORA-01017: invalid username/password; logon denied")
            elif word in ("HOST", "!"):
                subprocess.call(["/bin/sh", "-c", line.split(" ", 1)[1]])
            elif line.startswith("@"):
                script = unquote(line[1:])
                count, action = SCRIPTS.get(os.path.basename(script).lower(), (0, None))
                answers = lines[i:i + count]
                i += count
                if action:
                    action(answers + [""] * (count - len(answers)))
                elif os.path.isfile(script):
                    entry = record.record_script(script)
                    text = entry["parfiles"][0].get("bytes", "").encode("latin-1").decode("utf-8", "replace")
                    status = run(text.split("\n"))
                    if status is not None:
                        return status
            elif word in ("EXIT", "QUIT"):
                return int(os.environ.get("ZQ_ORATOOL_EXIT", "0"))
        except SqlError as e:
            print(e, flush=True)
            if stop_on_error:
                return 1
    return None


def run_all(lines):
    """Runs lines to their end or EXIT; the status SQL*Plus ends with."""
    status = run(lines)
    return 0 if status is None else status


def main():
    start = [a for a in sys.argv[1:] if a.startswith("@")]
    if not start:
        os.environ["ZQ_ORATOOL_STDIN"] = "1"
    entry = record.record()
    time.sleep(int(os.environ.get("ZQ_ORATOOL_SLEEP_MS", "0")) / 1000)
    if start:
        text = entry["parfiles"][0].get("bytes", "").encode("latin-1").decode("utf-8", "replace")
    else:
        text = entry.get("stdin", "").encode("latin-1").decode("utf-8", "replace")
    print("\nSQL*Plus: Release 19.0.0.0.0 - Production", flush=True)
    return run_all(text.split("\n"))


if __name__ == "__main__":
    sys.exit(main())
