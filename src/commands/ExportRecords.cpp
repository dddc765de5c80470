/*
 * Turns the command line into export options and a selection, then writes the chosen records as
 * CSV or vCards. The checks that need only the command line come first and return through fail, so
 * a wrong option is refused before the directory file is opened. The export itself runs inside the
 * onDirectory callback, whose outcome reaches the exit status through captured locals. The summary
 * goes to standard error, since standard output may carry the exported data.
 */
#include "commands/ExportRecords.h"

#include "commands/SelectionOptions.h"
#include "data/Connection.h"
#include "exchange/Export.h"

#include <QCommandLineParser>
#include <QIODevice>

#include <cstdlib>

namespace {

const QCommandLineOption Format(QStringLiteral("format"),
    QStringLiteral("csv (for spreadsheets; the default) or vcard (for address books and phones)"),
    QStringLiteral("FORMAT"), QStringLiteral("csv"));
const QCommandLineOption VCardVersion(QStringLiteral("vcard-version"),
    QStringLiteral("4.0 (the default) or 3.0, for older phones"), QStringLiteral("VERSION"), QStringLiteral("4.0"));
const QCommandLineOption Output(QStringLiteral("output"),
    QStringLiteral("Writes to this file (written whole or not at all) instead of standard output"),
    QStringLiteral("FILE"));
const QCommandLineOption Photos(QStringLiteral("photos"),
    QStringLiteral("Also writes each record's photo as DIR/<serial>.jpg; a CSV gets a Photo column"),
    QStringLiteral("DIR"));
const QCommandLineOption NoPhotos(QStringLiteral("no-photos"), QStringLiteral("Cards without their photos"));
const QCommandLineOption NoBom(QStringLiteral("no-bom"), QStringLiteral("A CSV without the UTF-8 byte order mark"));
const QCommandLineOption Kruti(
    QStringLiteral("kruti"), QStringLiteral("Keeps every text as stored, Kruti Dev 010 text unconverted"));

QList<QCommandLineOption> allOptions()
{
    return QList<QCommandLineOption>{Format, VCardVersion} + SelectionOptions::options()
        + QList<QCommandLineOption>{Output, Photos, NoPhotos, NoBom, Kruti};
}

} // namespace

ExportRecords::ExportRecords()
    : Command(QStringLiteral("export"), QStringLiteral("Writes the records as CSV or vCards"),
        QStringLiteral("[--format csv|vcard] [--state S [--city C]] [--category C] [--sub-category C] [--output FILE]"),
        allOptions(),
        QStringLiteral("Writes the chosen records, all when none are chosen, in serial-number order: CSV (RFC 4180,\n"
                       "UTF-8 with a byte order mark, CRLF) or vCard 4.0 (RFC 6350; --vcard-version 3.0 for older\n"
                       "phones), the texts of Hindi records in Unicode Devanagari. A summary goes to standard\n"
                       "error: records and photos written, and each text that could not be converted in full,\n"
                       "with its serial number and field; the exit status is then 2 (the file is written all\n"
                       "the same), 1 when the export failed.\n\n")
            + SelectionOptions::details()
            + QStringLiteral("\n\nExamples: kalvora export --output directory.csv\n"
                             "          kalvora export --format vcard --state RAJASTHAN --output rajasthan.vcf"))
{
}

int ExportRecords::execute(const QCommandLineParser& parser, Streams& streams) const
{
    exchange::ExportOptions options;
    // Lower case serves the comparison only; the refusal below quotes the format as typed. A
    // format not given reads as csv and a version not given as 4.0, the options' own defaults.
    const QString format = parser.value(Format).toLower();
    const QString version = parser.value(VCardVersion);
    if (format == QStringLiteral("csv")) {
        options.format = exchange::ExportFormat::Csv;
    } else if (format == QStringLiteral("vcard") || format == QStringLiteral("vcf")) {
        if (version == QStringLiteral("4.0") || version == QStringLiteral("4"))
            options.format = exchange::ExportFormat::VCard4;
        else if (version == QStringLiteral("3.0") || version == QStringLiteral("3"))
            options.format = exchange::ExportFormat::VCard3;
        else
            return fail(streams, QStringLiteral("--vcard-version is 4.0 or 3.0, not '%1'").arg(version));
    } else {
        return fail(streams, QStringLiteral("--format is csv or vcard, not '%1'").arg(parser.value(Format)));
    }
    // isSet is true only for an option on the command line, not for a default. CSV therefore
    // passes without --vcard-version, while --vcard-version 4.0 with CSV is refused although it
    // equals the default.
    if (parser.isSet(VCardVersion) && options.format == exchange::ExportFormat::Csv)
        return fail(streams, QStringLiteral("--vcard-version goes with --format vcard"));
    if (parser.isSet(NoBom) && options.format != exchange::ExportFormat::Csv)
        return fail(streams, QStringLiteral("--no-bom goes with --format csv"));
    if (parser.isSet(NoPhotos) && options.format == exchange::ExportFormat::Csv)
        return fail(streams, QStringLiteral("--no-photos goes with --format vcard"));
    options.keepAsStored = parser.isSet(Kruti);
    // The two negative options are turned round here: byteOrderMark and cardPhotos are true unless
    // switched off.
    options.byteOrderMark = !parser.isSet(NoBom);
    options.cardPhotos = !parser.isSet(NoPhotos);
    options.photoFolder = parser.value(Photos);
    // value gives an empty text both for an absent option and for one given empty, as in --photos
    // ""; isSet tells them apart, so that only the second is refused.
    if (parser.isSet(Photos) && options.photoFolder.isEmpty())
        return fail(streams, QStringLiteral("--photos needs a folder"));
    const QString output = parser.value(Output);
    if (parser.isSet(Output) && output.isEmpty())
        return fail(streams, QStringLiteral("--output needs a file name"));
    try {
        // Finds what can be found wrong with the selection without a connection; read below may
        // still refuse once it has one.
        SelectionOptions::check(parser);
    } catch (const SelectionOptions::Refused& refused) {
        return fail(streams, refused.message());
    }

    // An export never makes a directory that is not there.
    exchange::ExportSummary summary;
    // The callback returns nothing, so a status met inside it is carried out in this variable; it
    // stays EXIT_SUCCESS unless a refusal or an export error replaces it.
    int refusal = EXIT_SUCCESS;
    const bool read = onDirectory(streams, [&](Connection& connection) {
        try {
            const Selection selection = SelectionOptions::read(parser, connection);
            // Without --output, or with - as its name, the records go to standard output;
            // otherwise the path itself is passed on and the export opens the file.
            summary = output.isEmpty() || output == QStringLiteral("-")
                ? exchange::exportRecords(connection, selection, options, streams.out)
                : exchange::exportRecords(connection, selection, options, output);
        } catch (const SelectionOptions::Refused& refused) {
            refusal = fail(streams, refused.message());
        } catch (const exchange::ExportError& error) {
            print(streams.err, QStringLiteral("kalvora export: %1\n").arg(error.message()));
            refusal = EXIT_FAILURE;
        }
    });
    // A directory that cannot be read gives EXIT_FAILURE here, because ExitIncomplete is kept for
    // an export that was written with texts not converted in full.
    if (!read)
        return EXIT_FAILURE;
    if (refusal != EXIT_SUCCESS)
        return refusal;
    print(streams.err, exchange::summaryText(summary));
    return summary.problems.empty() ? EXIT_SUCCESS : ExitIncomplete;
}
