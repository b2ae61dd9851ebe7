#!/usr/bin/env python3
"""Writes src/platform/textsnifftables.h: how likely a text is in each group of languages that the
program's users write, measured on real text from Debian's packages (scripts/setup installs them):

- spell-checking dictionaries (hunspell-*, myspell-*) and wamerican: the words of ~70 languages;
- Chinese phrase lists with frequencies: rime-data-pinyin-simp (simplified) and
  rime-data-luna-pinyin (traditional);
- manual pages of many languages (manpages-zh, -ja, -fr, -de, -es, -ru, -pl, ... and the English
  ones): running text with its punctuation, spacing, digits and symbols;
- CLDR (unicode-cldr-core): the names, months, days, units and symbols' annotations of some 200
  languages in their own scripts, and each language's letters.

Within a group a text is a chain of tokens: each character past ASCII is its own token, an ASCII
character stands for its class (space, quote, digit, punctuation, letter, control). A token's cost
after the one before is an interpolated bigram: pairs seen often get their own cost, the rest back
off to the class that follows the class before and the character's share of its class.

Run it by hand after a change of the classes, the groups or the packages; the build uses the
committed output. With --tuning-texts FILE [per language] it writes texts of these same sources
instead, for setting the sniffer's margins and weights with bench_sniffscripts --texts FILE.
"""

import base64
import glob
import gzip
import math
import os
import pickle
import random
import re
import sys
import time
import unicodedata
import zlib
from collections import Counter, defaultdict

HUNSPELL = "/usr/share/hunspell"
MYSPELL = "/usr/share/myspell"
WORDLIST = "/usr/share/dict/american-english"
RIME_SIMPLIFIED = "/usr/share/rime-data/build/pinyin_simp.table.txt"
RIME_TRADITIONAL = "/usr/share/rime-data/build/luna_pinyin.table.txt"
MANPAGES = "/usr/share/man"
CLDR = "/usr/share/unicode/cldr/common"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "platform", "textsnifftables.h")

# The groups of languages and how often this program's users write each (a Chinese team's scripts:
# Chinese and English far ahead, every other language still possible). Each group's languages
# pool their text, each language by its weight.
GROUPS = ["zh", "en", "latin", "cyrillic", "greek", "arabic", "hebrew", "armenian", "georgian", "indic",
          "seasia", "ja", "ko", "other"]
PRIOR = {"zh": 0.55, "en": 0.25, "latin": 0.07, "cyrillic": 0.03, "greek": 0.008, "arabic": 0.012,
         "hebrew": 0.006, "armenian": 0.005, "georgian": 0.005, "indic": 0.012, "seasia": 0.012,
         "ja": 0.018, "ko": 0.012, "other": 0.01}
MAJOR = {"fr": 4, "de": 4, "es": 4, "pt": 3, "it": 3, "nl": 2, "pl": 2, "ru": 4, "uk": 2, "ar": 3, "fa": 2,
         "vi": 2, "tr": 2}

# Token classes. ASCII first (their tokens are one representative character each), then the
# classes past ASCII: the first code point of each range and its class; a range runs to the next.
CLASSES = ["Space", "Quote", "Digit", "Punct", "Letter", "Control",
           "Latin", "LatinSym", "NbSpace", "Mark", "Greek", "Cyrillic", "Armenian", "Hebrew", "Arabic",
           "OtherDigit", "OtherRtl", "Devanagari", "Bengali", "Gurmukhi", "Gujarati", "Oriya", "Tamil",
           "Telugu", "Kannada", "Malayalam", "Sinhala", "Thai", "Lao", "Tibetan", "Myanmar", "Georgian",
           "Hangul", "Ethiopic", "Khmer", "OtherLetters", "GeneralPunct", "Symbols", "CjkPunct", "Kana",
           "Bopomofo", "CjkCompat", "Han", "Yi", "Rare"]
C = {name: i for i, name in enumerate(CLASSES)}
ASCII_TOKEN = {C["Space"]: 0x20, C["Quote"]: 0x27, C["Digit"]: 0x30, C["Punct"]: 0x21, C["Letter"]: 0x61,
               C["Control"]: 0x01}
