#pragma once

#include "labels/Canvas.h"
#include "labels/Printed.h"
#include "labels/Sheets.h"

#include <QString>

#include <array>

#include <functional>

namespace Labels {

// Where the pages go: a new page is begun on the device (and the marks told of it).
using NewPage = std::function<void()>;

// Puts labels on a sheet one after the other, across its rows and down, a new sheet when one is full.
class LabelLayout {
public:
    // start is the first label position on the first sheet, 1 its top left label.
    LabelLayout(Canvas& canvas, const Sheet& sheet, int start, bool withMobile, NewPage newPage);

    void add(const Printed& record);
    int pages() const { return m_pages; }
    // Whether the page being drawn is full, so that the next label begins another.
    bool pageFull() const { return m_position >= m_sheet.perPage(); }

private:
    Canvas& m_canvas;
    const Sheet& m_sheet;
    bool m_withMobile;
    NewPage m_newPage;
    int m_position;
    int m_pages = 1;
};

// The address list: a table of the records, a header with what was selected and the date, and
// the page numbers; on the sheet's paper turned sideways.
class ListLayout {
public:
    // The list's page: the sheet's paper in landscape.
    static QPageLayout pageLayout(const Sheet& sheet);
    // How many records a page holds.
    static int rowsPerPage(const Sheet& sheet);

    static constexpr int ColumnCount = 8;
    static constexpr double CellPointSize = 9.0;
    static constexpr double HeadingPointSize = 9.0;
    // Where a cell's text goes, in millimetres: row 0 the first record's, -1 the headings'.
    static QRectF cell(const Sheet& sheet, int row, int column);
    static Qt::Alignment alignment(int column);
    // Whether a column's texts recur from row to row (a city, a state, a PIN).
    static Recurrence recurs(int column);
    static QString heading(int column);
    // A record's texts, a column each.
    static std::array<QString, ColumnCount> cells(const Printed& record);

    ListLayout(Canvas& canvas, const Sheet& sheet, const QString& selection, qint64 total, NewPage newPage);

    void add(const Printed& record);
    int pages() const { return m_page; }
    bool pageFull() const { return m_row >= m_rows; }

private:
    void drawPageFrame();

    Canvas& m_canvas;
    const Sheet& m_sheet;
    QSizeF m_pageSize;
    QString m_selection;
    qint64 m_total;
    NewPage m_newPage;
    int m_rows;
    int m_pageCount;
    int m_page = 1;
    int m_row = 0;
};

} // namespace Labels
