#!/usr/bin/python3
"""Makes the Kalvora Deva fonts: Devanagari drawn on the code points of the Kruti Dev 010 encoding.

Each code point of the layout table (src/hindi/KrutiDev010.tsv, read by kruti_layout.py, which
describes its notation) is described by a short Unicode string. HarfBuzz shapes it against Noto
Sans Devanagari and the glyphs it gives are merged into one outline on that code point. The
result has no GSUB, GPOS or GDEF table, so every renderer draws it glyph by glyph, exactly as
the texts were typed.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

import kruti_layout
from kruti_layout import ZWJ, describe, parse

# Half forms that the aa stem `k` completes into the full letter: their advance is the full
# letter's less the stem's, so that half + stem lands on the full letter's stem.
JOINS = {"ख", "घ", "ण", "थ", "ध", "भ", "श", "ष", "त्त", "क्ष"}


class BuildError(Exception):
    pass


def shape(hb_shape, font_path, texts):
    """Shapes each text; returns, for each, its glyphs as dicts of g, ax, dx, dy."""
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write("\n".join(texts) + "\n")
        name = f.name
    try:
        out = subprocess.run(
            [hb_shape, "--output-format=json", "--no-glyph-names", "--script=deva", "--language=hi",
             "--direction=ltr", "--text-file=" + name, font_path],
            check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(name)
    lines = [line for line in out.splitlines() if line.strip()]
    if len(lines) != len(texts):
        raise BuildError(f"hb-shape gave {len(lines)} results for {len(texts)} texts")
    return [json.loads(line) for line in lines]


class Source:
    """Noto Sans Devanagari of one weight, and the shaping of the layout's strings against it."""

    def __init__(self, path, hb_shape):
        from fontTools.ttLib import TTFont

        self.path = path
        self.font = TTFont(path)
        self.glyph_set = self.font.getGlyphSet()
        self.order = self.font.getGlyphOrder()
        cmap = self.font.getBestCmap()
        self.virama = cmap.get(0x094D)
        self.dotted_circle = cmap.get(0x25CC)
        self.hb_shape = hb_shape
        self.shaped = {}

    def shape_all(self, texts):
        wanted = sorted({t for t in texts if t not in self.shaped})
        if wanted:
            for text, glyphs in zip(wanted, shape(self.hb_shape, self.path, wanted)):
                self.shaped[text] = glyphs

    def name(self, gid):
        return self.order[gid]

    def has_outline(self, name):
        from fontTools.pens.boundsPen import ControlBoundsPen

        pen = ControlBoundsPen(self.glyph_set)
        self.glyph_set[name].draw(pen)
        return pen.bounds is not None


def placed_glyphs(source, operand, context, ch):
    """The glyphs of one operand as (name, x, y), and its advance."""
    glyphs = source.shaped[operand]
    dropped = set()
    if context is not None:
        context_gids = [g["g"] for g in source.shaped[context]]
        for gid in context_gids:
            index = next((i for i, g in enumerate(glyphs) if g["g"] == gid and i not in dropped), None)
            if index is None:
                raise BuildError(f"shaping {operand!r} against {source.path} fuses the letter {context!r} "
                                 f"with the piece for {describe(ch)}")
            dropped.add(index)
    placed = []
    x = 0
    for i, g in enumerate(glyphs):
        if i in dropped:
            continue
        name = source.name(g["g"])
        if g["g"] == 0:
            raise BuildError(f"{source.path} has no glyph for {operand!r}, needed for Kruti Dev 010 {describe(ch)}")
        if name == source.dotted_circle:
            raise BuildError(f"{source.path} cannot shape {operand!r} (needed for {describe(ch)}) as one cluster")
        if name == source.virama and ch != "~":
            raise BuildError(f"{source.path} has no half form or conjunct glyph for {operand!r}, "
                             f"needed for Kruti Dev 010 {describe(ch)}")
        if source.has_outline(name):
            placed.append((name, x + g["dx"], g["dy"]))
        x += g["ax"]
    return placed, x


class Flattener:
    """A pen that turns an outline into polygons, for the outline arithmetic."""

    STEPS = 12

    def __init__(self, glyph_set, dx, dy):
        from fontTools.pens.basePen import BasePen

        flattener = self

        class Pen(BasePen):
            def _moveTo(self, p):
                flattener.current = [p]

            def _lineTo(self, p):
                flattener.current.append(p)

            def _qCurveToOne(self, p1, p2):
                p0 = flattener.current[-1]
                for i in range(1, Flattener.STEPS + 1):
                    t = i / Flattener.STEPS
                    u = 1 - t
                    flattener.current.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                                              u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))

            def _curveToOne(self, p1, p2, p3):
                p0 = flattener.current[-1]
                for i in range(1, Flattener.STEPS + 1):
                    t = i / Flattener.STEPS
                    u = 1 - t
                    flattener.current.append(
                        (u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                         u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))

            def _closePath(self):
                if len(flattener.current) > 2:
                    flattener.polygons.append(flattener.current)
                flattener.current = []

            _endPath = _closePath

        self.pen = Pen(glyph_set)
        self.dx, self.dy = dx, dy
        self.polygons = []
        self.current = []

    def scaled(self, scale):
        return [[(round((x + self.dx) * scale), round((y + self.dy) * scale)) for x, y in polygon]
                for polygon in self.polygons]