RANGES = [
    (0x80, "Rare"), (0xA0, "NbSpace"), (0xA1, "LatinSym"), (0xC0, "Latin"), (0xD7, "LatinSym"), (0xD8, "Latin"),
    (0xF7, "LatinSym"), (0xF8, "Latin"), (0x2B0, "Symbols"), (0x300, "Mark"), (0x370, "Greek"), (0x400, "Cyrillic"),
    (0x530, "Armenian"), (0x590, "Hebrew"), (0x600, "Arabic"), (0x660, "OtherDigit"), (0x66A, "Arabic"),
    (0x6F0, "OtherDigit"), (0x6FA, "Arabic"), (0x700, "OtherRtl"), (0x750, "Arabic"),
    (0x780, "OtherRtl"), (0x8A0, "Arabic"), (0x900, "Devanagari"), (0x980, "Bengali"),
    (0xA00, "Gurmukhi"), (0xA80, "Gujarati"), (0xB00, "Oriya"), (0xB80, "Tamil"), (0xC00, "Telugu"),
    (0xC80, "Kannada"), (0xD00, "Malayalam"), (0xD80, "Sinhala"), (0xE00, "Thai"), (0xE80, "Lao"),
    (0xF00, "Tibetan"), (0x1000, "Myanmar"), (0x10A0, "Georgian"), (0x1100, "Hangul"),
    (0x1200, "Ethiopic"), (0x13A0, "OtherLetters"), (0x1780, "Khmer"), (0x1800, "OtherLetters"),
    (0x19E0, "Khmer"), (0x1A00, "OtherLetters"), (0x1AB0, "Mark"), (0x1B00, "OtherLetters"),
    (0x1C80, "Cyrillic"), (0x1C90, "Georgian"), (0x1CC0, "OtherLetters"), (0x1D00, "Latin"), (0x1DC0, "Mark"),
    (0x1E00, "Latin"), (0x1F00, "Greek"), (0x2000, "NbSpace"), (0x200B, "GeneralPunct"), (0x202F, "NbSpace"),
    (0x2030, "GeneralPunct"), (0x205F, "NbSpace"), (0x2060, "GeneralPunct"), (0x2070, "Symbols"),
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
    (0xFF00, "CjkPunct"), (0xFF10, "Digit"), (0xFF1A, "CjkPunct"), (0xFFF0, "Rare"), (0x10000, "OtherLetters"),
    (0x1D000, "Symbols"), (0x1E000, "OtherLetters"), (0x1F000, "Symbols"), (0x1FC00, "Rare"),
    (0x20000, "Han"), (0x32000, "Rare"), (0x110000, "Rare"),
]
# Full-width digits are digits of Chinese text, in a class of their own.
RANGES[[r[0] for r in RANGES].index(0xFF10)] = (0xFF10, "OtherDigit")
END = 0x110000


def block_class(cp):
    lo, hi = 0, len(RANGES) - 1
    while lo < hi:
        mid = (lo + hi + 1) // 2
        if RANGES[mid][0] <= cp:
            lo = mid
        else:
            hi = mid - 1
    return C[RANGES[lo][1]]


def char_class(cp):
    if cp < 0x80:
        ch = chr(cp)
        if ch in " \t\r\n":
            return C["Space"]
        if ch in "'\"`":
            return C["Quote"]
        if cp < 0x20 or cp == 0x7F:
            return C["Control"]
        if ch.isdigit():
            return C["Digit"]
        if ch.isalpha():
            return C["Letter"]
        return C["Punct"]
    # Nobody writes what Unicode has not assigned, private use, surrogates or C1 controls.
    if unicodedata.category(chr(cp)) in ("Cn", "Co", "Cs", "Cc"):
        return C["Rare"]
    return block_class(cp)


def token(cp):
    return ASCII_TOKEN[ASCII_CLASS[cp]] if cp < 0x80 else cp


ASCII_CLASS = [char_class(cp) for cp in range(0x80)]
CLASS_OF = [0] * 0x10000
for _cp in range(0x10000):
    CLASS_OF[_cp] = char_class(_cp)


def cls(cp):
    return CLASS_OF[cp] if cp < 0x10000 else char_class(cp)


CLASS_SIZE = Counter(cls(cp) for cp in range(0x80, 0x10000))
CLASS_SIZE[C["Han"]] += 0x2A6E0 - 0x20000


# The script each class of letters counts for; kana counts thrice, as Japanese holds many kanji.
SCRIPT_OF_CLASS = {C["Letter"]: "latin", C["Latin"]: "latin", C["Han"]: "han", C["Kana"]: "ja",
                   C["Hangul"]: "ko", C["Cyrillic"]: "cyrillic", C["Greek"]: "greek", C["Arabic"]: "arabic",
                   C["Hebrew"]: "hebrew", C["Armenian"]: "armenian", C["Georgian"]: "georgian",
                   C["Thai"]: "seasia", C["Lao"]: "seasia", C["Myanmar"]: "seasia", C["Khmer"]: "seasia",
                   C["Tibetan"]: "seasia", C["OtherRtl"]: "other", C["Ethiopic"]: "other",
                   C["OtherLetters"]: "other", C["Yi"]: "other"}
SCRIPT_OF_CLASS.update({k: "indic" for k in range(C["Devanagari"], C["Sinhala"] + 1)})


def group_of_text(text, locale):
    """The group of a text of a locale, by the script most of its letters are in."""
    lang = locale.split("_")[0].split("-")[0]
    counts = Counter()
    for ch in text:
        script = SCRIPT_OF_CLASS.get(cls(ord(ch)))
        if script:
            counts[script] += 3 if script == "ja" else 1
    if not counts:
        return None
    script = counts.most_common(1)[0][0]
    if script == "han":
        return "ja" if lang == "ja" else ("ko" if lang == "ko" else "zh")
    if script == "latin":
        if lang == "en":
            return "en"
        if lang in ("zh", "ja", "ko"):
            return None
        return "latin"
    return script


class Counts:
    """Token counts of one language."""

    def __init__(self):
        self.pairs = Counter()
        self.total = 0.0
        # Of each character past ASCII: how often it starts a run of such characters after what is
        # no ASCII letter (a space, a quote, punctuation, a digit, the text's start), and how often
        # that run is the character alone, ended the same way.
        self.starts = Counter()
        self.lone = Counter()
        # And how often that run is the character twice ("谢谢"), ended the same way.
        self.twice = Counter()

    def add(self, text, weight=1.0):
        prev = 0x20
        tokens = [token(ord(ch)) for ch in text] + [0x20, 0x20]
        for i, t in enumerate(tokens[:-2]):
            self.pairs[(prev, t)] += weight
            if t >= 0x80 and apart(prev):
                self.starts[t] += weight
                if apart(tokens[i + 1]):
                    self.lone[t] += weight
                elif tokens[i + 1] == t and apart(tokens[i + 2]):
                    self.twice[t] += weight
            prev = t
        self.pairs[(prev, 0x20)] += weight
        self.total += weight * (len(text) + 1)


