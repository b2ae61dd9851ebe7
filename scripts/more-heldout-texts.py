#!/usr/bin/env python3
"""Writes more held-out texts for bench_sniffscripts --texts FILE, from Debian packages that neither
the sniffer's tables (gen-textsniff-tables.py) nor the measure's own held-out texts are made from:
the gettext catalogs of desktop programs, the fortunes of other languages than Chinese, and the
translated package descriptions. The packages are downloaded and unpacked into a folder of their
own, not installed.

    scripts/more-heldout-texts.py OUT [FOLDER]

Each line of OUT is "language<TAB>text": a catalog's language as its folder names it (the Chinese
ones keep their zh_ name), fortune_LANG, desc_LANG (zh_desc_CN, zh_desc_TW). The texts are chosen
as the measure chooses its own: each line of a text once, trimmed, holding more than ASCII, in the
order of its FNV-1a hash, at most 5000 a language except Chinese.
"""

import bz2
import glob
import os
import re
import struct
import subprocess
import sys
import tempfile
import urllib.request
from collections import defaultdict

PACKAGES = """libgtk-3-common gnome-control-center-data evolution-data-server-common
evolution-common nautilus-data gedit-common gimp-data inkscape vlc-l10n gnumeric-common abiword-common
libgweather-4-common gnome-shell-common mutter-common xfce4-panel transmission-common pidgin-data
geany-common thunar-data gparted synaptic filezilla-common audacity-data gnucash-common
network-manager gnome-desktop3-data totem-common rhythmbox-data shotwell-common evince-common
file-roller gnome-terminal-data gdm3 gnome-software-common caja-common pluma-common aisleriot
fortunes-de fortunes-ru fortunes-es fortunes-it fortunes-pl fortunes-cs fortunes-bg fortunes-eo
fortunes-ga fortunes-br""".split()
DESCRIPTIONS = ("zh_CN zh_TW ja ru fr de es it pt_BR pl cs uk vi ko hu fi da sv nl ca sk eu ro el sr "
                "tr").split()
# Catalogs the measure reads already (installed), and place names, which CLDR holds too.
SKIP = {"glib20", "xkeyboard-config", "gnome-control-center-2.0-timezones", "libgweather-4.0-locations"}
MIRROR = "http://deb.debian.org/debian/dists/bookworm/main/i18n/Translation-{}.bz2"
PER_LANGUAGE = 5000
COLOUR = re.compile("\x1b\\[[0-9;]*m")


def catalog(path):
    """The translations of a .mo file, each plural form apart."""
    data = open(path, "rb").read()
    if len(data) < 28:
        return []
    order = "<" if struct.unpack("<I", data[:4])[0] == 0x950412DE else ">"
    count, originals, translations = struct.unpack(order + "III", data[8:20])
    charset, out = "utf-8", []
    for i in range(count):
        original_length = struct.unpack(order + "I", data[originals + 8 * i:originals + 8 * i + 4])[0]
        length, offset = struct.unpack(order + "II", data[translations + 8 * i:translations + 8 * i + 8])
        text = data[offset:offset + length]
        if original_length == 0:
            m = re.search(rb"charset=([\w-]+)", text)
            charset = m.group(1).decode() if m else charset
            continue
        for form in text.split(b"\0"):
            try:
                out.append(form.decode(charset))
            except (UnicodeDecodeError, LookupError):
                pass
    return out


def fnv1a(data):
    h = 0x811C9DC5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="heldout-")
    debs = os.path.join(folder, "debs")
    tree = os.path.join(folder, "tree")
    os.makedirs(debs, exist_ok=True)
    for package in PACKAGES:
        if not glob.glob(os.path.join(debs, package + "_*.deb")):
            if subprocess.run(["apt-get", "download", package], cwd=debs, capture_output=True).returncode:
                print(f"not found: {package}", file=sys.stderr)
    # Each package of fortunes apart: its language is the package's, whatever its files are named.
    for deb in glob.glob(os.path.join(debs, "*.deb")):
        package = os.path.basename(deb).split("_")[0]
        into = os.path.join(folder, package) if package.startswith("fortunes-") else tree
        subprocess.run(["dpkg-deb", "-x", deb, into], check=True)
    texts = defaultdict(list)
    for path in glob.glob(os.path.join(tree, "usr/share/locale/*/LC_MESSAGES/*.mo")):
        if os.path.basename(path)[:-3] in SKIP:
            continue
        language = path.split("/")[-3]
        texts["zh_cmn" if language == "cmn" else language] += catalog(path)
    for package in glob.glob(os.path.join(folder, "fortunes-*")):
        language = "fortune_" + os.path.basename(package)[len("fortunes-"):]
        for path in glob.glob(os.path.join(package, "usr/share/games/fortunes/**"), recursive=True):
            if not os.path.isfile(path) or path.endswith((".dat", ".u8")):
                continue
            try:
                lines = open(path, "rb").read().decode("utf-8").split("\n")
            except UnicodeDecodeError:
                continue
            texts[language] += [COLOUR.sub("", line) for line in lines if line != "%"]
    for language in DESCRIPTIONS:
        path = os.path.join(folder, f"Translation-{language}.bz2")
        if not os.path.exists(path):
            try:
                urllib.request.urlretrieve(MIRROR.format(language), path)
            except OSError:
                print(f"not found: Translation-{language}", file=sys.stderr)
                continue
        name = "zh_desc_" + language[3:] if language.startswith("zh") else "desc_" + language
        for line in bz2.open(path).read().decode("utf-8", "replace").split("\n"):
            if line.startswith("Description-"):
                texts[name].append(line.split(": ", 1)[1] if ": " in line else "")
            elif line.startswith(" ") and line.strip() != ".":
                texts[name].append(line.strip())
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        for language in sorted(texts):
            seen, kept = set(), []
            for text in texts[language]:
                for line in text.split("\n"):
                    line = line.strip()
                    if line and "\t" not in line and any(ord(ch) >= 0x80 for ch in line) and line not in seen:
                        seen.add(line)
                        kept.append(line)
            kept.sort(key=lambda t: fnv1a(t.encode("utf-8")))
            if not language.startswith("zh"):
                kept = kept[:PER_LANGUAGE]
            for text in kept:
                out.write(f"{language}\t{text}\n")


if __name__ == "__main__":
    main()
