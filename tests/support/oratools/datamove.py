#!/usr/bin/env python3
"""Stand-in of Oracle's exp, imp, expdp, impdp and sqlldr, chosen by the name it is started as
(a link named "exp" in a test's Oracle home). It records the run (record.py) and answers as the
tool does: console lines ended by CR LF on standard output, a warning on standard error, the
last line without a line break; the log file of LOG= (or LOGFILE=) written; for exp the dump of
FILE= written; sqlldr reads its control and data files and reports what it loaded (sqlldr.py).
Its exit status is ZQ_ORATOOL_EXIT (default 0, or 1 when sqlldr cannot read its files);
ZQ_ORATOOL_QUIET=1 prints nothing;
ZQ_ORATOOL_SLEEP_MS waits before it ends.
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import record  # noqa: E402
import sqlldr  # noqa: E402

BANNERS = {
    "exp": "Export: Release 19.0.0.0.0 - Production",
    "imp": "Import: Release 19.0.0.0.0 - Production",
    "expdp": "Export: Release 19.0.0.0.0 - Production",
    "impdp": "Import: Release 19.0.0.0.0 - Production",
    "sqlldr": "SQL*Loader: Release 19.0.0.0.0 - Production",
}


def unquote(value):
    value = value.strip()
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        value = value[1:-1]
    return value


def main():
    entry = record.record()
    program = os.path.splitext(entry["program"])[0].lower()
    params = dict(record.parameters(entry))
    status = int(os.environ.get("ZQ_ORATOOL_EXIT", "0"))
    lines = [BANNERS.get(program, program), "", "Connected."]
    if program == "sqlldr":
        loaded, loadStatus = sqlldr.run(params)
        lines += loaded
        status = status or loadStatus
    if status == 0:
        lines.append("%s terminated successfully without warnings." % program.capitalize())
    else:
        lines.append("%s terminated unsuccessfully." % program.capitalize())

    log = params.get("LOG") or params.get("LOGFILE")
    if log:
        with open(unquote(log), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))
    if program == "exp" and "FILE" in params and status == 0:
        with open(unquote(params["FILE"]), "wb") as f:
            f.write(b"\x03\x03iEXPORT:V19.00.00\nDSCOTT\nRUSERS\n")

    if os.environ.get("ZQ_ORATOOL_QUIET") != "1":
        out = sys.stdout.buffer
        for line in lines[:-1]:
            out.write((line + "\r\n").encode("utf-8"))
        out.flush()
        sys.stderr.buffer.write(b"EXP-00091: stand-in warning\r\n")
        sys.stderr.buffer.flush()
        out.write(lines[-1].encode("utf-8"))
        out.flush()
    delay = int(os.environ.get("ZQ_ORATOOL_SLEEP_MS", "0"))
    if delay:
        time.sleep(delay / 1000)
    return status


if __name__ == "__main__":
    sys.exit(main())
