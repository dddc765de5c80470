#!/usr/bin/python3
"""Writes the C++ source of the Kruti Dev 010 layout table for src/hindi: each code point, its
Windows-1252 byte, the Unicode text it stands for, whether the converter writes it, its kind, and
for a piece cut out of a conjunct the letter it was cut from."""

import argparse
import os
import sys

import kruti_layout


def escaped(ch, quote):
    # Printable ASCII as itself: C++20 takes no universal character name for it.
    if 0x20 <= ord(ch) <= 0x7E:
        return "\\" + ch if ch in (quote, "\\") else ch
    return f"\\u{ord(ch):04X}"


def literal(text):
    return 'u"' + "".join(escaped(ch, '"') for ch in text) + '"'


def source(rows, layout_name):
    lines = [
        f"// Made from {layout_name} by tools/make_hindi_table.py at build time: change the table, not this file.",
        '#include "hindi/KrutiDevLayout.h"',
        "",
        "namespace hindi {",
        "",
        "namespace {",
        "",
        "constexpr LayoutRow Rows[] = {",
    ]
    for row in rows:
        byte = row.code.encode("cp1252")[0]
        code = "u'" + escaped(row.code, "'") + "'"
        typed = "true" if row.typed else "false"
        reads = literal(kruti_layout.reads(row))
        after = literal(kruti_layout.cut_from(row))
        lines.append(f'    {{{code}, 0x{byte:02X}, {reads}, {typed}, "{row.kind}", {after}}},')
    lines += [
        "};",
        "",
        "} // namespace",
        "",
        "std::span<const LayoutRow> krutiDevLayout()",
        "{",
        "    return Rows;",
        "}",
        "",
        "} // namespace hindi",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--layout", required=True, help="the layout table, KrutiDev010.tsv")
    parser.add_argument("--out", required=True, help="the C++ file to write")
    args = parser.parse_args()
    try:
        text = source(kruti_layout.load(args.layout), os.path.basename(args.layout))
    except kruti_layout.LayoutError as e:
        sys.exit(f"make_hindi_table: {e}")
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
