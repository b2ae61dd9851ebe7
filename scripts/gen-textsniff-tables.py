#!/usr/bin/env python3
"""Writes src/platform/textsnifftables.h: how likely each character is in text of its own script,
and how likely each class of characters is to follow another, measured on the word lists and
phrase lists that scripts/setup installs (spell-checking dictionaries, a Chinese phrase list with
frequencies, Chinese manual pages for running text).

A word whose FNV-1a hash is a multiple of 5 is held out: the tables are made from the rest, and
the measure in tests/platform (realtexts.cpp) judges the sniffer on the held-out words only.

Run it by hand after a change of the classes or the lists; the build uses the committed output.
"""

import glob
import gzip
import math
import os
import re
import sys
import unicodedata
from collections import Counter, defaultdict

HUNSPELL = "/usr/share/hunspell"
WORDLIST = "/usr/share/dict/american-english"
CHINESE_PHRASES = "/usr/share/rime-data/pinyin_simp.dict.yaml"
CHINESE_MANPAGES = "/usr/share/man/zh_CN"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "platform", "textsnifftables.h")

# Classes of characters: the first code point of each range and its class. A range runs to the
# next one's first code point. The order of CLASSES is the classes' numbers in the C++ tables.
CLASSES = ["Edge", "Digit", "AsciiPunct", "Control", "Latin", "Latin1Sym", "Mark", "Greek", "Cyrillic",
           "Armenian", "Hebrew", "Arabic", "OtherRtl", "Devanagari", "Bengali", "Gurmukhi", "Gujarati",
           "Oriya", "Tamil", "Telugu", "Kannada", "Malayalam", "Sinhala", "Thai", "Lao", "Tibetan",
           "Myanmar", "Georgian", "Hangul", "Ethiopic", "OtherLetters", "GeneralPunct", "Symbols",
           "CjkPunct", "Kana", "Bopomofo", "CjkCompat", "Han", "Yi", "Rare"]
C = {name: i for i, name in enumerate(CLASSES)}
RANGES = [
    (0x80, "Control"), (0xA0, "Latin1Sym"), (0xC0, "Latin"), (0xD7, "Latin1Sym"), (0xD8, "Latin"),
    (0xF7, "Latin1Sym"), (0xF8, "Latin"), (0x300, "Mark"), (0x370, "Greek"), (0x400, "Cyrillic"),
    (0x530, "Armenian"), (0x590, "Hebrew"), (0x600, "Arabic"), (0x700, "OtherRtl"), (0x750, "Arabic"),
    (0x780, "OtherRtl"), (0x8A0, "Arabic"), (0x900, "Devanagari"), (0x980, "Bengali"),
    (0xA00, "Gurmukhi"), (0xA80, "Gujarati"), (0xB00, "Oriya"), (0xB80, "Tamil"), (0xC00, "Telugu"),
    (0xC80, "Kannada"), (0xD00, "Malayalam"), (0xD80, "Sinhala"), (0xE00, "Thai"), (0xE80, "Lao"),
    (0xF00, "Tibetan"), (0x1000, "Myanmar"), (0x10A0, "Georgian"), (0x1100, "Hangul"),
    (0x1200, "Ethiopic"), (0x13A0, "OtherLetters"), (0x1AB0, "Mark"), (0x1B00, "OtherLetters"),
    (0x1C80, "Cyrillic"), (0x1C90, "Georgian"), (0x1CC0, "OtherLetters"), (0x1DC0, "Mark"),
    (0x1E00, "Latin"), (0x1F00, "Greek"), (0x2000, "GeneralPunct"), (0x2070, "Symbols"),
    (0x20D0, "Mark"), (0x2100, "Symbols"), (0x2C00, "OtherLetters"), (0x2C60, "Latin"),
    (0x2C80, "OtherLetters"), (0x2D00, "Georgian"), (0x2D30, "OtherLetters"), (0x2D80, "Ethiopic"),
    (0x2DE0, "Cyrillic"), (0x2E00, "GeneralPunct"), (0x2E80, "CjkCompat"), (0x3000, "CjkPunct"),
    (0x3040, "Kana"), (0x3100, "Bopomofo"), (0x3130, "Hangul"), (0x3190, "Bopomofo"),
    (0x31F0, "Kana"), (0x3200, "CjkCompat"), (0x3400, "Han"), (0x4DC0, "Symbols"), (0x4E00, "Han"),
    (0xA000, "Yi"), (0xA4D0, "OtherLetters"), (0xA640, "Cyrillic"), (0xA6A0, "OtherLetters"),
    (0xA720, "Latin"), (0xA800, "OtherLetters"), (0xAB30, "Latin"), (0xAB70, "OtherLetters"),
    (0xAC00, "Hangul"), (0xD7B0, "Hangul"), (0xD800, "Rare"), (0xF900, "Han"), (0xFB00, "Latin"),
    (0xFB13, "Armenian"), (0xFB1D, "Hebrew"), (0xFB50, "Arabic"), (0xFE00, "Mark"),
    (0xFE10, "CjkPunct"), (0xFE20, "Mark"), (0xFE30, "CjkPunct"), (0xFE70, "Arabic"),
    (0xFF00, "CjkPunct"), (0xFFF0, "Rare"), (0x10000, "Rare"), (0x1F000, "Symbols"), (0x1FC00, "Rare"),
    (0x20000, "Han"), (0x40000, "Rare"), (0x110000, "Rare"),
]
END = 0x110000


