/*
 * Places records on pages, as labels or as rows of a table, and hands the texts to the canvas with
 * rectangles in millimetres. Both layouts work alike: add first begins a new page if the current
 * one is full, then draws at the current position and moves on. Checking before drawing means that
 * a last page filled exactly is not followed by an empty one. The canvas and the sheet are held by
 * reference and must outlive the layout.
 */
#include "labels/Layouts.h"

#include <QDate>
#include <QLocale>
#include <QPainter>

#include <array>

namespace Labels {

LabelLayout::LabelLayout(Canvas& canvas, const Sheet& sheet, int start, bool withMobile, NewPage newPage)
    : m_canvas(canvas)
    , m_sheet(sheet)
    , m_withMobile(withMobile)
    , m_newPage(std::move(newPage))
    , m_position(std::clamp(start, 1, sheet.perPage()) - 1)
{
}

void LabelLayout::add(const Printed& record)
{
    if (pageFull()) {
        m_newPage();
        ++m_pages;
        // Only the first sheet begins at start; later ones are used from their top left label.
        m_position = 0;
    }
    m_canvas.drawBlock(m_sheet.textArea(m_position), record.labelLines(m_withMobile), m_sheet.pointSize);
    ++m_position;
}

namespace {

constexpr double Margin = 12.0;
constexpr double TitleSize = 13.0;
constexpr double HeaderHeight = 18.0; // the title, the selection and the column headings
constexpr double FooterHeight = 8.0;
constexpr double RowHeight = 5.6;
constexpr double CellGap = 1.5;

// The array below is indexed by column number, in the same order as the texts from cells. The
// widths add up to 1, so a wider or added column has to take its share from the others.
struct Column {
    const char* heading;
    double width; // a share of the page's width
    Qt::Alignment alignment;
    Recurrence recurs = Recurrence::Sometimes;
};

constexpr std::array<Column, ListLayout::ColumnCount> Columns = {{
    {"No.", 0.05, Qt::AlignLeft, Recurrence::Never},
    {"Name", 0.18, Qt::AlignLeft},
    {"Address", 0.29, Qt::AlignLeft},
    {"City", 0.11, Qt::AlignLeft},
    {"State", 0.11, Qt::AlignLeft},
    {"PIN", 0.06, Qt::AlignLeft},
    {"Phone", 0.11, Qt::AlignLeft, Recurrence::Never},
    {"Mobile", 0.09, Qt::AlignLeft, Recurrence::Never},
}};

QString thousands(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

} // namespace

QPageLayout ListLayout::pageLayout(const Sheet& sheet)
{
    return QPageLayout(QPageSize(sheet.paper), QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter);
}

int ListLayout::rowsPerPage(const Sheet& sheet)
{
    const double height = pageLayout(sheet).fullRect(QPageLayout::Millimeter).height();
    // On A4 in landscape, 210 mm high, 160 mm are left for rows, and 160 / 5.6 gives 28 whole
    // rows. At least 1 is returned because the constructor divides by this number.
    return std::max(1, int((height - 2 * Margin - HeaderHeight - FooterHeight) / RowHeight));
}

QRectF ListLayout::cell(const Sheet& sheet, int row, int column)
{
    const double width = pageLayout(sheet).fullRect(QPageLayout::Millimeter).width() - 2 * Margin;
    double x = Margin;
    for (int c = 0; c < column; ++c)
        x += Columns[std::size_t(c)].width * width;
    // Row -1 falls inside the header's height: its top is at 25.2 mm, above the rule at 30 mm, and
    // row 0 starts at 30.8 mm.
    const double top = Margin + HeaderHeight + row * RowHeight + 0.8;
    return {x, top, Columns[std::size_t(column)].width * width - CellGap, RowHeight};
}

Qt::Alignment ListLayout::alignment(int column)
{
    return Columns[std::size_t(column)].alignment;
}

Recurrence ListLayout::recurs(int column)
{
    return Columns[std::size_t(column)].recurs;
}

QString ListLayout::heading(int column)
{
    return QString::fromLatin1(Columns[std::size_t(column)].heading);
}

std::array<QString, ListLayout::ColumnCount> ListLayout::cells(const Printed& record)
{
    // The district goes into the city's column through cityLine, while the PIN has a column of its
    // own, so the plain state is used and not stateLine.
    return {QString::number(record.serialNumber), record.nameLine(), record.addressText(), record.cityLine(),
        record.state, record.pin, record.phone, record.mobile};
}

ListLayout::ListLayout(Canvas& canvas, const Sheet& sheet, const QString& selection, qint64 total, NewPage newPage)
    : m_canvas(canvas)
    , m_sheet(sheet)
    , m_pageSize(pageLayout(sheet).fullRect(QPageLayout::Millimeter).size())
    , m_selection(selection)
    , m_total(total)
    , m_newPage(std::move(newPage))
    , m_rows(rowsPerPage(sheet))
    , m_pageCount(int(std::max<qint64>(1, (total + m_rows - 1) / m_rows)))
{
    // The first page's frame is drawn at once, so the canvas must be ready for drawing when the
    // layout is made, and a list without records still shows its header and footer.
    drawPageFrame();
}

void ListLayout::drawPageFrame()
{
    const double width = m_pageSize.width() - 2 * Margin;
    const QDate today = QDate::currentDate();
    m_canvas.drawLine({Margin, Margin, width * 0.6, 7}, QStringLiteral("Address list"), TitleSize, true);
    m_canvas.drawLine({Margin + width * 0.6, Margin, width * 0.4, 7},
        QLocale(QLocale::English).toString(today, QStringLiteral("d MMMM yyyy")), HeadingPointSize, false,
        Qt::AlignRight);
    m_canvas.drawLine({Margin, Margin + 6.5, width, 5},
        QStringLiteral("%1: %2 %3").arg(m_selection, thousands(m_total), m_total == 1 ? "record" : "records"),
        HeadingPointSize);
    for (int column = 0; column < ColumnCount; ++column)
        m_canvas.drawLine(cell(m_sheet, -1, column), heading(column), HeadingPointSize, true, alignment(column));
    QPainter& painter = m_canvas.painter();
    painter.setPen(QPen(Qt::black, m_canvas.dots(0.25)));
    // The painter is used directly here, so millimetres are turned into dots first; drawLine of
    // the canvas takes millimetres.
    const double rule = m_canvas.dots(Margin + HeaderHeight);
    painter.drawLine(QPointF(m_canvas.dots(Margin), rule), QPointF(m_canvas.dots(Margin + width), rule));
    m_canvas.drawLine({Margin, m_pageSize.height() - Margin - FooterHeight + 3, width, 5},
        QStringLiteral("Page %1 of %2").arg(m_page).arg(m_pageCount), HeadingPointSize, false, Qt::AlignHCenter);
}

void ListLayout::add(const Printed& record)
{
    if (pageFull()) {
        m_newPage();
        // The page number and row are brought up to date before the frame is drawn, as the footer
        // prints m_page.
        ++m_page;
        m_row = 0;
        drawPageFrame();
    }
    const std::array<QString, ColumnCount> texts = cells(record);
    for (int column = 0; column < ColumnCount; ++column) {
        if (!texts[std::size_t(column)].isEmpty())
            m_canvas.drawLine(cell(m_sheet, m_row, column), texts[std::size_t(column)], CellPointSize, false,
                alignment(column), recurs(column));
    }
    ++m_row;
}

} // namespace Labels