def polygons_of(source, placed, shift, scale):
    result = []
    for name, x, y in placed:
        flattener = Flattener(source.glyph_set, x - shift, y)
        source.glyph_set[name].draw(flattener.pen)
        result += flattener.scaled(scale)
    return result


def difference(source, minuend, subtrahend, shift):
    """minuend less subtrahend, both moved left by shift; polygons in font units."""
    import pyclipper

    scale = 64
    clipper = pyclipper.Pyclipper()
    clipper.AddPaths(polygons_of(source, minuend, shift, scale), pyclipper.PT_SUBJECT, True)
    clipper.AddPaths(polygons_of(source, subtrahend, shift, scale), pyclipper.PT_CLIP, True)
    rest = clipper.Execute(pyclipper.CT_DIFFERENCE, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO)
    # Where the two outlines differ only by rounding, hairlines are left: opening the shape
    # (shrink, then grow back) removes them.
    width = 6 * scale
    offset = pyclipper.PyclipperOffset()
    offset.AddPaths(rest, pyclipper.JT_ROUND, pyclipper.ET_CLOSEDPOLYGON)
    shrunk = offset.Execute(-width)
    offset = pyclipper.PyclipperOffset()
    offset.AddPaths(shrunk, pyclipper.JT_ROUND, pyclipper.ET_CLOSEDPOLYGON)
    opened = offset.Execute(width)
    clipper = pyclipper.Pyclipper()
    clipper.AddPaths(opened, pyclipper.PT_SUBJECT, True)
    clipper.AddPaths(rest, pyclipper.PT_CLIP, True)
    kept = clipper.Execute(pyclipper.CT_INTERSECTION, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO)
    kept = pyclipper.CleanPolygons(kept, 0.5 * scale)
    return [[(x / scale, y / scale) for x, y in polygon] for polygon in kept if len(polygon) > 2]