def char_class(cp):
    if cp < 0x80:
        if chr(cp) in " \t\r\n":
            return C["Edge"]
        if cp < 0x20 or cp == 0x7F:
            return C["Control"]
        if chr(cp).isdigit():
            return C["Digit"]
        if chr(cp).isalpha():
            return C["Latin"]
        return C["AsciiPunct"]
    lo, hi = 0, len(RANGES) - 1
    while lo < hi:
        mid = (lo + hi + 1) // 2
        if RANGES[mid][0] <= cp:
            lo = mid
        else:
            hi = mid - 1
    return C[RANGES[lo][1]]


def class_size(k):
    """Code points of a class outside ASCII, for the cost of one not seen."""
    size = 0
    for i, (first, name) in enumerate(RANGES[:-1]):
        if C[name] == k:
            size += RANGES[i + 1][0] - first
    return max(size, 1) + sum(1 for cp in range(0x80) if char_class(cp) == k)


def fnv1a(text):
    h = 0x811C9DC5
    for b in text.encode("utf-8"):
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def held_out(word):
    return fnv1a(word) % 5 == 0


def dictionary_words(path):
    """The words of a hunspell dictionary, in the encoding its affix file names."""
    aff = path[:-4] + ".aff"
    raw = open(path, "rb").read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        encoding = "iso8859-1"
        for line in open(aff, "rb").read().split(b"\n"):
            if line.startswith(b"SET "):
                encoding = line[4:].strip().decode("ascii").lower()
                break
        text = raw.decode(encoding, errors="replace")
    words = []
    for line in text.lstrip("\ufeff").split("\n")[1:]:
        word = line.split("/")[0].split("\t")[0].strip()
        if word and not any(ch.isdigit() for ch in word) and "\ufffd" not in word:
            words.append(word)
    return words


def hunspell_languages():
    seen = set()
    for path in sorted(glob.glob(os.path.join(HUNSPELL, "*.dic"))):
        real = os.path.realpath(path)
        if real in seen:
            continue
        seen.add(real)
        yield os.path.basename(real)[:-4], real


def chinese_phrases():
    """Words of the phrase list and their frequencies."""
    out = []
    started = False
    for line in open(CHINESE_PHRASES, encoding="utf-8"):
        line = line.rstrip("\n")
        if line == "...":
            started = True
            continue
        if not started or not line or line.startswith("#"):
            continue
        parts = line.split("\t")
        if len(parts) >= 3 and parts[2].isdigit():
            out.append((parts[0], int(parts[2])))
        elif len(parts) >= 1:
            out.append((parts[0], 1))
    return out


ROFF = re.compile(r"\\f[BIRP]|\\f\(..|\\[&|^/,]|\\s[-+]?\d")