def apart(t):
    """Whether token t parts a character past ASCII from others: ASCII that is no letter."""
    return t < 0x80 and t != ASCII_TOKEN[C["Letter"]]


LANGS = defaultdict(Counts)  # (group, language) -> counts
RUNNING = defaultdict(Counts)  # group -> counts of running text (manual pages, CLDR) of all languages
running_text = False


def add(text, locale, weight=1.0, group=None):
    text = unicodedata.normalize("NFC", text)
    g = group or group_of_text(text, locale)
    if g is None:
        return
    LANGS[(g, locale.split("_")[0])].add(text, weight)
    if running_text:
        RUNNING[g].add(text, weight)


# ---- sources ------------------------------------------------------------------------------------

def dictionary_words(path):
    aff = path[:-4] + ".aff"
    raw = open(path, "rb").read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        encoding = "iso8859-1"
        if os.path.exists(aff):
            for line in open(aff, "rb").read().split(b"\n"):
                if line.startswith(b"SET "):
                    encoding = line[4:].strip().decode("ascii").lower()
                    break
        text = raw.decode(encoding, errors="replace")
    for line in text.lstrip("\ufeff").split("\n")[1:]:
        word = line.split("/")[0].split("\t")[0].strip()
        if word and "\ufffd" not in word:
            yield word