def build_glyph(source, ch, text):
    """The outline (a TrueType glyph) and advance for one row."""
    from fontTools.pens.recordingPen import DecomposingRecordingPen
    from fontTools.pens.transformPen import TransformPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    operands = parse(text)
    pen = TTGlyphPen(None)
    if len(operands) == 1:
        operand, context = operands[0]
        placed, advance = placed_glyphs(source, operand, context, ch)
        for name, x, y in placed:
            recording = DecomposingRecordingPen(source.glyph_set)
            source.glyph_set[name].draw(recording)
            recording.replay(TransformPen(pen, (1, 0, 0, 1, x, y)))
        return pen.glyph(), advance
    (minuend_text, minuend_context), (subtrahend_text, subtrahend_context) = operands
    minuend, minuend_advance = placed_glyphs(source, minuend_text, minuend_context, ch)
    subtrahend, subtrahend_advance = placed_glyphs(source, subtrahend_text, subtrahend_context, ch)
    polygons = difference(source, minuend, subtrahend, subtrahend_advance)
    if not polygons:
        raise BuildError(f"{minuend_text!r} and {subtrahend_text!r} in {source.path} leave nothing for {describe(ch)}")
    for polygon in polygons:
        # TrueType outer contours run clockwise; Clipper gives them counter-clockwise.
        points = list(reversed(polygon))
        pen.moveTo(points[0])
        for p in points[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph(), minuend_advance - subtrahend_advance


def join_advance(source, letter, stem_advance):
    full = source.shaped[letter]
    return sum(g["ax"] for g in full) - stem_advance


def glyph_name(ch):
    return f"uni{ord(ch):04X}"


# The C1 controls that a Windows-1252 byte 0x80-0x9F becomes when it is read as Latin-1.
def latin1_alias(ch):
    try:
        byte = ch.encode("cp1252")
    except UnicodeEncodeError:
        return None
    if len(byte) == 1 and 0x80 <= byte[0] <= 0x9F:
        return chr(byte[0])
    return None


def name_record(font, name_id):
    record = font["name"].getName(name_id, 3, 1, 0x409)
    return record.toUnicode() if record else None


def build_font(layout, source, style, version):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    texts = []
    for ch, text, _ in layout:
        for operand, context in parse(text):
            texts.append(operand)
            if context:
                texts.append(context)
    texts += sorted(JOINS)
    source.shape_all(texts)

    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    advances = {".notdef": 500}
    cmap = {}
    stem_advance = None
    for ch, text, _ in layout:
        glyph, advance = build_glyph(source, ch, text)
        if ch == "k":
            stem_advance = advance
        name = glyph_name(ch)
        glyphs[name] = glyph
        advances[name] = advance
        cmap[ord(ch)] = name
        alias = latin1_alias(ch)
        if alias:
            cmap[ord(alias)] = name
    for ch, text, _ in layout:
        letter = text[:-2] if text.endswith("्" + ZWJ) else None
        if letter in JOINS:
            advances[glyph_name(ch)] = join_advance(source, letter, stem_advance)

    noto = source.font
    fb = FontBuilder(noto["head"].unitsPerEm, isTTF=True)
    order = list(glyphs)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    metrics = {}
    for name in order:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        metrics[name] = (advances[name], glyph.xMin if glyph.numberOfContours else 0)
    fb.setupHorizontalMetrics(metrics)
    hhea = noto["hhea"]
    fb.setupHorizontalHeader(ascent=hhea.ascent, descent=hhea.descent, lineGap=hhea.lineGap)

    bold = style == "Bold"
    family = "Kalvora Deva"
    ps_name = f"KalvoraDeva-{style}"
    copyright_line = name_record(noto, 0)
    fb.setupNameTable({
        "copyright": copyright_line,
        "familyName": family,
        "styleName": style,
        "uniqueFontIdentifier": f"{version};KLVA;{ps_name}",
        "fullName": f"{family} {style}",
        "version": f"Version {version}",
        "psName": ps_name,
        "designer": name_record(noto, 9) or "",
        "description": "Devanagari glyphs on the code points of a legacy 8-bit Hindi typewriter encoding, "
                       "drawn without shaping.",
        "licenseDescription": "This Font Software is licensed under the SIL Open Font License, Version 1.1. "
                              "This license is available with a FAQ at: https://openfontlicense.org",
        "licenseInfoURL": "https://openfontlicense.org",
    }, mac=False)
    os2 = noto["OS/2"]
    fb.setupOS2(
        version=4, achVendID="KLVA", usWeightClass=700 if bold else 400, fsType=0,
        fsSelection=(0x20 if bold else 0x40), sTypoAscender=os2.sTypoAscender, sTypoDescender=os2.sTypoDescender,
        sTypoLineGap=os2.sTypoLineGap, usWinAscent=os2.usWinAscent, usWinDescent=os2.usWinDescent,
        sxHeight=getattr(os2, "sxHeight", 0), sCapHeight=getattr(os2, "sCapHeight", 0),
        ulUnicodeRange1=0b11, ulCodePageRange1=0b1, panose=os2.panose)
    fb.setupPost(keepGlyphNames=False)
    fb.font["head"].macStyle = 1 if bold else 0
    fb.font["head"].fontRevision = float(version)
    return fb.font


def check_names(font):
    for record in font["name"].names:
        text = record.toUnicode()
        for banned in ("noto", "kruti"):
            if banned in text.lower():
                raise BuildError(f"name {record.nameID} of the new font names {banned!r}: {text}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--layout", required=True, help="the layout table, KrutiDev010.tsv")
    parser.add_argument("--hb-shape", required=True)
    parser.add_argument("--regular", required=True, help="NotoSansDevanagari-Regular.ttf")
    parser.add_argument("--bold", required=True, help="NotoSansDevanagari-Bold.ttf")
    parser.add_argument("--licence", required=True, help="the text of the SIL Open Font License 1.1")
    parser.add_argument("--out", required=True, help="folder for the fonts and OFL.txt")
    parser.add_argument("--version", default="1.000")
    args = parser.parse_args()

    try:
        layout = [(row.code, row.draws, row.note) for row in kruti_layout.load(args.layout)]
        os.makedirs(args.out, exist_ok=True)
        copyright_lines = []
        for style, path in (("Regular", args.regular), ("Bold", args.bold)):
            source = Source(path, args.hb_shape)
            font = build_font(layout, source, style, args.version)
            check_names(font)
            font.save(os.path.join(args.out, f"KalvoraDeva-{style}.ttf"))
            line = name_record(source.font, 0)
            if line and line not in copyright_lines:
                copyright_lines.append(line)
        with open(args.licence, encoding="utf-8") as f:
            licence = f.read()
        with open(os.path.join(args.out, "OFL.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(copyright_lines) + "\n")
            f.write("Kalvora Deva: the same outlines rearranged on the code points of a legacy Hindi encoding.\n\n")
            f.write(licence)
    except (BuildError, kruti_layout.LayoutError) as e:
        sys.exit(f"make_hindi_font: {e}")
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"make_hindi_font: {e}")


if __name__ == "__main__":
    main()