def chinese_manpage_lines():
    lines = []
    for path in sorted(glob.glob(os.path.join(CHINESE_MANPAGES, "man*", "*.gz"))):
        try:
            text = gzip.open(path).read().decode("utf-8")
        except (UnicodeDecodeError, OSError, EOFError):
            continue
        for line in text.split("\n"):
            if not line or line[0] in ".'":
                continue
            line = ROFF.sub("", line).replace("\\-", "-").replace("\\e", "\\").replace("\\ ", " ").strip()
            if any(0x4E00 <= ord(ch) <= 0x9FFF for ch in line):
                lines.append(line)
    return lines


class Language:
    def __init__(self):
        self.chars = defaultdict(Counter)  # class -> character -> weight
        self.moves = defaultdict(Counter)  # class -> next class -> weight

    def add(self, text, weight=1.0, chars=True):
        prev = C["Edge"]
        for ch in text:
            k = char_class(ord(ch))
            if chars and ord(ch) >= 0x80:
                self.chars[k][ord(ch)] += weight
            self.moves[prev][k] += weight
            prev = k
        self.moves[prev][C["Edge"]] += weight


def measure():
    languages = {}
    for name, path in hunspell_languages():
        lang = Language()
        for word in dictionary_words(path):
            # Composed, as text is written: some dictionaries spell Hangul in its jamo.
            if not held_out(word):
                lang.add(unicodedata.normalize("NFC", word))
        languages[name] = lang
        print(f"{name}: {sum(sum(c.values()) for c in lang.moves.values()):.0f} moves", file=sys.stderr)
    lang = Language()
    for word in open(WORDLIST, encoding="utf-8").read().split("\n"):
        if word and not held_out(word):
            lang.add(word)
    languages["en_wordlist"] = lang

    # Chinese: hanzi by the phrases' frequencies, moves between classes from the phrases and from
    # running text.
    zh = Language()
    for word, freq in chinese_phrases():
        if held_out(word):
            continue
        for ch in word:
            if ord(ch) >= 0x80:
                zh.chars[char_class(ord(ch))][ord(ch)] += freq
        zh.add(word, chars=False)
    for line in chinese_manpage_lines():
        if held_out(line):
            continue
        zh.add(line, chars=False)
        for ch in line:
            k = char_class(ord(ch))
            if ord(ch) >= 0x80 and k != C["Han"]:
                zh.chars[k][ord(ch)] += 1
    languages["zh"] = zh
    return languages


# A class counts in a language that writes it: one of its characters in 20, or punctuation and
# combining marks, written beside any script, a language has twenty of. A letter or two of
# another script in a dictionary say nothing of that script.
NATIVE_SHARE = 0.05
PUNCTUATION = {C["Edge"], C["Digit"], C["AsciiPunct"], C["Latin1Sym"], C["GeneralPunct"], C["CjkPunct"], C["Mark"]}


def native(lang, k):
    had = sum(lang.moves[k].values())
    if k in PUNCTUATION:
        return had >= 20
    total = sum(sum(c.values()) for c in lang.moves.values())
    return total > 0 and had >= NATIVE_SHARE * total


LAMBDA = 0.01  # the share of a class's or a move's likelihood spread over what was never seen
# What real text (almost) never holds costs the same in every script: a rare hanzi, of tens of
# thousands, no more than a rare letter, of a few hundred.
RARE_BITS = 20


def quarter_bits(p):
    return max(0, min(4 * RARE_BITS, round(-math.log2(p) * 4)))


def most_likely(languages, counts, k):
    """What follows in class k (characters or next classes), each as likely as in the language that
    writes k where it is most likely."""
    best = Counter()
    for lang in languages.values():
        table = counts(lang)[k]
        total = sum(table.values())
        if total == 0 or not native(lang, k):
            continue
        for key, w in table.items():
            best[key] = max(best[key], w / total)
    return best


def tables(languages):
    n = len(CLASSES)
    # A character's likelihood in its class: in the language where it is most likely, the
    # likelihoods then scaled to one. So a letter is as likely as it is in text of its own script,
    # however few languages write it.
    costs = {}
    floors = []
    for k in range(n):
        best = most_likely(languages, lambda lang: lang.chars, k)
        size = class_size(k)
        scale = sum(best.values())
        floors.append(quarter_bits(LAMBDA / size if scale else 1.0 / size))
        for cp, p in best.items():
            costs[cp] = quarter_bits((1 - LAMBDA) * p / scale + LAMBDA / size)
    # The moves between classes, likewise: from each class, each next one as likely as in the
    # language where it is most likely, scaled to one.
    moves = []
    for a in range(n):
        best = most_likely(languages, lambda lang: lang.moves, a)
        moves.append([best[b] for b in range(n)])
    # A class no text holds moves as text does after a blank; a combining mark as after a letter.
    for a in range(n):
        if sum(moves[a]) == 0:
            moves[a] = list(moves[C["Latin"] if a == C["Mark"] else C["Edge"]])
    matrix = []
    for a in range(n):
        scale = sum(moves[a])
        matrix.append([quarter_bits((1 - LAMBDA) * moves[a][b] / scale + LAMBDA / n) for b in range(n)])
    return costs, floors, matrix


