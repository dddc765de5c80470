/*
 * Orders label records, counts their pages and draws them as labels or as an address list, into a
 * PDF or an image of the first page. Both outputs share draw, which feeds the records one at a
 * time to a layout and is told of page breaks through a callback. Early exits are exceptions:
 * Cancelled when the progress callback returns false, WriteError when a file cannot be made or
 * written, and a local type that ends the preview.
 */
#include "labels/Documents.h"

#include "labels/Canvas.h"
#include "labels/Fonts.h"
#include "labels/Layouts.h"
#include "labels/TextMarks.h"

#include <QDir>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>

namespace Labels {

namespace {

constexpr qint64 ProgressEvery = 250;

void tell(const Progress& progress, Step::Phase phase, qint64 done, qint64 total)
{
    // Without a callback nothing can cancel. A cancelled PDF leaves the target as it was, because
    // writePdf opens it after the drawing is done.
    if (progress && !progress({phase, done, total}))
        throw Cancelled{};
}

} // namespace

void sort(std::vector<Printed>& records, Sort order)
{
    // Names that differ by case alone count as equal and fall back on the serial number.
    auto byName = [](const Printed& a, const Printed& b) {
        const int names = a.name.compare(b.name, Qt::CaseInsensitive);
        return names != 0 ? names < 0 : a.serialNumber < b.serialNumber;
    };
    switch (order) {
    case Sort::Serial:
        std::stable_sort(records.begin(), records.end(),
            [](const Printed& a, const Printed& b) { return a.serialNumber < b.serialNumber; });
        break;
    case Sort::Name:
        std::stable_sort(records.begin(), records.end(), byName);
        break;
    case Sort::Pin:
        std::stable_sort(records.begin(), records.end(), [&byName](const Printed& a, const Printed& b) {
            // A label without a PIN goes after those with one.
            const bool aNone = a.pinNumber <= 0;
            const bool bNone = b.pinNumber <= 0;
            // Exactly one of the two lacks a PIN here, so a goes first just when b is the one
            // without.
            if (aNone != bNone)
                return bNone;
            if (a.pinNumber != b.pinNumber)
                return a.pinNumber < b.pinNumber;
            return byName(a, b);
        });
        break;
    }
}

QPageLayout pageLayout(const Layout& layout)
{
    return layout.list ? ListLayout::pageLayout(*layout.sheet) : layout.sheet->pageLayout();
}

int pageCount(qint64 records, const Layout& layout)
{
    if (records <= 0)
        return 0;
    const Sheet& sheet = *layout.sheet;
    if (layout.list) {
        const int rows = ListLayout::rowsPerPage(sheet);
        return int((records + rows - 1) / rows);
    }
    // Places skipped on the first sheet count as filled. With 24 to a sheet and start 5, used is
    // 4: 20 records give (20 + 4 + 23) / 24 = 1 page, 21 give 2.
    const qint64 used = std::clamp(layout.start, 1, sheet.perPage()) - 1;
    return int((records + used + sheet.perPage() - 1) / sheet.perPage());
}

Outcome draw(QPainter& painter, const std::function<void()>& newPage, const std::vector<Printed>& records,
    const Layout& options, TextMarks* marks, const Progress& progress)
{
    loadFonts();
    Canvas canvas(painter, marks);
    // The marks turn the page together with the painter, so both stay on the same page.
    auto begin = [&] {
        newPage();
        if (marks)
            marks->newPage();
    };
    const auto total = qint64(records.size());
    Outcome outcome{total, 0};
    // Takes either layout, as both offer add and pages. For 600 records progress is told at 0, 250
    // and 500, then at 600 after the loop.
    auto each = [&](auto& layout) {
        for (qint64 i = 0; i < total; ++i) {
            if (i % ProgressEvery == 0)
                tell(progress, Step::Drawing, i, total);
            layout.add(records[std::size_t(i)]);
        }
        outcome.pages = layout.pages();
    };
    if (options.list) {
        ListLayout layout(canvas, *options.sheet, options.selectionText, total, begin);
        each(layout);
    } else {
        LabelLayout layout(canvas, *options.sheet, options.start, options.withMobile, begin);
        each(layout);
    }
    tell(progress, Step::Drawing, total, total);
    return outcome;
}

Outcome writePdf(
    const std::vector<Printed>& records, const Layout& layout, const QString& path, const Progress& progress)
{
    loadFonts();
    // Qt's PDF goes to a file of its own first; the target gets it with the words added, whole.
    QTemporaryFile raw(QDir::temp().filePath(QStringLiteral("kalvora-labels-XXXXXX.pdf")));
    if (!raw.open())
        throw WriteError(QStringLiteral("cannot make a temporary file: %1").arg(raw.errorString()).toStdString());
    TextMarks marks;
    Outcome outcome;
    {
        // Painter and writer end within this block, so the PDF is complete before it is flushed
        // and mapped below.
        QPdfWriter writer(&raw);
        writer.setCreator(QStringLiteral("Kalvora"));
        writer.setTitle(layout.list ? QStringLiteral("Address list") : QStringLiteral("Labels"));
        writer.setPageLayout(pageLayout(layout));
        QPainter painter(&writer);
        outcome = draw(
            painter, [&writer] { writer.newPage(); }, records, layout, &marks, progress);
        painter.end();
    }
    if (!raw.flush())
        throw WriteError(raw.errorString().toStdString());
    const qint64 size = raw.size();
    const uchar* bytes = raw.map(0, size);
    if (!bytes)
        throw WriteError(raw.errorString().toStdString());
    // QSaveFile replaces the target at commit; an exception before that leaves an existing file
    // untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    marks.rewrite(reinterpret_cast<const char*>(bytes), size, file);
    // commit also fails when an earlier write did, which covers what rewrite wrote to the file.
    if (!file.commit())
        throw WriteError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    return outcome;
}

QImage firstPage(const std::vector<Printed>& records, const Layout& layout, double dotsPerMm)
{
    const QSizeF mm = pageLayout(layout).fullRect(QPageLayout::Millimeter).size();
    QImage image(QSize(qRound(mm.width() * dotsPerMm), qRound(mm.height() * dotsPerMm)), QImage::Format_RGB32);
    // Canvas takes its scale from the device's resolution, so the image must state its own. At 8
    // dots per millimetre that is 8000 per metre, and an A4 page measures 1680 by 2376.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The drawing stops where the second page would begin.
    struct SecondPage { };
    try {
        // With no progress callback, tell cannot throw Cancelled here. Records that fit on one
        // page end the call normally, without SecondPage.
        draw(
            painter, [] { throw SecondPage{}; }, records, layout, nullptr);
    } catch (const SecondPage&) {
    }
    return image;
}

} // namespace Labels
