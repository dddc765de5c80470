/*
 * Measures printing one busy state's labels, or its address list, as a PDF. labelsAction reads the
 * records once into a Job shared by the timed pair and the check; ours reads and lays them out
 * anew at each run, while the floor draws the texts it was given. Both write into the labels
 * folder under the home folder, each to its own file. peakMemoryLabels does the program's side of
 * the writing through a connection it opens itself and prints the process's peak.
 */
#include "LabelActions.h"

#include "Directory.h"
#include "Memory.h"

#include "data/Connection.h"
#include "labels/Canvas.h"
#include "labels/Documents.h"
#include "labels/LabelJob.h"
#include "labels/Layouts.h"
#include "module1/Module1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <memory>

namespace {

// What one action needs for all its runs. The lambdas hold it by shared pointer, so it lives as
// long as any of them.
struct Job {
    Labels::Options options;
    QString ours;
    QString floor;
    std::vector<Labels::Printed> records;
};

// Draws each text once where our drawing puts it before any fitting: a label's lines one under the
// other from the top of its text, the list's cells in their columns, each in its font at its size.
void drawFloor(const Job& job)
{
    const Labels::Layout& layout = job.options.layout;
    const Labels::Sheet& sheet = *layout.sheet;
    QPdfWriter writer(job.floor);
    writer.setPageLayout(Labels::pageLayout(layout));
    QPainter painter(&writer);
    painter.setPen(Qt::black);
    // An inch is 25.4 mm: at 1200 dots to the inch a millimetre is about 47.2 dots.
    const double dotsPerMm = writer.resolution() / 25.4;
    // Boxes come in millimetres and the painter works in dots. Only the left, right and top edges
    // count, so a box may have no height; anything not right-aligned starts at the left.
    auto draw = [&](const QRectF& box, const QString& text, double size, bool bold, Qt::Alignment alignment) {
        const QFont font = Labels::Canvas::fontFor(text, size, bold);
        if (painter.font() != font)
            painter.setFont(font);
        const QFontMetricsF metrics(painter.font(), &writer);
        double x = box.left() * dotsPerMm;
        if (alignment & Qt::AlignRight)
            x = box.right() * dotsPerMm - metrics.horizontalAdvance(text);
        // drawText takes the baseline, so the ascent is added to bring the top of the letters to
        // the top of the box.
        painter.drawText(QPointF(x, box.top() * dotsPerMm + metrics.ascent()), text);
    };
    if (layout.list) {
        const int rows = Labels::ListLayout::rowsPerPage(sheet);
        for (std::size_t i = 0; i < job.records.size(); ++i) {
            // With 40 rows to a page, say, record 40 gets row 0 and so starts the second page with
            // its headings. The writer opens the first page itself, hence no newPage for record 0.
            const int row = int(i % std::size_t(rows));
            if (row == 0) {
                if (i > 0)
                    writer.newPage();
                // Row -1 is the heading row above the first record.
                for (int column = 0; column < Labels::ListLayout::ColumnCount; ++column)
                    draw(Labels::ListLayout::cell(sheet, -1, column), Labels::ListLayout::heading(column),
                        Labels::ListLayout::HeadingPointSize, true, Labels::ListLayout::alignment(column));
            }
            const auto cells = Labels::ListLayout::cells(job.records[i]);
            for (int column = 0; column < Labels::ListLayout::ColumnCount; ++column)
                draw(Labels::ListLayout::cell(sheet, row, column), cells[std::size_t(column)],
                    Labels::ListLayout::CellPointSize, false, Labels::ListLayout::alignment(column));
        }
        return;
    }
    for (std::size_t i = 0; i < job.records.size(); ++i) {
        const int position = int(i % std::size_t(sheet.perPage()));
        if (position == 0 && i > 0)
            writer.newPage();
        const QRectF area = sheet.textArea(position);
        double top = area.top();
        for (const Labels::LabelLine& line : job.records[i].labelLines(layout.withMobile)) {
            draw({area.left(), top, area.width(), 0}, line.text, sheet.pointSize, line.bold, Qt::AlignLeft);
            // draw has just set this line's font, so its line spacing must be taken after the
            // call; dividing turns dots back into millimetres.
            top += QFontMetricsF(painter.font(), &writer).lineSpacing() / dotsPerMm;
        }
    }
}

Action labelsAction(World& world, bool list)
{
    auto job = std::make_shared<Job>();
    job->options.selection.states = {Directory::busyState()};
    job->options.layout.list = list;
    job->options.layout.selectionText = Labels::selectionText(Directory::busyState(), {}, {}, {});
    const QString folder = QDir(world.home).filePath(QStringLiteral("labels"));
    QDir().mkpath(folder);
    job->ours = folder + (list ? QStringLiteral("/list-ours.pdf") : QStringLiteral("/labels-ours.pdf"));
    job->floor = folder + (list ? QStringLiteral("/list-floor.pdf") : QStringLiteral("/labels-floor.pdf"));
    // The floor is given the texts: reading and converting them is ours alone.
    job->records = Labels::read(Module1::DbConnection(), job->options);
    Action action;
    action.ours = [job](int) { Labels::writePdf(Module1::DbConnection(), job->options, job->ours); };
    action.floor = [job](int) { drawFloor(*job); };
    action.check = [job]() -> QString {
        // Both files are written afresh, so the checks below hold even when no timed run came
        // first. The count must equal the records given to the floor, or the two sides would be
        // timed over unequal work.
        const Labels::Outcome outcome = Labels::writePdf(Module1::DbConnection(), job->options, job->ours);
        drawFloor(*job);
        if (outcome.records == 0)
            return QStringLiteral("no records in %1").arg(Directory::busyState());
        if (outcome.records != qint64(job->records.size()))
            return QStringLiteral("%1 records against the floor's %2").arg(outcome.records).arg(job->records.size());
        if (QFileInfo(job->ours).size() == 0 || QFileInfo(job->floor).size() == 0)
            return QStringLiteral("an empty PDF");
        return {};
    };
    return action;
}

} // namespace

std::vector<NamedAction> labelActions(const QString&)
{
    return {
        {"Labels: a state's labels as PDF", [](World& w) { return labelsAction(w, false); }, 5},
        {"Labels: a state's address list as PDF", [](World& w) { return labelsAction(w, true); }, 5},
    };
}

int peakMemoryLabels(const QString& home)
{
    Connection connection;
    connection.open(home + QStringLiteral("/kalvora/Kalvora.db"));
    Labels::Options options;
    options.selection.states = {Directory::busyState()};
    // The folder the label actions make, also when they are not among those run.
    QDir(home).mkpath(QStringLiteral("labels"));
    const Labels::Outcome outcome
        = Labels::writePdf(connection, options, QDir(home).filePath(QStringLiteral("labels/memory.pdf")));
    // Without records the peak would say nothing of label printing; childPeak takes the non-zero
    // result as no figure.
    if (outcome.records == 0)
        return 1;
    std::printf("%ld\n", peakKb());
    return 0;
}