def runs(costs, floors):
    """Runs of code points with their own cost; gaps of fewer than 8 are filled with the floor."""
    points = sorted(cp for cp in costs if costs[cp] != floors[char_class(cp)])
    out = []
    for cp in points:
        if out and cp - (out[-1][0] + len(out[-1][1])) < 8 and char_class(cp) == char_class(out[-1][0]):
            first, values = out[-1]
            while first + len(values) < cp:
                values.append(floors[char_class(first + len(values))])
            values.append(costs[cp])
        else:
            out.append((cp, [costs[cp]]))
    return out


def write(costs, floors, matrix):
    n = len(CLASSES)
    lines = [
        "#pragma once",
        "// Generated by scripts/gen-textsniff-tables.py from word and phrase lists of many languages: do",
        "// not edit. Costs are in quarter bits: -4 log2 of the likelihood.",
        "",
        "#include <cstdint>",
        "",
        "namespace zq::sniff {",
        "",
        "enum Class : std::uint8_t {",
    ]
    lines += [f"    {name}," for name in CLASSES]
    lines += ["};", f"constexpr int kClasses = {n};", ""]
    lines.append("// The class of each ASCII character.")
    lines.append("constexpr std::uint8_t kAsciiClass[128] = {")
    for row in range(0, 128, 16):
        lines.append("    " + " ".join(f"{char_class(cp)}," for cp in range(row, row + 16)))
    lines += ["};", ""]
    lines.append("// The classes past ASCII: each range runs to the next one's first code point.")
    lines.append("struct ClassRange {\n    char32_t first;\n    std::uint8_t cls;\n};")
    lines.append("constexpr ClassRange kClassRanges[] = {")
    merged = []
    for first, name in RANGES:
        if not merged or merged[-1][1] != C[name]:
            merged.append((first, C[name]))
    for i in range(0, len(merged), 6):
        lines.append("    " + " ".join(f"{{0x{f:X}, {k}}}," for f, k in merged[i:i + 6]))
    lines += ["};", ""]
    lines.append("// The cost of a character of each class that has none of its own below.")
    lines.append("constexpr std::uint8_t kFloor[kClasses] = {" + ", ".join(map(str, floors)) + "};")
    lines.append("")
    lines.append("// The cost of a class after another: kMove[before][after].")
    lines.append("constexpr std::uint8_t kMove[kClasses][kClasses] = {")
    for row in matrix:
        lines.append("    {" + ", ".join(map(str, row)) + "},")
    lines += ["};", ""]
    all_runs = runs(costs, floors)
    lines.append("// Characters with costs of their own: a run of code points from first, their costs at kCosts[at].")
    lines.append("struct CostRun {\n    char32_t first;\n    std::uint32_t count;\n    std::uint32_t at;\n};")
    lines.append("constexpr CostRun kCostRuns[] = {")
    at = 0
    row = []
    for first, values in all_runs:
        row.append(f"{{0x{first:X}, {len(values)}, {at}}},")
        at += len(values)
        if len(row) == 5:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines += ["};", "constexpr std::uint8_t kCosts[] = {"]
    flat = [v for _, values in all_runs for v in values]
    for i in range(0, len(flat), 32):
        lines.append("    " + ",".join(map(str, flat[i:i + 32])) + ",")
    lines += ["};", "", "} // namespace zq::sniff", ""]
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print(f"{OUT}: {len(all_runs)} runs, {len(flat)} costs", file=sys.stderr)


def main():
    costs, floors, matrix = tables(measure())
    write(costs, floors, matrix)


if __name__ == "__main__":
    main()
