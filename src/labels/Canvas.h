#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace Labels {

class TextMarks;

// A line of text made to fit a width: shrunk, down to the legible size, then cut with an ellipsis.
struct FittedLine {
    QString text;
    double pointSize = 0;
    bool shrunk = false;
    bool cut = false;
};

// A page being drawn: lengths in millimetres from its top left corner, texts in our fonts.
class Canvas {
public:
    // marks, when given, gets every Devanagari text drawn, for the PDF's words.
    Canvas(QPainter& painter, TextMarks* marks);

    QPainter& painter() { return m_painter; }
    double dots(double mm) const { return mm * m_dotsPerMm; }
    QRectF dots(const QRectF& mm) const;

    // The font a text is drawn in: Noto Sans Devanagari for one with Devanagari in it.
    static QFont fontFor(const QString& text, double pointSize, bool bold);
    // The height of a line of text at that size, in millimetres.
    double lineHeight(const QString& text, double pointSize, bool bold) const;
    FittedLine fit(const QString& text, double width, double pointSize, bool bold, double legible) const;
    // Draws the line with its top at the box's top, fitted into the box's width.
    FittedLine drawLine(const QRectF& box, const QString& text, double pointSize, bool bold = false,
        Qt::Alignment alignment = Qt::AlignLeft);
    // Draws lines one under the other in the box, all in one size where the box has room for them
    // and smaller where not; lines beyond its height are joined to the last one that fits.
    std::vector<FittedLine> drawBlock(const QRectF& box, QStringList lines, double pointSize, bool firstBold);

private:
    QPainter& m_painter;
    TextMarks* m_marks;
    double m_dotsPerMm;
};

} // namespace Labels
