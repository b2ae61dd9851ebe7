"""Stand-in of Oracle's loader, started through datamove.py as "sqlldr".

It reads its control file as the loader does for the files the unload writes: INFILE, the
CHARACTERSET, INTO TABLE, FIELDS TERMINATED BY "," OPTIONALLY ENCLOSED BY '"' (a doubled quote
inside an enclosed field is one quote), TRAILING NULLCOLS and one field line per column
('"NAME"', '"NAME" DATE "mask"', '"NAME" filler', '"NAME" filler DATE "mask"'). Each line of the
data file is one record; an unenclosed empty field is NULL, data after the last field is ignored,
FILLER fields are read and dropped. The loaded table (its name, its columns and every record as a
list of texts and nulls) is appended as one JSON line to the file ZQ_ORATOOL_LOADED names; the
console and the log file (LOG=) say how many rows were loaded. A control file that cannot be read
or parsed ends the run with status 1, as the loader's own errors do.
"""
import json
import os
import re


FIELD = re.compile(r'^\s*"((?:[^"]|"")*)"\s*(filler\b)?\s*(DATE\s+"([^"]*)")?\s*(filler\b)?\s*,?\s*$', re.I)


def unquote(value):
    value = value.strip()
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        value = value[1:-1]
    return value


def parse_control(text):
    lines = text.split("\r\n")
    control = {"infile": None, "charset": None, "table": None, "fields": []}
    inside = False
    for line in lines:
        s = line.strip()
        if inside:
            if s == ")":
                inside = False
                continue
            m = FIELD.match(line)
            if not m:
                raise ValueError("SQL*Loader-350: Syntax error at line: " + line)
            control["fields"].append({
                "name": m.group(1).replace('""', '"'),
                "filler": bool(m.group(2) or m.group(5)),
                "mask": m.group(4),
            })
        elif s.upper().startswith("INFILE "):
            control["infile"] = s[7:].strip()[1:-1].replace("''", "'")
        elif s.upper().startswith("CHARACTERSET "):
            control["charset"] = s[13:].strip()
        elif s.upper().startswith("INTO TABLE "):
            control["table"] = s[11:].strip()
        elif s == "(":
            inside = True
    if not control["fields"] or control["table"] is None:
        raise ValueError("SQL*Loader-350: Syntax error: no field list")
    return control


def split_record(line):
    """The fields of one record: texts, None for an unenclosed empty field."""
    fields, i, n = [], 0, len(line)
    while i <= n:
        if i < n and line[i] == '"':
            value, i = [], i + 1
            while True:
                j = line.find('"', i)
                if j < 0:
                    raise ValueError("no terminator found after enclosed field")
                value.append(line[i:j])
                if j + 1 < n and line[j + 1] == '"':
                    value.append('"')
                    i = j + 2
                    continue
                i = j + 1
                break
            fields.append("".join(value))
            if i < n and line[i] != ",":
                raise ValueError("data after the closing quote")
            i += 1
        else:
            j = line.find(",", i)
            if j < 0:
                j = n
            value = line[i:j]
            fields.append(value if value else None)
            i = j + 1
    return fields


def load(params):
    control_file = unquote(params.get("CONTROL", ""))
    with open(control_file, "rb") as f:
        control = parse_control(f.read().decode("gbk"))
    data_file = unquote(params["DATA"]) if "DATA" in params else os.path.join(
        os.path.dirname(control_file), control["infile"])
    encoding = "utf-8" if (control["charset"] or "").upper() == "UTF8" else "gbk"
    with open(data_file, "rb") as f:
        data = f.read().decode(encoding)
    records = data.split("\r\n")
    if records and records[-1] == "":
        records.pop()
    rows = []
    for record in records:
        values = split_record(record)
        row = []
        for k, field in enumerate(control["fields"]):
            value = values[k] if k < len(values) else None
            if not field["filler"]:
                row.append(value)
        rows.append(row)
    return {
        "table": control["table"],
        "columns": [f["name"] for f in control["fields"] if not f["filler"]],
        "masks": [f["mask"] for f in control["fields"] if not f["filler"]],
        "rows": rows,
    }


def run(params):
    """Console lines, log lines and the exit status of one load."""
    try:
        loaded = load(params)
    except (OSError, ValueError, KeyError) as e:
        return ["SQL*Loader-500: Unable to open or read file", str(e)], 1
    target = os.environ.get("ZQ_ORATOOL_LOADED")
    if target:
        with open(target, "a", encoding="utf-8") as f:
            f.write(json.dumps(loaded, ensure_ascii=False) + "\n")
    count = len(loaded["rows"])
    return ["Commit point reached - logical record count %d" % count,
            "Table %s:" % loaded["table"],
            "  %d Rows successfully loaded." % count], 0
