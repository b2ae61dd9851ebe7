"""Stand-in of Oracle's loader, started through datamove.py as "sqlldr".

It reads its control file as the loader does for the files the unload writes: INFILE, the
CHARACTERSET, INTO TABLE, FIELDS TERMINATED BY "," OPTIONALLY ENCLOSED BY '"' (a doubled quote
inside an enclosed field is one quote), TRAILING NULLCOLS and one field line per column
('"NAME"', '"NAME" CHAR(n)', '"NAME" DATE "mask"', '"NAME" TIMESTAMP "mask"', '"NAME" TIMESTAMP WITH
TIME ZONE "mask"', '"NAME" TIMESTAMP WITH LOCAL TIME ZONE "mask"', each also with "filler" after the
name). Each line of the data file is one record; an unenclosed empty field is NULL, data after the
last field is ignored, FILLER fields are read and dropped. A date or time field is converted by its
type and its mask as the loader does (the mask's elements SYYYY, YYYY, MM, DD, HH24, MI, SS, FF1 to
FF9 and TZR, in any letter case; a field that does not match its mask rejects the record, "ORA-01861:
literal does not match format string") and loaded as "[-]YYYY-MM-DD HH:MI:SS", with ".nnnnnnnnn" for
a time stamp and " zone" for one with a time zone; any other field is loaded as its text. A field longer
than its CHAR(n) in bytes of the data file, or than 255 bytes without a length, rejects its record
as the loader does ("Field in data file exceeds maximum length"); the run then ends with status 2.
The loaded table (its name, its columns, every loaded record as a list of texts and nulls and the
count of rejected ones) is appended as one JSON line to the file ZQ_ORATOOL_LOADED names; the
console and the log file (LOG=) say how many rows were loaded and rejected. A control file that
cannot be read or parsed ends the run with status 1, as the loader's own errors do.
"""
import json
import os
import re


FIELD = re.compile(r'^\s*"((?:[^"]|"")*)"\s*(filler\b)?\s*(?:CHAR\s*\((\d+)\))?\s*'
                   r'(?:(DATE|TIMESTAMP(?:\s+WITH\s+(?:LOCAL\s+)?TIME\s+ZONE)?)\s+"([^"]*)")?\s*(filler\b)?'
                   r'\s*,?\s*$', re.I)
# The mask elements the stand-in reads, longest first, as patterns of named groups.
MASK_ELEMENTS = [("SYYYY", r"(?P<sign>[ +-]?)(?P<year>\d{4})"), ("YYYY", r"(?P<year>\d{4})"),
                 ("HH24", r"(?P<hour>\d{1,2})"), ("MM", r"(?P<month>\d{1,2})"), ("DD", r"(?P<day>\d{1,2})"),
                 ("MI", r"(?P<minute>\d{1,2})"), ("SS", r"(?P<second>\d{1,2})"), ("TZR", r"(?P<zone>\S+)")]
# The loader's longest field when the control file gives no length.
DEFAULT_LENGTH = 255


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
                "filler": bool(m.group(2) or m.group(6)),
                "length": int(m.group(3)) if m.group(3) else DEFAULT_LENGTH,
                "type": " ".join(m.group(4).upper().split()) if m.group(4) else None,
                "mask": m.group(5),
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


def mask_pattern(mask):
    """The regular expression of a date mask, or ValueError for an element the stand-in lacks."""
    pattern, i = "", 0
    while i < len(mask):
        rest = mask[i:].upper()
        fraction = re.match(r"FF([1-9]?)", rest)
        if fraction:
            digits = fraction.group(1)
            pattern += r"(?P<fraction>\d{%s})" % (digits if digits else "1,9")
            i += len(fraction.group(0))
            continue
        for element, group in MASK_ELEMENTS:
            if rest.startswith(element):
                pattern += group
                i += len(element)
                break
        else:
            if mask[i].isalpha():
                raise ValueError("ORA-01821: date format not recognized: " + mask)
            pattern += re.escape(mask[i])
            i += 1
    return "^" + pattern + "$"


def convert(field, value):
    """The value the loader puts into the column: a date or time read by its mask, or the text."""
    if value is None or not field["type"]:
        return value
    if not field["mask"]:
        raise ValueError("ORA-01861: literal does not match format string")
    m = re.match(mask_pattern(field["mask"]), value)
    if not m:
        raise ValueError("ORA-01861: literal does not match format string")
    g = m.groupdict()
    text = "%s%04d-%02d-%02d %02d:%02d:%02d" % ("-" if g.get("sign") == "-" else "", int(g["year"]), int(g["month"]),
                                               int(g["day"]), int(g.get("hour") or 0), int(g.get("minute") or 0),
                                               int(g.get("second") or 0))
    if field["type"] != "DATE":
        text += "." + (g.get("fraction") or "").ljust(9, "0")
    if "TIME ZONE" in field["type"]:
        if not g.get("zone"):
            raise ValueError("ORA-01857: not a valid time zone")
        text += " " + g["zone"]
    return text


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
    rows, rejected = [], []
    for number, record in enumerate(records, 1):
        values = split_record(record)
        row = []
        for k, field in enumerate(control["fields"]):
            value = values[k] if k < len(values) else None
            reason = None
            if value is not None and len(value.encode(encoding)) > field["length"]:
                reason = "Field in data file exceeds maximum length"
            else:
                try:
                    value = convert(field, value)
                except ValueError as e:
                    reason = str(e)
            if reason:
                rejected += ["Record %d: Rejected - Error on table %s, column \"%s\"." % (number, control["table"], field["name"]),
                             reason]
                break
            if not field["filler"]:
                row.append(value)
        else:
            rows.append(row)
    return {
        "table": control["table"],
        "columns": [f["name"] for f in control["fields"] if not f["filler"]],
        "masks": [f["mask"] for f in control["fields"] if not f["filler"]],
        "rows": rows,
        "rejected": len(rejected) // 2,
    }, rejected


def run(params):
    """Console lines, log lines and the exit status of one load."""
    try:
        loaded, rejected = load(params)
    except (OSError, ValueError, KeyError) as e:
        return ["SQL*Loader-500: Unable to open or read file", str(e)], 1
    target = os.environ.get("ZQ_ORATOOL_LOADED")
    if target:
        with open(target, "a", encoding="utf-8") as f:
            f.write(json.dumps(loaded, ensure_ascii=False) + "\n")
    count = len(loaded["rows"])
    lines = rejected + ["Commit point reached - logical record count %d" % (count + loaded["rejected"]),
                        "Table %s:" % loaded["table"],
                        "  %d Rows successfully loaded." % count]
    if rejected:
        return lines + ["  %d Rows not loaded due to data errors." % loaded["rejected"]], 2
    return lines, 0
