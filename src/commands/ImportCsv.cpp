/*
 * Hands one CSV file and the chosen options to CsvImport::run and turns its outcome into messages
 * and an exit status. The directory file is opened with create set, so an import can be the first
 * thing done with it. Told passes the mapping to standard output while run is still working, and
 * the summary follows when run returns. Both kinds of failure end in fail with the words that
 * nothing was imported.
 */
#include "commands/ImportCsv.h"

#include "commands/DirectoryFile.h"
#include "data/Connection.h"
#include "data/RecordError.h"
#include "exchange/CsvImport.h"

#include <QCommandLineParser>

#include <cstdlib>

namespace {

const QCommandLineOption Rejects(QStringLiteral("rejects"),
    QStringLiteral("Writes the refused rows to FILE (default: beside the input, INPUT.rejects.csv)"),
    QStringLiteral("FILE"));
const QCommandLineOption Map(QStringLiteral("map"),
    QStringLiteral("Reads a field from another column: \"Mobile=Cell,Name=Full Name\"; \"Phone=\" reads no phone"),
    QStringLiteral("FIELD=COLUMN,..."));
const QCommandLineOption DefaultSalutation(QStringLiteral("default-salutation"),
    QStringLiteral("The salutation of the rows that have none, e.g. MR."), QStringLiteral("SALUTATION"));
const QCommandLineOption DryRun(
    QStringLiteral("dry-run"), QStringLiteral("Checks every row and writes the rejects file, but no record"));
const QCommandLineOption AllowLookAlikes(QStringLiteral("allow-look-alikes"),
    QStringLiteral("Imports rows that look the same as a record or an earlier row, instead of refusing them"));

// Tells the mapping on standard output before anything is written.
class Told final : public CsvImport::Observer {
public:
    // Keeps a reference, so the streams have to outlive the observer; they do, as execute makes it
    // as a local.
    explicit Told(Streams& streams)
        : m_streams(streams)
    {
    }
    // print is a static member of Command, and Told, not being a command itself, has to name the
    // class.
    void mappingFound(const QString& description) override { Command::print(m_streams.out, description); }

private:
    Streams& m_streams;
};

} // namespace

ImportCsv::ImportCsv()
    : Command(QStringLiteral("import"), QStringLiteral("Adds the rows of a CSV file as new records"),
        QStringLiteral("[OPTIONS] FILE.csv"), {Rejects, Map, DefaultSalutation, DryRun, AllowLookAlikes},
        QStringLiteral(
            "Reads UTF-8 (with or without a byte-order mark) or Windows-1252, comma- or semicolon-separated,\n"
            "as our export, spreadsheets and address books write it. Columns are found by their header names\n"
            "(our export's, and the usual ones: \"First Name\" and \"Last Name\", \"Mobile Phone\", \"E-mail "
            "Address\",\n"
            "\"Postal Code\", \"ZIP\", ...); the mapping is printed before anything is written. Each row is checked\n"
            "as the windows check a record; Unicode Devanagari is stored as Kruti Dev 010, as a Hindi record. The\n"
            "valid rows get the next serial numbers in file order, all in one transaction: nothing is written\n"
            "unless all of them are. A refused row goes to the rejects file as it was, with its line and reason.\n"
            "A row that looks the same as a record (the same mobile, or the same name and city) or as an\n"
            "earlier row of the file is refused too, unless --allow-look-alikes is given.\n"
            "Exit status 0 when every row was imported, 2 when some were refused, 1 when nothing could be.\n\n"
            "Example: kalvora import --default-salutation MR. contacts.csv"))
{
}

int ImportCsv::execute(const QCommandLineParser& parser, Streams& streams) const
{
    const QStringList files = parser.positionalArguments();
    // More than one argument is refused too: a path with spaces that was not quoted in the shell
    // arrives as several, and no one of them is the file meant.
    if (files.size() != 1)
        return fail(streams, QStringLiteral("name one CSV file: kalvora import FILE.csv"));
    CsvImport::Options options;
    options.path = files.first();
    // An option not given yields an empty text, as does one given empty, so CsvImport sees no
    // difference between the two here and in the next two lines.
    options.rejectsPath = parser.value(Rejects);
    options.overrides = parser.value(Map);
    options.defaultSalutation = parser.value(DefaultSalutation);
    options.dryRun = parser.isSet(DryRun);
    options.allowLookAlikes = parser.isSet(AllowLookAlikes);
    try {
        Connection connection;
        DirectoryFile::open(connection, true);
        Told told(streams);
        const CsvImport::Summary summary = CsvImport::run(connection, options, told);
        print(streams.out, CsvImport::summaryText(summary) + u'\n');
        // Refused rows do not undo the others: with 10 rows and 1 refused the summary is still
        // printed, and only the status tells that the import was not complete.
        return summary.refused > 0 ? ExitIncomplete : EXIT_SUCCESS;
    } catch (const CsvImport::Failure& failure) {
        // The reason runs on after a semicolon, while the directory's failure below is followed by
        // a sentence of its own.
        return fail(streams, failure.reason() + QStringLiteral("; nothing was imported"));
    } catch (const RecordError& error) {
        return fail(streams, DirectoryFile::failure(error) + QStringLiteral(" Nothing was imported."));
    }
}
