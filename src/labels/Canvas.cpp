#include "labels/Canvas.h"

#include "labels/Fonts.h"
#include "labels/Sheets.h"
#include "labels/TextMarks.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Labels {

namespace {

constexpr double SizeStep = 0.25;

bool hasDevanagari(const QString& text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x900 && c.unicode() <= 0x97F; });
}

} // namespace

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

double Canvas::lineHeight(const QString& text, double pointSize, bool bold) const
{
    return QFontMetricsF(fontFor(text, pointSize, bold), m_painter.device()).lineSpacing() / m_dotsPerMm;
}

FittedLine Canvas::fit(const QString& text, double width, double pointSize, bool bold, double legible) const
{
    FittedLine fitted{text, pointSize};
    const double room = dots(width);
    auto advance = [&](double size) {
        return QFontMetricsF(fontFor(text, size, bold), m_painter.device()).horizontalAdvance(text);
    };
    double wide = advance(pointSize);
    if (wide <= room)
        return fitted;
    fitted.shrunk = true;
    // Widths grow with the size: start near the size that fits, then step down to it.
    double size = std::max(legible, std::floor(pointSize * room / wide / SizeStep) * SizeStep);
    wide = advance(size);
    while (wide > room && size > legible) {
        size = std::max(legible, size - SizeStep);
        wide = advance(size);
    }
    fitted.pointSize = size;
    if (wide > room) {
        const QFontMetricsF metrics(fontFor(text, size, bold), m_painter.device());
        fitted.text = metrics.elidedText(text, Qt::ElideRight, room);
        fitted.cut = true;
        // An ellipsis needs room too: with none, nothing is drawn.
        if (metrics.horizontalAdvance(fitted.text) > room)
            fitted.text.clear();
    }
    return fitted;
}

FittedLine Canvas::drawLine(
    const QRectF& box, const QString& text, double pointSize, bool bold, Qt::Alignment alignment)
{
    FittedLine fitted = fit(text, box.width(), pointSize, bold, LegiblePointSize);
    if (fitted.text.isEmpty())
        return fitted;
    const QFont font = fontFor(fitted.text, fitted.pointSize, bold);
    const QFontMetricsF metrics(font, m_painter.device());
    double x = dots(box.left());
    if (alignment & Qt::AlignRight)
        x = dots(box.right()) - metrics.horizontalAdvance(fitted.text);
    else if (alignment & Qt::AlignHCenter)
        x = dots(box.center().x()) - metrics.horizontalAdvance(fitted.text) / 2;
    m_painter.setFont(font);
    m_painter.setPen(m_marks && hasDevanagari(fitted.text) ? m_marks->mark(fitted.text) : QColor(Qt::black));
    m_painter.drawText(QPointF(x, dots(box.top()) + metrics.ascent()), fitted.text);
    return fitted;
}

std::vector<FittedLine> Canvas::drawBlock(const QRectF& box, QStringList lines, double pointSize, bool firstBold)
{
    const QString sample = lines.join(u' ');
    double size = pointSize;
    while (size > LegiblePointSize && lines.size() * lineHeight(sample, size, false) > box.height())
        size = std::max(LegiblePointSize, size - SizeStep);
    const double height = lineHeight(sample, size, false);
    const auto room = std::max<qsizetype>(1, qsizetype(box.height() / height));
    // The lines below the name that do not fit go on the last one that does.
    while (lines.size() > room) {
        const QString last = lines.takeLast();
        lines.last() += QStringLiteral(", ") + last;
    }
    std::vector<FittedLine> drawn;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF line(box.left(), box.top() + i * height, box.width(), height);
        drawn.push_back(drawLine(line, lines[i], size, firstBold && i == 0));
    }
    return drawn;
}

} // namespace Labels
