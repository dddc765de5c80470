/*
 * Turns a selection of records into a PDF of mailing labels or an address list. What can be judged
 * without the directory is checked first, so a mistyped option is refused before onDirectory is
 * called. In the callback given to onDirectory, the selection is read, its records are fetched and
 * the PDF is written. The callback reports a failure through a status variable that it shares with
 * execute.
 */
#include "commands/PrintLabels.h"

#include "commands/SelectionOptions.h"
#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/Messages.h"
#include "data/RecordError.h"
#include "labels/LabelJob.h"
#include "labels/Sheets.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>

#include <cstdlib>

namespace {

const QCommandLineOption Sheet(QStringLiteral("sheet"),
    QStringLiteral("The label sheet or envelope (kalvora labels --sheets lists them; A4-3x8 unless given)"),
    QStringLiteral("NAME"));
const QCommandLineOption Output(
    QStringLiteral("output"), QStringLiteral("The PDF file to write (needed)"), QStringLiteral("FILE.pdf"));
const QCommandLineOption Start(QStringLiteral("start"),
    QStringLiteral("The first label position on a partly used first sheet, 1 its top left label, across the rows"),
    QStringLiteral("N"));
const QCommandLineOption List(QStringLiteral("list"),
    QStringLiteral("An address list instead of labels: a table of the records with page numbers"));
const QCommandLineOption WithMobile(
    QStringLiteral("with-mobile"), QStringLiteral("Puts the mobile number on each label"));
const QCommandLineOption SortBy(QStringLiteral("sort"),
    QStringLiteral("The order: pin (the PIN, then the name; unless given), name or serial"), QStringLiteral("ORDER"));
const QCommandLineOption Sheets(QStringLiteral("sheets"), QStringLiteral("Lists the sheets and their measures"));

QList<QCommandLineOption> allOptions()
{
    // SelectionOptions::check and read look up their own options in this command's parser, so
    // those have to be declared here along with the command's own.
    QList<QCommandLineOption> options = SelectionOptions::options();
    options += {Sheet, Output, Start, List, WithMobile, SortBy, Sheets};
    return options;
}

QString thousands(qint64 n)
{
    // The English locale is named so that the grouping does not follow the user's settings: 12345
    // gives 12,345.
    return QLocale(QLocale::English).toString(n);
}

} // namespace

// The added help text begins with an empty line because details() ends without a newline;
// manPageCommands also splits paragraphs at empty lines.
PrintLabels::PrintLabels()
    : Command(QStringLiteral("labels"), QStringLiteral("Prints mailing labels or an address list as a PDF file"),
        QStringLiteral("[--state S [--city C]] [--category C] [--sub-category C] [--sheet NAME] [--start N] "
                       "[--list] [--with-mobile] [--sort pin|name|serial] --output FILE.pdf | --sheets"),
        allOptions(),
        SelectionOptions::details()
            + QStringLiteral(
                "\n\nEach label holds the salutation and name, the address, the city and district, the state and\n"
                "PIN (and the mobile number with --with-mobile). A Hindi record is printed in Unicode\n"
                "Devanagari (Noto Sans Devanagari), a Latin one in Liberation Sans; the fonts are embedded.\n"
                "A text too long for its label is made smaller, down to 6 points, then cut with an ellipsis.\n"
                "The file is written whole or not at all. Exit status 0 when written, 1 otherwise.\n\n"
                "Example: kalvora labels --state RAJASTHAN --sheet A4-2x7 --output rajasthan.pdf"))
{
}

