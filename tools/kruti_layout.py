"""The Kruti Dev 010 layout table, src/hindi/KrutiDev010.tsv: the font and the converter are both made from it.

One line a code point, tab-separated, after a header line:
  code   the character, as Windows-1252 decodes the byte
  draws  the Unicode text that the font draws on it (notation below)
  typed  yes: the operators' keyboard gives this code for what it draws, and the converter writes
         it; no: a second way of drawing the same thing, read but never written
  kind   vowel, consonant, half form, conjunct, vowel sign, sign, Devanagari digit, digit, punctuation
  note   what it is, in a few words

Notation in draws:
  [X]      a letter shaped with the piece, for the piece's position, and then left out: marks
           sit at the end of the glyph before them, the i-matra and the reph come out in the
           form and place they have beside a letter
  A - B    the outline of A less the outline of B, moved back by B's advance (the rakar stroke
           and the ya-phala exist in Noto only inside conjuncts)
  U+XXXX   a character that cannot be seen: U+200D (ZWJ) after a virama asks for the half form,
           U+0020 and U+00A0 are the spaces
"""

import re
from collections import namedtuple

Row = namedtuple("Row", "code draws typed kind note")

COLUMNS = ["code", "draws", "typed", "kind", "note"]
KINDS = ["vowel", "consonant", "half form", "conjunct", "vowel sign", "sign", "Devanagari digit", "digit",
         "punctuation"]
ZWJ = "\u200d"


class LayoutError(Exception):
    pass


def describe(ch):
    return f"'{ch}' (U+{ord(ch):04X})"


def unescape(cell):
    return re.sub(r"U\+([0-9A-F]{4})", lambda m: chr(int(m.group(1), 16)), cell)


def load(path):
    """The rows of the table, checked."""
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines or lines[0].split("\t") != COLUMNS:
        raise LayoutError(f"{path}: the first line must name the columns {', '.join(COLUMNS)}")
    rows = []
    seen = set()
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(COLUMNS):
            raise LayoutError(f"{path}:{number}: {len(cells)} cells, not {len(COLUMNS)}")
        code, draws, typed, kind, note = cells
        code, draws = unescape(code), unescape(draws)
        where = f"{path}:{number}"
        if len(code) != 1:
            raise LayoutError(f"{where}: the code {code!r} is not one character")
        if code in seen:
            raise LayoutError(f"{where}: a second row for {describe(code)}")
        seen.add(code)
        try:
            if len(code.encode("cp1252")) != 1:
                raise UnicodeEncodeError("cp1252", code, 0, 1, "not one byte")
        except UnicodeEncodeError:
            raise LayoutError(f"{where}: {describe(code)} is no Windows-1252 character")
        if not draws:
            raise LayoutError(f"{where}: {describe(code)} draws nothing")
        if typed not in ("yes", "no"):
            raise LayoutError(f"{where}: typed is {typed!r}, not yes or no")
        if kind not in KINDS:
            raise LayoutError(f"{where}: {kind!r} is no kind of the layout")
        rows.append(Row(code, draws, typed == "yes", kind, note))
    # The converter writes one code for each thing: two typed codes may read alike only where
    # they are cut from letters of different shapes (the rakar after a stem and under a letter).
    typed = {}
    for row in rows:
        if row.typed:
            key = (reads(row), cut_from(row))
            if key in typed:
                raise LayoutError(f"{path}: {describe(typed[key])} and {describe(row.code)} both typed for {key[0]!r}")
            typed[key] = row.code
    return rows


def parse(text):
    """Splits a row's drawing into (shaped text, context letter or None) for each operand."""
    operands = [t.strip() for t in text.split(" - ")] if " - " in text else [text]
    parsed = []
    for operand in operands:
        context = None
        if "[" in operand:
            start, end = operand.index("["), operand.index("]")
            context = operand[start + 1:end]
            operand = operand[:start] + context + operand[end + 1:]
        parsed.append((operand, context))
    return parsed


def reads(row):
    """The Unicode text a row stands for: what it draws, without the letters it is shaped beside,
    less what the second operand draws, and without the ZWJ that asks for a half form."""
    operands = []
    for operand in ([t.strip() for t in row.draws.split(" - ")] if " - " in row.draws else [row.draws]):
        operands.append(re.sub(r"\[[^]]*\]", "", operand))
    text = operands[0]
    for less in operands[1:]:
        for ch in less:
            if ch not in text:
                raise LayoutError(f"{describe(row.code)}: {less!r} is not part of {operands[0]!r}")
            text = text.replace(ch, "", 1)
    text = text.replace(ZWJ, "")
    if not text:
        raise LayoutError(f"{describe(row.code)} stands for nothing")
    return text


def cut_from(row):
    """For a piece drawn as a conjunct less its first letter (A - B), the letters of B; else empty."""
    if " - " not in row.draws:
        return ""
    return re.sub(r"\[([^]]*)\]", r"\1", row.draws.split(" - ")[1].strip())
