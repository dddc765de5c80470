#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include "labels/Printed.h"

#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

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
    // A text met the second time keeps its glyphs for the times after: shaping it once costs
    // less than drawing it shaped anew, but more than the painter's own drawing of a text met once.
    FittedLine drawLine(const QRectF& box, const QString& text, double pointSize, bool bold = false,
        Qt::Alignment alignment = Qt::AlignLeft, Recurrence recurs = Recurrence::Sometimes);
    // Draws lines one under the other in the box, all in one size where the box has room for them
    // and smaller where not; lines beyond its height are joined to the last one that fits.
    std::vector<FittedLine> drawBlock(const QRectF& box, std::vector<LabelLine> lines, double pointSize);

private:
    // A font in the device's measure.
    struct Face {
        QFont font;
        double ascent = 0;
        double lineSpacing = 0;
        // Each character's own advance, the first time it is met.
        mutable QHash<char16_t, double> advances;
    };
    // A text shaped once: its glyphs, ready to be drawn again wherever it recurs.
    struct Shaped {
        QList<QGlyphRun> runs;
        double width = 0;
        double ascent = 0; // of the line, over every font in it
    };
    const Face& face(const QString& text, double pointSize, bool bold) const;
    static QString shapeKey(const QString& text, double pointSize, bool bold);
    // Whether the text was met before; it is then met.
    bool seenBefore(const QString& key) const;
    // A width the shaped text does not exceed; negative when none is known.
    double widthAtMost(const Face& face, const QString& text) const;
    void setFace(const Face& face);
    void setColour(const QColor& colour);
    std::shared_ptr<const Shaped> shape(const QString& text, double pointSize, bool bold, bool keep) const;
    std::pair<FittedLine, std::shared_ptr<const Shaped>> fitShaped(
        const QString& text, double width, double pointSize, bool bold, double legible, bool keep) const;

    QPainter& m_painter;
    TextMarks* m_marks;
    double m_dotsPerMm;
    mutable std::map<std::tuple<bool, int, bool>, Face> m_faces;
    const Face* m_face = nullptr; // the painter's font
    QColor m_colour; // the painter's pen
    // Cities, states and PINs recur from label to label: their glyphs are kept, up to a bound.
    mutable QHash<QString, std::shared_ptr<const Shaped>> m_shaped;
    mutable QSet<QString> m_seen;
};

} // namespace Labels