int PrintLabels::execute(const QCommandLineParser& parser, Streams& streams) const
{
    // Answered before anything else is looked at, so --sheets needs neither --output nor a
    // directory.
    if (parser.isSet(Sheets)) {
        for (const Labels::Sheet& sheet : Labels::sheets())
            print(streams.out, Labels::sheetLine(sheet) + u'\n');
        return EXIT_SUCCESS;
    }
    Labels::Options options;
    // This has to come before --start, whose upper limit is taken from the sheet. Without --sheet
    // the layout keeps the sheet it was constructed with.
    if (parser.isSet(Sheet)) {
        options.layout.sheet = Labels::sheetNamed(parser.value(Sheet));
        if (!options.layout.sheet)
            return fail(streams,
                QStringLiteral("there is no sheet '%1'; kalvora labels --sheets lists them").arg(parser.value(Sheet)));
    }
    if (parser.isSet(Start)) {
        bool ok = false;
        const int start = parser.value(Start).toInt(&ok);
        const int last = options.layout.sheet->perPage();
        // Both ends are allowed: on a sheet of 24 positions, 1 and 24 pass, while 0, 25 and text
        // that is no number are refused.
        if (!ok || start < 1 || start > last)
            return fail(streams,
                QStringLiteral("--start takes a label position from 1 to %1 on %2")
                    .arg(last)
                    .arg(QLatin1String(options.layout.sheet->name)));
        options.layout.start = start;
    }
    if (parser.isSet(SortBy)) {
        // Lower case is used for the comparison only; the refusal below quotes the order as it was
        // typed.
        const QString order = parser.value(SortBy).toLower();
        if (order == QLatin1String("pin"))
            options.sort = Labels::Sort::Pin;
        else if (order == QLatin1String("name"))
            options.sort = Labels::Sort::Name;
        else if (order == QLatin1String("serial"))
            options.sort = Labels::Sort::Serial;
        else
            return fail(
                streams, QStringLiteral("--sort takes pin, name or serial, not '%1'").arg(parser.value(SortBy)));
    }
    options.layout.list = parser.isSet(List);
    options.layout.withMobile = parser.isSet(WithMobile);
    const QString output = parser.value(Output);
    // The parser gives an empty value for an option left out, so this catches a missing --output
    // as well as an empty one.
    if (output.isEmpty())
        return fail(streams, QStringLiteral("say where the PDF goes: --output FILE.pdf"));
    // SelectionOptions::read makes the same check again; doing it here refuses a bad combination
    // before the directory is opened.
    try {
        SelectionOptions::check(parser);
    } catch (const SelectionOptions::Refused& refused) {
        return fail(streams, refused.message());
    }
    // Starts as success and is changed only where the callback fails. A return inside the callback
    // leaves the callback, not execute, so the exit status has to travel through this variable.
    int status = EXIT_SUCCESS;
    const bool read = onDirectory(streams, [&](Connection& connection) {
        try {
            options.selection = SelectionOptions::read(parser, connection);
            // These are the values as typed, not the stored ones they matched; an option left out
            // gives an empty text.
            options.layout.selectionText
                = Labels::selectionText(parser.value(QStringLiteral("state")), parser.value(QStringLiteral("city")),
                    parser.value(QStringLiteral("category")), parser.value(QStringLiteral("sub-category")));
            const std::vector<Labels::Printed> records = Labels::read(connection, options);
            // Tested before writePdf is called, so an empty selection leaves the output path
            // untouched.
            if (records.empty()) {
                status = fail(streams, QStringLiteral("no records are selected; nothing was written"));
                return;
            }
            const Labels::Outcome outcome = Labels::writePdf(records, options.layout, output);
            print(streams.err,
                QStringLiteral("%1 %2 on %3 %4 written to %5\n")
                    .arg(thousands(outcome.records),
                        options.layout.list        ? QStringLiteral("records listed")
                            : outcome.records == 1 ? QStringLiteral("label")
                                                   : QStringLiteral("labels"))
                    .arg(outcome.pages)
                    .arg(outcome.pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"), output));
        } catch (const SelectionOptions::Refused& refused) {
            // Refused derives from std::runtime_error, so its handler must stand before the
            // general one or it would not be reached.
            status = fail(streams, refused.message());
        } catch (const std::runtime_error& error) {
            status = fail(streams, QString::fromStdString(error.what()));
        }
    });
    // When onDirectory gives false, status may still hold its initial success, so it must not be
    // returned.
    if (!read)
        return EXIT_FAILURE;
    return status;
}
