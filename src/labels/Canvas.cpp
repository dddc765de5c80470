/*
 * Draws lines and blocks of text at millimetre positions, converting them to the device's dots and
 * shrinking or cutting what is too wide. A block picks one size and passes its lines on one by
 * one; a line goes straight to the painter when a cheap upper bound on its width fits, and is
 * otherwise shaped, fitted and drawn from glyph runs. Faces, and the glyphs of texts that come
 * back, are cached between calls. The painter's font and pen are mirrored in members, so a change
 * made straight on the painter goes unnoticed here.
 */
#include "labels/Canvas.h"

#include "labels/Fonts.h"
#include "labels/Sheets.h"
#include "labels/TextMarks.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Labels {

namespace {

// In points: the step between sizes when shrinking, and the grain of the cache keys. Sizes
// rounding to the same quarter share an entry: 9.0 and 9.1 both give 36.
constexpr double SizeStep = 0.25;
// How many shaped texts are kept for drawing again.
constexpr qsizetype KeptTexts = 4096;

// One character of the block is enough, so a mixed text is set whole in the Devanagari face.
bool hasDevanagari(const QString& text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x900 && c.unicode() <= 0x97F; });
}

} // namespace

// The painter must already be active, since its device gives the scale: 254 dots per inch make 10
// dots per millimetre. The horizontal resolution serves for heights too.
Canvas::Canvas(QPainter& painter, TextMarks* marks)
    : m_painter(painter)
    , m_marks(marks)
    , m_dotsPerMm(painter.device()->logicalDpiX() / 25.4)
{
}

QRectF Canvas::dots(const QRectF& mm) const
{
    return {dots(mm.x()), dots(mm.y()), dots(mm.width()), dots(mm.height())};
}

QFont Canvas::fontFor(const QString& text, double pointSize, bool bold)
{
    return printFont(hasDevanagari(text), pointSize, bold);
}

const Canvas::Face& Canvas::face(const QString& text, double pointSize, bool bold) const
{
    const bool devanagari = hasDevanagari(text);
    const auto key = std::make_tuple(devanagari, qRound(pointSize / SizeStep), bold);
    auto found = m_faces.find(key);
    if (found == m_faces.end()) {
        Face made;
        made.font = QFont(printFont(devanagari, pointSize, bold), m_painter.device());
        const QFontMetricsF metrics(made.font, m_painter.device());
        made.ascent = metrics.ascent();
        made.lineSpacing = metrics.lineSpacing();
        // A std::map leaves its entries in place as it grows, so the reference returned, and the
        // address setFace compares, stay valid while the canvas lives.
        found = m_faces.emplace(key, std::move(made)).first;
    }
    return found->second;
}

// Shaping joins letters and puts signs over and under them: a text is never wider than its
// characters' own advances side by side, which is known without shaping it. The margin covers
// kerning and the short i's forms.
double Canvas::widthAtMost(const Face& face, const QString& text) const
{
    constexpr double Margin = 1.1;
    double width = 0;
    for (QChar c : text) {
        // Half of a surrogate pair has no advance of its own: no bound is given, and drawLine
        // shapes the text instead.
        if (c.isSurrogate())
            return -1;
        auto found = face.advances.constFind(c.unicode());
        if (found == face.advances.cend())
            found
                = face.advances.insert(c.unicode(), QFontMetricsF(face.font, m_painter.device()).horizontalAdvance(c));
        width += *found;
    }
    return width * Margin;
}

void Canvas::setFace(const Face& face)
{
    if (m_face != &face) {
        m_painter.setFont(face.font);
        m_face = &face;
    }
}

void Canvas::setColour(const QColor& colour)
{
    // Until the first call m_colour is invalid, so the pen is set whatever the colour asked for.
    if (m_colour != colour || !m_colour.isValid()) {
        m_painter.setPen(colour);
        m_colour = colour;
    }
}

double Canvas::lineHeight(const QString& text, double pointSize, bool bold) const
{
    return face(text, pointSize, bold).lineSpacing / m_dotsPerMm;
}

QString Canvas::shapeKey(const QString& text, double pointSize, bool bold)
{
    // Size and weight take exactly two characters at the end, so different texts cannot share a
    // key. Bold at 9 points adds character 36 and a b.
    QString key = text;
    key += QChar(char16_t(qRound(pointSize / SizeStep)));
    key += bold ? u'b' : u'r';
    return key;
}

bool Canvas::seenBefore(const QString& key) const
{
    if (m_seen.size() >= KeptTexts * 4)
        m_seen.clear();
    // A set that already holds the key does not grow, so an unchanged size means the text was met
    // earlier.
    const qsizetype before = m_seen.size();
    m_seen.insert(key);
    return m_seen.size() == before;
}

