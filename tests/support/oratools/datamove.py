#!/usr/bin/env python3
"""Stand-in of Oracle's exp, imp, expdp, impdp and sqlldr, chosen by the name it is started as
(a link named "exp" in a test's Oracle home). It records the run (record.py) and answers as the
tool does: console lines ended by CR LF on standard output, a warning on standard error, the
last line without a line break; a parameter file read at LF (CR LF too) and a key the tool does
not take refused with LRM-00101, nothing done; the log file of LOG= (or LOGFILE=) written; for exp the dump of
FILE= written; sqlldr reads its control and data files and reports what it loaded (sqlldr.py).
Its exit status is ZQ_ORATOOL_EXIT (default 0, or 1 when sqlldr cannot read its files);
ZQ_ORATOOL_QUIET=1 prints nothing;
ZQ_ORATOOL_SLEEP_MS waits before it ends.

The Data Pump programs name their files "DIRECTORY:name": ZQ_ORATOOL_DIRECTORIES maps directory
objects to folders ("DUMP_DIR=/tmp/a;LOG_DIR=/tmp/b"); an unknown one ends the run with ORA-39087.
expdp writes a dump that lists its tables, one "SCHEMA.TABLE" a line: those of TABLES, or for each
schema of SCHEMAS (for FULL the schema SYSTEM) the tables of ZQ_ORATOOL_DP_TABLES ("DEPT,EMP").
impdp reads such a dump (a missing one ends with ORA-31640); with SQLFILE it writes the dump's DDL
into that file as the import program does, else it lists the tables it imports, REMAP_SCHEMA
applied.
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


class DataPumpError(Exception):
    pass


# The keys each tool takes; any other ends the run as the tool ends it (LRM-00101).
KEYS = {
    "exp": "USERID BUFFER FILE COMPRESS GRANTS INDEXES DIRECT LOG ROWS CONSISTENT FULL OWNER TABLES RECORDLENGTH INCTYPE "
           "RECORD TRIGGERS STATISTICS PARFILE CONSTRAINTS OBJECT_CONSISTENT FEEDBACK FILESIZE FLASHBACK_SCN "
           "FLASHBACK_TIME QUERY RESUMABLE RESUMABLE_NAME RESUMABLE_TIMEOUT TTS_FULL_CHECK TABLESPACES "
           "TRANSPORT_TABLESPACE TEMPLATE",
    "imp": "USERID BUFFER FILE SHOW IGNORE GRANTS INDEXES ROWS LOG FULL FROMUSER TOUSER TABLES RECORDLENGTH INCTYPE "
           "COMMIT PARFILE CONSTRAINTS DESTROY INDEXFILE SKIP_UNUSABLE_INDEXES FEEDBACK TOID_NOVALIDATE FILESIZE "
           "STATISTICS RESUMABLE RESUMABLE_NAME RESUMABLE_TIMEOUT COMPILE STREAMS_CONFIGURATION STREAMS_INSTANTIATION "
           "DATA_ONLY TRANSPORT_TABLESPACE TABLESPACES DATAFILES TTS_OWNERS",
    "expdp": "USERID ATTACH CLUSTER COMPRESSION CONTENT DATA_OPTIONS DIRECTORY DUMPFILE ENCRYPTION ESTIMATE "
             "ESTIMATE_ONLY EXCLUDE FILESIZE FLASHBACK_SCN FLASHBACK_TIME FULL INCLUDE JOB_NAME LOGFILE LOGTIME "
             "NOLOGFILE PARALLEL PARFILE QUERY REMAP_DATA REUSE_DUMPFILES SAMPLE SCHEMAS STATUS TABLES TABLESPACES "
             "TRANSPORT_FULL_CHECK TRANSPORT_TABLESPACES VERSION",
    "impdp": "USERID ATTACH CLUSTER CONTENT DATA_OPTIONS DIRECTORY DUMPFILE ENCRYPTION_PASSWORD ESTIMATE EXCLUDE "
             "FLASHBACK_SCN FLASHBACK_TIME FULL INCLUDE JOB_NAME LOGFILE LOGTIME NETWORK_LINK NOLOGFILE PARALLEL "
             "PARFILE PARTITION_OPTIONS QUERY REMAP_DATA REMAP_DATAFILE REMAP_SCHEMA REMAP_TABLE REMAP_TABLESPACE "
             "REUSE_DATAFILES SCHEMAS SKIP_UNUSABLE_INDEXES SQLFILE STATUS STREAMS_CONFIGURATION TABLE_EXISTS_ACTION "
             "TABLES TABLESPACES TRANSFORM TRANSPORT_DATAFILES TRANSPORT_FULL_CHECK TRANSPORT_TABLESPACES VERSION",
    "sqlldr": "USERID CONTROL LOG BAD DATA DISCARD DISCARDMAX SKIP LOAD ERRORS ROWS BINDSIZE SILENT DIRECT PARFILE "
              "PARALLEL FILE SKIP_UNUSABLE_INDEXES SKIP_INDEX_MAINTENANCE COMMIT_DISCONTINUED READSIZE EXTERNAL_TABLE "
              "COLUMNARRAYROWS STREAMSIZE MULTITHREADING RESUMABLE RESUMABLE_NAME RESUMABLE_TIMEOUT DATE_CACHE "
              "NO_INDEX_ERRORS",
}


def listed(entry):
    """The KEY=(...) lists of the parameter files: key to the unquoted entries."""
    lists = {}
    key = None
    for p in entry["parfiles"]:
        for line in record.lines(p):
            if key is not None:
                if line.strip() == ")":
                    key = None
                else:
                    lists[key].append(unquote(line.strip().rstrip(",")).replace('\\"', ""))
            elif line.endswith("=("):
                key = line[:-2].strip().upper()
                lists[key] = []
    return lists


def dp_path(value):
    value = unquote(value)
    if ":" not in value:
        return value
    name, file = value.split(":", 1)
    folders = dict(item.split("=", 1) for item in os.environ.get("ZQ_ORATOOL_DIRECTORIES", "").split(";") if "=" in item)
    if name not in folders:
        raise DataPumpError("ORA-39087: directory name %s is invalid" % name)
    return os.path.join(folders[name], file)


def sql_file(tables):
    text = ["-- CONNECT SYSTEM",
            "ALTER SESSION SET EVENTS '10150 TRACE NAME CONTEXT FOREVER, LEVEL 1';",
            "-- new object type path: SCHEMA_EXPORT/USER"]
    for schema in sorted({t.split(".", 1)[0] for t in tables}):
        text.append(' CREATE USER "%s" IDENTIFIED BY VALUES \'S:0000\'' % schema)
        text.append('      DEFAULT TABLESPACE "USERS";')
    text.append("-- new object type path: SCHEMA_EXPORT/TABLE/TABLE")
    for t in tables:
        schema, name = t.split(".", 1)
        text += ['CREATE TABLE "%s"."%s" ' % (schema, name), '   (\t"ID" NUMBER, ',
                 '\t"NAME" VARCHAR2(30 BYTE)', "   ) SEGMENT CREATION IMMEDIATE ",
                 '  TABLESPACE "USERS" ;']
    return "\n".join(text) + "\n"


def data_pump(program, params, lists):
    """The work of expdp and impdp; the console lines it adds."""
    dump = dp_path(params.get("DUMPFILE", '"EXPDAT.DMP"'))
    if program == "expdp":
        if "TABLES" in lists:
            tables = lists["TABLES"]
        else:
            schemas = lists.get("SCHEMAS", ["SYSTEM"])
            names = os.environ.get("ZQ_ORATOOL_DP_TABLES", "DEPT,EMP").split(",")
            tables = ["%s.%s" % (s, n) for s in schemas for n in names if n]
        with open(dump, "w", encoding="utf-8") as f:
            f.write("".join(t + "\n" for t in tables))
        return ["Dump file set for SYSTEM.SYS_EXPORT_01 is:", "  " + dump]
    try:
        with open(dump, encoding="utf-8") as f:
            tables = [line.strip() for line in f if line.strip()]
    except OSError:
        raise DataPumpError("ORA-39001: invalid argument value\r\nORA-31640: unable to open dump file \"%s\" for read" % dump)
    if "SQLFILE" in params:
        with open(dp_path(params["SQLFILE"]), "w", encoding="utf-8") as f:
            f.write(sql_file(tables))
        return ["Processing object type SCHEMA_EXPORT/TABLE/TABLE"]
    remap = dict(tuple(unquote(n) for n in v.split(":", 1)) for k, v in params["__pairs__"] if k == "REMAP_SCHEMA")
    wanted = lists.get("SCHEMAS")
    lines = []
    for t in tables:
        schema, name = t.split(".", 1)
        if wanted is None or schema in wanted:
            lines.append('. . imported "%s"."%s"' % (remap.get(schema, schema), name))
    return lines


def main():
    entry = record.record()
    program = os.path.splitext(entry["program"])[0].lower()
    pairs = record.parameters(entry)
    params = dict(pairs)
    params["__pairs__"] = pairs
    status = int(os.environ.get("ZQ_ORATOOL_EXIT", "0"))
    lines = [BANNERS.get(program, program), "", "Connected."]
    unknown = [k for k, _ in pairs if program in KEYS and k not in KEYS[program].split()]
    if unknown:
        lines = [BANNERS.get(program, program), "", "LRM-00101: unknown parameter name '%s'" % unknown[0]]
        status = 1
    if program == "sqlldr" and not unknown:
        loaded, loadStatus = sqlldr.run(params)
        lines += loaded
        status = status or loadStatus
    if program in ("expdp", "impdp") and status == 0:
        try:
            lines += data_pump(program, params, listed(entry))
        except DataPumpError as e:
            lines += str(e).split("\r\n")
            status = 1
    if status == 0:
        lines.append("%s terminated successfully without warnings." % program.capitalize())
    else:
        lines.append("%s terminated unsuccessfully." % program.capitalize())

    log = params.get("LOG") or params.get("LOGFILE")
    if log and not unknown:
        try:
            log = dp_path(log) if program in ("expdp", "impdp") else unquote(log)
            with open(log, "wb") as f:
                f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))
        except (DataPumpError, OSError):
            pass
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