def read_dictionaries():
    seen = set()
    for path in sorted(glob.glob(os.path.join(HUNSPELL, "*.dic")) + glob.glob(os.path.join(MYSPELL, "*.dic"))):
        real = os.path.realpath(path)
        if real in seen:
            continue
        seen.add(real)
        locale = os.path.basename(real)[:-4]
        words = list(dictionary_words(real))
        # A word list is no running text: it counts as much as a tenth of one, however long, and
        # an even sample of it says as much as the whole.
        words = words[::max(1, len(words) // 30000)]
        weight = 20000.0 / max(1, len(words))
        for word in words:
            add(word, locale, weight)
    for word in open(WORDLIST, encoding="utf-8").read().split("\n")[::3]:
        if word:
            add(word, "en", 0.2)


def rime_rows(path):
    """The phrases of a phrase list with their frequencies. A frequency is a number as the list's
    maker wrote it: the commonest characters' in exponent form (4.82829e+06), some in decimals."""
    rows = []
    for line in open(path, encoding="utf-8"):
        if line.startswith("#"):
            continue
        parts = line.rstrip("\n").split("\t")
        if len(parts) < 3:
            continue
        try:
            freq = float(parts[2])
        except ValueError:
            continue
        if math.isfinite(freq) and freq > 0:
            rows.append((parts[0], freq))
    return rows


def rime(path, weight, group="zh"):
    rows = rime_rows(path)
    total = sum(freq for _, freq in rows)
    for word, freq in rows:
        add(word, "zh", weight * 3e6 * freq / total, group)


ROFF_FONT = re.compile(r"\\f(\[[^\]]*\]|\(..|.)|\\s[-+]?\d+|\\[&|^/,:%]|\\\*\(..|\\\*.|\\n.|\\k.|\\h'[^']*'")
ROFF_CHARS = {r"\(co": "©", r"\(em": "—", r"\(en": "–", r"\(lq": "“", r"\(rq": "”", r"\(oq": "‘",
              r"\(cq": "’", r"\(aq": "'", r"\(mu": "×", r"\(de": "°", r"\(+-": "±", r"\(Fo": "«",
              r"\(Fc": "»", r"\(bu": "•", r"\(rg": "®", r"\(tm": "™", r"\(hy": "-", r"\(dq": '"',
              r"\[co]": "©", r"\[em]": "—", r"\[en]": "–", r"\[lq]": "“", r"\[rq]": "”", r"\[Fo]": "«",
              r"\[Fc]": "»", r"\[mu]": "×", r"\[aq]": "'", r"\[bu]": "•", r"\[oq]": "‘", r"\[cq]": "’",
              r"\[rs]": "\\", r"\(rs": "\\", r"\-": "-", r"\e": "\\", r"\~": "\u00a0", r"\ ": "\u00a0",
              r"\[dq]": '"', r"\[de]": "°", r"\[r!]": "¡", r"\[r?]": "¿", r"\(r!": "¡", r"\(r?": "¿"}
ROFF_CHAR = re.compile("|".join(re.escape(k) for k in sorted(ROFF_CHARS, key=len, reverse=True)))


def manpage_lines(path):
    try:
        text = gzip.open(path).read().decode("utf-8")
    except (UnicodeDecodeError, OSError, EOFError):
        return
    for line in text.split("\n"):
        if not line:
            continue
        if line[0] in ".'":
            # A macro's arguments are text too (.SH, .B, .I, .TP's words).
            m = re.match(r"^[.']\s*(SH|SS|B|I|BI|BR|IB|IR|RB|RI)\s+(.*)$", line)
            if not m:
                continue
            line = m.group(2).replace('"', "")
        line = ROFF_CHAR.sub(lambda m: ROFF_CHARS[m.group(0)], line)
        line = ROFF_FONT.sub("", line).replace("\\", "").strip()
        if line:
            yield line


def read_manpages():
    for folder in sorted(glob.glob(os.path.join(MANPAGES, "*"))):
        name = os.path.basename(folder)
        english = name.startswith("man")
        locale = "en" if english else name
        pages = sorted(glob.glob(os.path.join(folder, "**", "*.gz"), recursive=True))
        # The English pages are many: a sample of them is plenty.
        if english:
            pages = pages[::20]
        for path in pages:
            for line in manpage_lines(path):
                add(line, locale, 1.0)


XML_TEXT = re.compile(r">([^<>]+)</")
EXEMPLAR = re.compile(r"<exemplarCharacters(?: type=\"(\w+)\")?[^>]*>\[([^\]]*)\]</exemplarCharacters>")


def unescape(text):
    return (text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&apos;", "'")
            .replace("&amp;", "&"))


PLACEHOLDER = re.compile(r"\{[0-9]+\}")


def home_group(locale):
    """The group of a locale's own script, by its exemplar letters."""
    raw = open(os.path.join(CLDR, "main", locale + ".xml"), encoding="utf-8").read()
    m = re.search(r"<exemplarCharacters>\[([^\]]*)\]</exemplarCharacters>", raw)
    return group_of_text(m.group(1) if m else "", locale) if m else None


def read_cldr():
    for path in sorted(glob.glob(os.path.join(CLDR, "main", "*.xml"))):
        locale = os.path.basename(path)[:-4]
        if locale == "root":
            continue
        raw = open(path, encoding="utf-8").read()
        for kind, chars in EXEMPLAR.findall(raw):
            if kind in ("", "auxiliary", "punctuation", "numbers"):
                chars = re.sub(r"\{[^}]*\}|\\u[0-9A-Fa-f]{4}|\\", "", unescape(chars))
                for ch in chars.split():
                    if len(ch) != 1 or ord(ch) < 0x80:
                        continue
                    if unicodedata.category(ch)[0] == "L":
                        # Each letter of the language, as a word of its own.
                        add(ch, locale, 0.1 if kind else 0.5)
                    elif kind in ("punctuation", "numbers"):
                        # Its punctuation and digits, alone as in a literal, and beside a word.
                        add(ch, locale, 0.5, home_group(locale))
        body = EXEMPLAR.sub("", raw)
        for text in XML_TEXT.findall(body):
            # Patterns hold their words and symbols around placeholders ("{0} Ω", "{0}×{1}").
            text = PLACEHOLDER.sub("", unescape(text)).strip()
            if text and not text.startswith("["):
                add(text, locale, 1.0)
    for path in sorted(glob.glob(os.path.join(CLDR, "annotations", "*.xml"))):
        locale = os.path.basename(path)[:-4]
        for m in re.finditer(r"<annotation cp=\"([^\"]+)\"( type=\"tts\")?>([^<]*)</annotation>",
                             open(path, encoding="utf-8").read()):
            for name in unescape(m.group(3)).split("|"):
                add(name.strip(), locale, 1.0)


def read_cldr_symbols():
    """The symbols CLDR names in each language (©, ×, «, emoji): text of that language holds them."""
    for path in sorted(glob.glob(os.path.join(CLDR, "annotations", "*.xml"))):
        locale = os.path.basename(path)[:-4]
        for m in re.finditer(r"<annotation cp=\"([^\"]+)\" type=\"tts\">([^<]*)</annotation>",
                             open(path, encoding="utf-8").read()):
            symbol = unescape(m.group(1))
            group = group_of_text(unescape(m.group(2)), locale)
            if group and any(ord(ch) >= 0x80 for ch in symbol):
                add(symbol, locale, 1.0, group)


# ---- tables -------------------------------------------------------------------------------------

SCALE = 1e6
QUOTED = 0.3
# Running text of every language holds symbols (©, ×, °, ±, µ, the no-break space), and Greek
# letters as units and in formulas: each group's text holds them, beside what its own sources hold
# (phrase lists and dictionaries none), at this many times the rate at which the manual pages and
# CLDR of all languages, pooled, do: a script's literals and comments hold symbols alone (a unit,
# a sign) more often than prose does.
SYMBOLS = 3.0
SYMBOL_CLASSES = {"LatinSym", "NbSpace", "GeneralPunct", "Symbols"}
HAN_PAIRS = 20000  # tokens of a language of weight 1 in its group


def pooled():
    """Each group's token pairs, each language by its weight, as if SCALE tokens each."""
    groups = {g: Counter() for g in GROUPS}
    raw = {g: Counter() for g in GROUPS}
    alone = {g: defaultdict(Counter) for g in GROUPS}
    symbols = Counter()
    symbol_classes = {C[k] for k in SYMBOL_CLASSES}

    def symbol(g, t):
        return t >= 0x80 and (cls(t) in symbol_classes or (g != "greek" and cls(t) == C["Greek"]))

    for g, counts in RUNNING.items():
        for (p, c), n in counts.pairs.items():
            if symbol(g, p) or symbol(g, c):
                symbols[(p, c)] += n
                if p == 0x20:
                    symbols[(0x27, c)] += QUOTED * n
                if c == 0x20:
                    symbols[(p, 0x27)] += QUOTED * n
    running_total = sum(counts.total for counts in RUNNING.values())
    # A language counts fully in the group of its own script; its text in another script (English
    # in Russian manual pages) only a little.
    home = {}
    for (g, lang), counts in LANGS.items():
        if counts.total > home.get(lang, (None, 0))[1]:
            home[lang] = (g, counts.total)
    for (g, lang), counts in LANGS.items():
        if counts.total < 200:
            continue
        weight = MAJOR.get(lang, 1) if home[lang][0] == g else 0.1
        if g == "zh" and lang != "zh":
            weight = 0.3
        # A language with little text (a few CLDR names) weighs as little as it has: a small
        # alphabet's rare letters stay rare.
        f = weight * SCALE / max(counts.total, SCALE)
        for t, n in counts.starts.items():
            alone[g]["starts"][t] += n * f
            alone[g]["raw"][t] += n
            alone[g]["lone"][t] += counts.lone[t] * f
            alone[g]["twice"][t] += counts.twice[t] * f
        for (p, c), n in counts.pairs.items():
            if p >= 0x80:
                alone[g]["follow"][p] += n * f
                if apart(c):
                    alone[g]["ends"][p] += n * f
                if c == p:
                    alone[g]["same"][p] += n * f
            groups[g][(p, c)] += n * f
            raw[g][(p, c)] += n
            # Scripts hold text in quotes: a literal starts and ends as a word does.
            if p == 0x20:
                groups[g][(0x27, c)] += QUOTED * n * f
                raw[g][(0x27, c)] += QUOTED * n
            if c == 0x20:
                groups[g][(p, 0x27)] += QUOTED * n * f
                raw[g][(p, 0x27)] += QUOTED * n
        print(f"{g}/{lang}: {counts.total:.0f} tokens", file=sys.stderr)
    mixed = {}
    for g in GROUPS:
        share = SYMBOLS * sum(groups[g].values()) / running_total
        mixed[g] = groups[g].copy()
        for key, n in symbols.items():
            mixed[g][key] += share * n
    return mixed, groups, raw, alone


def sq(bits):
    """Signed quarter bits."""
    return max(-127, min(127, round(4 * bits)))


def q(bits):
    """Quarter bits, as the tables keep costs."""
    return max(0, min(255, round(4 * bits)))


# The classes words are made of.
LETTERS = {C["Letter"], C["Latin"], C["Greek"], C["Cyrillic"], C["Armenian"], C["Hebrew"], C["Arabic"],
           C["OtherRtl"], C["Georgian"], C["Hangul"], C["Ethiopic"], C["Khmer"], C["OtherLetters"],
           C["Kana"], C["Han"], C["Yi"], C["Bopomofo"]} | set(range(C["Devanagari"], C["Myanmar"] + 1))


def group_tables(pairs, own, raw, g):
    """The tables of group g from its pairs with the symbols mixed in; own, without them, tells how
    often its text has a word of ASCII letters."""
    n = len(CLASSES)
    cls_moves = [[0.0] * n for _ in range(n)]
    own_moves = [[0.0] * n for _ in range(n)]
    for (p, c), w in own.items():
        own_moves[cls(p)][cls(c)] += w
    chars = Counter()
    for (p, c), w in pairs.items():
        cls_moves[cls(p)][cls(c)] += w
        if c >= 0x80:
            chars[c] += w
    class_total = Counter()
    for c, w in chars.items():
        class_total[cls(c)] += w
    # A character's share of its class, a little of it spread over the class's unseen characters.
    eps = 0.02
    char_cost = {}
    floor = []
    for k in range(n):
        size = max(1, CLASS_SIZE[k])
        floor.append(q(-math.log2((eps if class_total[k] else 1.0) / size)))
    for c, w in chars.items():
        k = cls(c)
        char_cost[c] = q(-math.log2((1 - eps) * w / class_total[k] + eps / max(1, CLASS_SIZE[k])))
    # A class after a class: every class is possible after every one, however rare.
    move = []
    all_total = sum(sum(row) for row in cls_moves)
    col = [sum(cls_moves[a][b] for a in range(n)) / all_total for b in range(n)]
    for a in range(n):
        row_total = sum(cls_moves[a])
        # What the group's text never does after a class costs some 16 bits; after a class its own
        # text never holds, every class is as likely as in its text at large.
        delta = 0.001 if sum(own_moves[a]) else 1.0
        row = []
        for b in range(n):
            base = 0.5 * col[b] + 0.5 / n
            if b == C["Rare"]:
                base = 1e-9
            p = (1 - delta) * cls_moves[a][b] / max(row_total, 1e-9) + delta * base
            row.append(q(-math.log2(max(p, 1e-18))))
        move.append(row)

    def backoff(p, c):
        base = move[cls(p)][cls(c)] / 4.0
        if c >= 0x80:
            base += char_cost.get(c, floor[cls(c)]) / 4.0
        return base

    # Pairs: interpolated (Witten-Bell) with the backoff. A context's unseen followers pay its
    # penalty; pairs whose cost differs from that by a bit or more are listed.
    followers = defaultdict(Counter)
    for (p, c), w in pairs.items():
        followers[p][c] += w
    contexts = {}
    listed = {}
    for p, nexts in followers.items():
        n_p = sum(nexts.values())
        types = sum(1 for c in nexts if raw[(p, c)] >= 1)
        raw_n = sum(raw[(p, c)] for c in nexts)
        if raw_n < 30:
            continue
        lam = types / (raw_n + types)
        # Hanzi after hanzi: phrase lists hold words, not what runs across them: half stays with
        # the characters' own likelihood.
        floor_lam = 0.5 if cls(p) == C["Han"] else 0.15
        lam = max(lam, floor_lam)
        penalty = -math.log2(lam)
        contexts[p] = q(penalty)
        for c, w in nexts.items():
            if raw[(p, c)] < 5 or p >= 0x10000 or c >= 0x10000:
                continue
            b = backoff(p, c)
            cost = -math.log2((1 - lam) * w / n_p + lam * 2 ** -b)
            if abs(cost - (penalty + b)) >= 1.5:
                listed[(p, c)] = q(cost)
    # A word of ASCII letters: its share of the group's words, a word starting where a letter (or a
    # hanzi, kana, ...) follows what is none.
    starts = Counter()
    for a in range(n):
        for b in LETTERS:
            if a not in LETTERS or (a == C["Letter"]) != (b == C["Letter"]):
                starts[b == C["Letter"]] += own_moves[a][b]
    ascii_word = q(-math.log2(max(starts[True], 1e-9) / max(starts[True] + starts[False], 1e-9)))
    # Of the hanzi pairs, the commonest words are plenty.
    han = sorted((k for k in listed if cls(k[0]) == C["Han"] and cls(k[1]) == C["Han"]),
                 key=lambda k: pairs[k], reverse=True)
    for k in han[HAN_PAIRS:]:
        del listed[k]
    return char_cost, floor, move, contexts, listed, ascii_word


# Greek letters are left out: alone, they are symbols (units, variables) in every language's text.
LONE_LETTERS = LETTERS - {C["Letter"], C["Greek"]}
LONE_SEEN = 5  # raw runs a character's own rate is pulled toward its class's by


def class_sums(a, fields):
    """Per class, the sums of the named counts over its letters that may stand alone."""
    sums = [dict.fromkeys(fields, 0.0) for _ in CLASSES]
    for t in a["starts"]:
        k = cls(t)
        if k in LONE_LETTERS:
            for f in fields:
                sums[k][f] += a[f][t]
    return sums


def lone_tables(a):
    """What a letter alone between ASCII that is no letter costs in group g beyond what the pairs
    make of it, in signed quarter bits: the pairs weigh its start and its end as if apart, but a
    letter that starts and ends words often may seldom stand alone (a Cyrillic 'д'), or the other
    way round. Per class, and per character where its own text tells."""
    sums = class_sums(a, ("starts", "lone", "ends", "follow", "raw"))
    floor = [0] * len(CLASSES)
    for k, m in enumerate(sums):
        if m["raw"] >= 30 and m["lone"] > 0 and m["ends"] > 0:
            floor[k] = -math.log2((m["lone"] / m["starts"]) / (m["ends"] / m["follow"]))
    costs = {}
    for t, s in a["starts"].items():
        k = cls(t)
        if k not in LONE_LETTERS or a["raw"][t] < 1 or t >= 0x10000:
            continue
        m = sums[k]
        if not m["lone"] or not m["ends"]:
            continue
        one = s / a["raw"][t]  # the weight of one run of it
        p_lone = (a["lone"][t] + LONE_SEEN * one * m["lone"] / m["starts"]) / (s + LONE_SEEN * one)
        p_end = (a["ends"][t] + LONE_SEEN * one * m["ends"] / m["follow"]) / (a["follow"][t] + LONE_SEEN * one)
        cost = -math.log2(max(p_lone, 1e-12) / p_end)
        if abs(cost - floor[k]) >= 0.5:
            costs[t] = cost
    return costs, floor


def twice_tables(a):
    """What a letter twice alone between ASCII that is no letter ("谢谢", "лл") costs in group g beyond
    what the pairs make of it, in signed quarter bits: the pairs see a letter after itself inside
    words, where a word of one letter twice may be common (Chinese) or unknown (small alphabets).
    Per class, and per character where its own text tells."""
    n = len(CLASSES)
    sums = class_sums(a, ("starts", "twice", "same", "ends", "follow", "raw"))
    floor = [0] * n
    rate = [None] * n
    for k, m in enumerate(sums):
        if m["raw"] >= 30 and m["same"] > 0 and m["ends"] > 0:
            # A class whose text never holds a letter twice alone holds it half a run's worth.
            rate[k] = max(m["twice"], 0.5 * m["starts"] / m["raw"]) / m["starts"]
            floor[k] = -math.log2(rate[k] / ((m["same"] / m["follow"]) * (m["ends"] / m["follow"])))
    costs = {}
    for t, s in a["starts"].items():
        k = cls(t)
        if rate[k] is None or a["raw"][t] < 1 or t >= 0x10000:
            continue
        m = sums[k]
        seen = LONE_SEEN * s / a["raw"][t]
        p_twice = (a["twice"][t] + seen * rate[k]) / (s + seen)
        p_same = (a["same"][t] + seen * m["same"] / m["follow"]) / (a["follow"][t] + seen)
        p_end = (a["ends"][t] + seen * m["ends"] / m["follow"]) / (a["follow"][t] + seen)
        cost = -math.log2(p_twice / (p_same * p_end))
        if abs(cost - floor[k]) >= 0.5:
            costs[t] = cost
    return costs, floor


def varint(v, out):
    while v >= 0x80:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    out.append(v)


def put_listed(items, out):
    """Code points with a byte each, sorted: a varint count, then each as the varint step from the
    last code point and its byte."""
    varint(len(items), out)
    last = 0
    for c, v in items:
        varint(c - last, out)
        out.append(v)
        last = c


def encoded(data):
    text = base64.b64encode(bytes(data)).decode("ascii")
    return ["    \"" + text[i:i + 100] + "\"" for i in range(0, len(text), 100)]


def write(tables, lone, twice):
    n = len(CLASSES)
    lines = [
        "#pragma once",
        "// Generated by scripts/gen-textsniff-tables.py from dictionaries, Chinese phrase lists, manual",
        "// pages and CLDR data in Debian's packages: do not edit. Costs are in quarter bits: -4 log2 of",
        "// the likelihood.",
        "",
        "#include <cstdint>",
        "",
        "namespace zq::sniff {",
        "",
        "enum Class : std::uint8_t {",
    ]
    lines += [f"    {name}," for name in CLASSES]
    lines += ["};", f"constexpr int kClasses = {n};", ""]
    lines.append("enum Group : std::uint8_t {")
    lines += [f"    G_{g}," for g in GROUPS]
    lines += ["};", f"constexpr int kGroups = {len(GROUPS)};", ""]
    lines.append("// How often the program's users write each group's languages, in quarter bits.")
    lines.append("constexpr std::uint8_t kPrior[kGroups] = {" + ", ".join(str(q(-math.log2(PRIOR[g]))) for g in GROUPS) + "};")
    lines.append("")
    lines.append("// Per group, what a word of lowercase ASCII letters costs beside text past ASCII.")
    lines.append("constexpr std::uint8_t kAsciiWord[kGroups] = {" + ", ".join(str(tables[g][5]) for g in GROUPS) + "};")
    lines.append("")
    lines.append("// The token of each ASCII character: one character stands for its class.")
    lines.append("constexpr std::uint8_t kAsciiToken[128] = {")
    for row in range(0, 128, 16):
        lines.append("    " + " ".join(f"0x{token(cp):02X}," for cp in range(row, row + 16)))
    lines += ["};", ""]
    lines.append("// The classes past ASCII: each range runs to the next one's first code point.")
    lines.append("struct ClassRange {\n    char32_t first;\n    std::uint8_t cls;\n};")
    lines.append("constexpr ClassRange kClassRanges[] = {")
    merged = []
    for cp in range(0x80, 0x10000):
        k = CLASS_OF[cp]
        if not merged or merged[-1][1] != k:
            merged.append((cp, k))
    for first, name in RANGES:
        if first >= 0x10000:
            k = C[name]
            if merged[-1][1] != k:
                merged.append((first, k))
    for i in range(0, len(merged), 8):
        lines.append("    " + " ".join(f"{{0x{f:X}, {k}}}," for f, k in merged[i:i + 8]))
    lines += ["};", ""]
    lines.append("// The class of each ASCII token.")
    lines.append("constexpr std::uint8_t kAsciiClass[128] = {")
    for row in range(0, 128, 16):
        lines.append("    " + " ".join(f"{char_class(cp)}," for cp in range(row, row + 16)))
    lines += ["};", ""]
    lines.append("// Per group: the cost of a class after another, kMove[group][before][after].")
    lines.append("constexpr std::uint8_t kMove[kGroups][kClasses][kClasses] = {")
    for g in GROUPS:
        lines.append("    {")
        for row in tables[g][2]:
            lines.append("        {" + ",".join(map(str, row)) + "},")
        lines.append("    },")
    lines += ["};", ""]
    lines.append("// Per group: the cost of a character of a class that has none of its own.")
    lines.append("constexpr std::uint8_t kFloor[kGroups][kClasses] = {")
    for g in GROUPS:
        lines.append("    {" + ",".join(map(str, tables[g][1])) + "},")
    lines += ["};", ""]
    # Characters: per group, varint count, then (varint delta of code point, cost) each.
    data = []
    pair_data = []
    for g in GROUPS:
        char_cost, floor, _, contexts, listed, _ = tables[g]
        # The reader looks up characters of the first plane; the rest cost their class's floor.
        own = sorted((c, v) for c, v in char_cost.items() if v != floor[cls(c)] and c < 0x10000)
        put_listed(own, data)
        # Contexts: varint count, then per context (varint delta, penalty, varint pair count, then
        # per pair (varint delta of the follower, cost)).
        by_context = defaultdict(list)
        for (p, c), v in listed.items():
            by_context[p].append((c, v))
        ctx = sorted(set(contexts) | set(by_context))
        ctx = [p for p in ctx if p < 0x10000]
        varint(len(ctx), pair_data)
        last = 0
        for p in ctx:
            varint(p - last, pair_data)
            last = p
            pair_data.append(contexts.get(p, 0))
            put_listed(sorted(by_context.get(p, [])), pair_data)
        print(f"{g}: {len(own)} characters, {len(ctx)} contexts, {len(listed)} pairs", file=sys.stderr)
    for name, how, table in (("Lone", "alone", lone), ("Twice", "twice", twice)):
        lines.append(f"// Per group: what a letter of a class {how} between ASCII that is no letter costs beyond what")
        lines.append("// its pairs make of it, in signed quarter bits.")
        lines.append(f"constexpr std::int8_t k{name}Floor[kGroups][kClasses] = {{")
        for g in GROUPS:
            lines.append("    {" + ",".join(str(sq(v)) for v in table[g][1]) + "},")
        lines += ["};", ""]
        listed_data = []
        for g in GROUPS:
            costs, floor = table[g]
            own = sorted((c, sq(v) + 128) for c, v in costs.items() if sq(v) != sq(floor[cls(c)]))
            put_listed(own, listed_data)
            print(f"{g}: {len(own)} letters {how}", file=sys.stderr)
        lines.append(f"// Per group, in base64: the letters {how} with costs of their own (a count, then each as the")
        lines.append("// varint step from the last code point and its cost plus 128).")
        lines.append(f"constexpr const char k{name}[] =")
        lines += encoded(listed_data)
        lines += [";", ""]
    lines.append("// Per group, in base64: the characters with costs of their own (a count, then each as the")
    lines.append("// varint step from the last code point and its cost).")
    lines.append("constexpr const char kChars[] =")
    lines += encoded(data)
    lines += [";", ""]
    lines.append("// Per group, in base64: the contexts (a count, then each as the varint step from the last")
    lines.append("// token, the cost of a follower not listed, and a count of followers listed with their cost,")
    lines.append("// each as the varint step from the last follower and its cost).")
    lines.append("constexpr const char kPairs[] =")
    lines += encoded(pair_data)
    lines += [";", "", "} // namespace zq::sniff", ""]
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print(f"{OUT}: {os.path.getsize(OUT)} bytes", file=sys.stderr)


def write_tuning_texts(path, per_language):
    """Texts of the tables' own sources, one "language<TAB>text" a line, for bench_sniffscripts
    --texts: a margin or a weight is set on these, never on the held-out texts. Lines of the manual
    pages, CLDR's names and patterns, and phrases of the simplified list by their frequency; the
    Chinese ones are named zh_... and four times as many."""
    texts = defaultdict(set)

    def put(language, text):
        text = text.strip()
        if text and len(text) <= 300 and "\t" not in text and any(ord(ch) >= 0x80 for ch in text):
            texts[language].add(text)

    for folder in sorted(glob.glob(os.path.join(MANPAGES, "*"))):
        name = os.path.basename(folder)
        if not name.startswith("man"):
            for page in sorted(glob.glob(os.path.join(folder, "**", "*.gz"), recursive=True)):
                for line in manpage_lines(page):
                    put("zh_man_" + name[3:] if name.startswith("zh") else "man_" + name, line)
    for xml in sorted(glob.glob(os.path.join(CLDR, "main", "*.xml"))):
        locale = os.path.basename(xml)[:-4]
        lang = locale.split("_")[0]
        for text in XML_TEXT.findall(EXEMPLAR.sub("", open(xml, encoding="utf-8").read())):
            text = PLACEHOLDER.sub("", unescape(text)).strip()
            if locale != "root" and not text.startswith("["):
                put("zh_cldr" if lang == "zh" else "cldr_" + lang, text)
    rows = rime_rows(RIME_SIMPLIFIED)
    for word in random.Random(1).choices([w for w, _ in rows], weights=[f for _, f in rows], k=2 * per_language):
        put("zh_rime", word)
    with open(path, "w", encoding="utf-8") as out:
        for language in sorted(texts):
            # An even sample, the same on every run.
            chosen = sorted(texts[language], key=lambda t: zlib.crc32(t.encode("utf-8")))
            for text in chosen[:per_language * (4 if language.startswith("zh") else 1)]:
                out.write(f"{language}\t{text}\n")


def main():
    if "--tuning-texts" in sys.argv:
        at = sys.argv.index("--tuning-texts")
        write_tuning_texts(sys.argv[at + 1], int(sys.argv[at + 2]) if len(sys.argv) > at + 2 else 3000)
        return
    # --cache FILE keeps what was read, for trying other weights without reading it all again.
    cache = sys.argv[sys.argv.index("--cache") + 1] if "--cache" in sys.argv else None
    global running_text
    if cache and os.path.exists(cache):
        langs, running = pickle.load(open(cache, "rb"))
        LANGS.update(langs)
        RUNNING.update(running)
    else:
        for name, read, running in (("dictionaries", read_dictionaries, False),
                                    ("phrase lists", lambda: (rime(RIME_SIMPLIFIED, 0.85),
                                                              rime(RIME_TRADITIONAL, 0.15)), False),
                                    ("manual pages", read_manpages, True), ("CLDR", read_cldr, True)):
            started = time.time()
            running_text = running
            read()
            print(f"{name}: {time.time() - started:.0f} s", file=sys.stderr)
        running_text = False
        if cache:
            pickle.dump((dict(LANGS), dict(RUNNING)), open(cache, "wb"))
    read_cldr_symbols()
    mixed, groups, raw, alone = pooled()
    tables = {g: group_tables(mixed[g], groups[g], raw[g], g) for g in GROUPS}
    lone = {g: lone_tables(alone[g]) for g in GROUPS}
    twice = {g: twice_tables(alone[g]) for g in GROUPS}
    write(tables, lone, twice)


if __name__ == "__main__":
    main()
