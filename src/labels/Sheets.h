#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <span>

// The label sheets and envelopes the labels are printed on. Every length is in millimetres,
// measured from the top left corner of the page as it is printed.
namespace Labels {

struct Sheet {
    const char* name; // as --sheet names it
    const char* description;
    QPageSize::PageSizeId paper;
    QPageLayout::Orientation orientation;
    int columns;
    int rows;
    double labelWidth;
    double labelHeight;
    double left; // the page's edge to the first column
    double top; // the page's edge to the first row
    double columnGap; // between two labels side by side
    double rowGap; // between two labels one over the other
    // Where the text goes inside a label, from its edges: the printed address stays clear of the
    // cut, and on an envelope it stands where the post office looks for it.
    double insetLeft;
    double insetTop;
    double insetRight;
    double insetBottom;
    double pointSize; // the texts' size before anything is shrunk to fit

    int perPage() const { return columns * rows; }
    // The label at a position of a page, 0 the top left one, across the rows first.
    QRectF label(int position) const;
    // The part of the label at a position that the texts are drawn in.
    QRectF textArea(int position) const;
    QPageLayout pageLayout() const;
    // The page as printed (landscape pages turned), in millimetres.
    QSizeF pageSize() const;
};

std::span<const Sheet> sheets();

// The sheet of that name, letter case aside; null when there is none.
const Sheet* sheetNamed(const QString& name);

// The sheet the labels use unless another is chosen.
const Sheet& defaultSheet();

// One line a sheet for --sheets: its name, what it is, and its measures.
QString sheetLine(const Sheet& sheet);

// The smallest size a text is shrunk to: below it a label is hard to read.
constexpr double LegiblePointSize = 6.0;

} // namespace Labels
