/*
 * Holds the table of sheets and computes from a sheet's measures where each label and its text
 * lie. A position becomes a column and a row, then a rectangle on the page, and the insets narrow
 * that to the text's area. The lookups hand out pointers, references or a span into the one
 * constant table, so these stay valid for the whole run and nobody frees them.
 */
#include "labels/Sheets.h"

#include <QMarginsF>

#include <array>

namespace Labels {

namespace {

// The sheets sold for laser and inkjet printers, as their makers give them; the envelope's address
// stands in its lower right part, clear of the stamp and of the sender's address.
// clang-format off
constexpr std::array<Sheet, 6> Table = {{
    //  name           description                  paper              orientation             cols  rows  width   height  left    top    across  down  in L   T     R     B     pt
    {"A4-3x8",      "A4",                        QPageSize::A4,     QPageLayout::Portrait,  3,    8,    70.0,   37.0,   0.0,    0.5,   0.0,    0.0,  5.0,   3.0,  4.0,  3.0,  9.5},
    {"A4-3x7",      "A4",                        QPageSize::A4,     QPageLayout::Portrait,  3,    7,    70.0,   42.3,   0.0,    0.45,  0.0,    0.0,  5.0,   3.5,  4.0,  3.0,  10.0},
    {"A4-2x7",      "A4",                        QPageSize::A4,     QPageLayout::Portrait,  2,    7,    99.1,   38.1,   4.65,   15.15, 2.5,    0.0,  5.0,   3.0,  4.0,  3.0,  10.0},
    {"A4-2x4",      "A4",                        QPageSize::A4,     QPageLayout::Portrait,  2,    4,    99.1,   67.7,   4.65,   13.1,  2.5,    0.0,  7.0,   6.0,  6.0,  5.0,  12.0},
    {"Letter-3x10", "US Letter",                 QPageSize::Letter, QPageLayout::Portrait,  3,    10,   66.675, 25.4,   4.7625, 12.7,  3.175,  0.0,  3.5,   1.5,  3.0,  1.5,  8.0},
    {"DL",          "DL envelope, 220 x 110 mm", QPageSize::DLE,    QPageLayout::Landscape, 1,    1,    220.0,  110.0,  0.0,    0.0,   0.0,    0.0,  100.0, 50.0, 12.0, 10.0, 12.0},
}};
// clang-format on

} // namespace

// On A4-2x7, position 3 is column 1, row 1: x is 4.65 + 99.1 + 2.5 = 106.25 mm and y is 15.15 +
// 38.1 = 53.25 mm. The position is not checked, so callers keep it from 0 to perPage() - 1; a
// larger one lands below the last row.
QRectF Sheet::label(int position) const
{
    const int column = position % columns;
    const int row = position / columns;
    return {left + column * (labelWidth + columnGap), top + row * (labelHeight + rowGap), labelWidth, labelHeight};
}

QRectF Sheet::textArea(int position) const
{
    // adjusted adds to each edge's coordinate, so the right and bottom insets are negated to move
    // inwards. An A4-2x7 label of 99.1 x 38.1 mm leaves 90.1 x 32.1 mm for the text.
    return label(position).adjusted(insetLeft, insetTop, -insetRight, -insetBottom);
}

QPageLayout Sheet::pageLayout() const
{
    return QPageLayout(QPageSize(paper), orientation, QMarginsF(), QPageLayout::Millimeter);
}

QSizeF Sheet::pageSize() const
{
    // fullRect takes the orientation into account, so the landscape envelope is wider than it is
    // high.
    return pageLayout().fullRect(QPageLayout::Millimeter).size();
}

std::span<const Sheet> sheets()
{
    return Table;
}

const Sheet* sheetNamed(const QString& name)
{
    for (const Sheet& sheet : Table) {
        if (name.compare(QLatin1String(sheet.name), Qt::CaseInsensitive) == 0)
            return &sheet;
    }
    return nullptr;
}

const Sheet& defaultSheet()
{
    // The table's first row is the default, so putting another sheet first changes it.
    return Table[0];
}

QString sheetLine(const Sheet& sheet)
{
    // Six significant digits keep 66.675 whole and print 70.0 as "70".
    auto mm = [](double value) { return QString::number(value, 'g', 6); };
    // The longest name, "Letter-3x10", has 11 characters, so the descriptions line up; a longer
    // name would be kept whole and push its own line to the right.
    const QString name = QString::fromLatin1(sheet.name).leftJustified(11);
    // A sheet with a single label is described by its insets, since columns, rows and gaps say
    // nothing about it.
    if (sheet.perPage() == 1)
        return QStringLiteral("%1  %2; the address %3 mm from the left edge and %4 mm from the top")
            .arg(name, QLatin1String(sheet.description), mm(sheet.insetLeft), mm(sheet.insetTop));
    return QStringLiteral("%1  %2, %3 x %4 = %5 labels of %6 x %7 mm; margins %8 mm left and %9 mm top; gaps %10 mm "
                          "across and %11 mm down")
        .arg(name, QLatin1String(sheet.description))
        .arg(sheet.columns)
        .arg(sheet.rows)
        .arg(sheet.perPage())
        .arg(mm(sheet.labelWidth), mm(sheet.labelHeight), mm(sheet.left), mm(sheet.top), mm(sheet.columnGap),
            mm(sheet.rowGap));
}

} // namespace Labels