std::shared_ptr<const Canvas::Shaped> Canvas::shape(const QString& text, double pointSize, bool bold, bool keep) const
{
    const QString key = keep ? shapeKey(text, pointSize, bold) : QString();
    if (keep) {
        if (const auto kept = m_shaped.constFind(key); kept != m_shaped.cend())
            return *kept;
    }
    QTextLayout layout(text, face(text, pointSize, bold).font, m_painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    auto shaped = std::make_shared<Shaped>();
    if (line.isValid()) {
        shaped->width = line.naturalTextWidth();
        shaped->ascent = line.ascent();
        shaped->runs = layout.glyphRuns();
    }
    if (keep) {
        // The whole cache is dropped when full. Callers hold their glyphs by shared_ptr, so a line
        // being drawn keeps its own.
        if (m_shaped.size() >= KeptTexts)
            m_shaped.clear();
        m_shaped.insert(key, shaped);
    }
    return shaped;
}

std::pair<FittedLine, std::shared_ptr<const Canvas::Shaped>> Canvas::fitShaped(
    const QString& text, double width, double pointSize, bool bold, double legible, bool keep) const
{
    FittedLine fitted{text, pointSize};
    const double room = dots(width);
    std::shared_ptr<const Shaped> shaped = shape(text, pointSize, bold, keep);
    if (shaped->width <= room)
        return {fitted, std::move(shaped)};
    fitted.shrunk = true;
    // Widths grow with the size: start near the size that fits, then step down to it.
    double size = std::max(legible, std::floor(pointSize * room / shaped->width / SizeStep) * SizeStep);
    // A text 120 dots wide at 10 points, with room for 100, starts at 8.25, which is 8.33 rounded
    // down to a quarter. It is measured again because the estimate takes widths as strictly
    // proportional to size.
    shaped = shape(text, size, bold, keep);
    while (shaped->width > room && size > legible) {
        size = std::max(legible, size - SizeStep);
        shaped = shape(text, size, bold, keep);
    }
    fitted.pointSize = size;
    // Too wide even at the smallest size, the text loses its end and is shaped once more, so that
    // the glyphs match the text reported.
    if (shaped->width > room) {
        const QFontMetricsF metrics(face(text, size, bold).font, m_painter.device());
        fitted.text = metrics.elidedText(text, Qt::ElideRight, room);
        fitted.cut = true;
        shaped = shape(fitted.text, size, bold, keep);
        // An ellipsis needs room too: with none, nothing is drawn.
        if (shaped->width > room)
            fitted.text.clear();
    }
    return {fitted, std::move(shaped)};
}

FittedLine Canvas::fit(const QString& text, double width, double pointSize, bool bold, double legible) const
{
    // Nothing is kept: texts that are merely measured do not push out the glyphs stored for
    // drawing.
    return fitShaped(text, width, pointSize, bold, legible, false).first;
}

FittedLine Canvas::drawLine(
    const QRectF& box, const QString& text, double pointSize, bool bold, Qt::Alignment alignment, Recurrence recurs)
{
    const QColor colour = m_marks && hasDevanagari(text) ? m_marks->mark(text) : QColor(Qt::black);
    // Most texts fit with room to spare: drawn as they are, each is shaped once, by the painter.
    const Face& nominal = face(text, pointSize, bold);
    // The first meeting records the key and leaves keep false, the second stores the glyphs, and
    // later ones find them in m_shaped until it is cleared. Other values of recurs skip the key
    // altogether.
    bool keep = false;
    if (recurs == Recurrence::Sometimes) {
        const QString key = shapeKey(text, pointSize, bold);
        keep = m_shaped.contains(key) || seenBefore(key);
    }
    // Left alignment can do with a bound on the width; the others need the exact width, which
    // takes shaping.
    if (alignment == Qt::AlignLeft && !keep) {
        const double most = widthAtMost(nominal, text);
        if (most >= 0 && most <= dots(box.width())) {
            setFace(nominal);
            setColour(colour);
            m_painter.drawText(QPointF(dots(box.left()), dots(box.top()) + nominal.ascent), text);
            return {text, pointSize};
        }
    }
    auto [fitted, shaped] = fitShaped(text, box.width(), pointSize, bold, LegiblePointSize, keep);
    if (fitted.text.isEmpty())
        return fitted;
    double x = dots(box.left());
    if (alignment & Qt::AlignRight)
        x = dots(box.right()) - shaped->width;
    else if (alignment & Qt::AlignHCenter)
        x = dots(box.center().x()) - shaped->width / 2;
    // The line's top at the box's top: the font's baseline an ascent below, the glyphs' origin
    // the line's own ascent above that.
    const QPointF origin(x, dots(box.top()) + face(fitted.text, fitted.pointSize, bold).ascent - shaped->ascent);
    // A marked text cut short still carries the words it shows.
    if (m_marks && fitted.text != text && hasDevanagari(fitted.text))
        setColour(m_marks->mark(fitted.text));
    else
        setColour(colour);
    // Glyph runs carry their own fonts, so setFace is not called and m_face still names the
    // painter's font.
    for (const QGlyphRun& run : shaped->runs)
        m_painter.drawGlyphRun(origin, run);
    return fitted;
}

std::vector<FittedLine> Canvas::drawBlock(const QRectF& box, std::vector<LabelLine> lines, double pointSize)
{
    // The texts together choose the face that gives the height: one Devanagari line sets the
    // spacing for the whole block.
    QString sample;
    for (const LabelLine& line : lines)
        sample += line.text;
    double size = pointSize;
    while (size > LegiblePointSize && double(lines.size()) * lineHeight(sample, size, false) > box.height())
        size = std::max(LegiblePointSize, size - SizeStep);
    const double height = lineHeight(sample, size, false);
    const auto room = std::max<std::size_t>(1, std::size_t(box.height() / height));
    // The lines below the name that do not fit go on the last one that does.
    while (lines.size() > room) {
        // Joining from the end keeps the order: with room for three, A to E become A, B and "C, D,
        // E". As room is at least 1, a line is left to join to.
        const QString last = lines.back().text;
        lines.pop_back();
        lines.back().text += QStringLiteral(", ") + last;
        lines.back().recurs = Recurrence::Sometimes;
    }
    std::vector<FittedLine> drawn;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QRectF line(box.left(), box.top() + double(i) * height, box.width(), height);
        // A line too wide for the box is shrunk further on its own, so sizes can differ within a
        // block while the spacing stays even.
        drawn.push_back(drawLine(line, lines[i].text, size, lines[i].bold, Qt::AlignLeft, lines[i].recurs));
    }
    return drawn;
}

} // namespace Labels
