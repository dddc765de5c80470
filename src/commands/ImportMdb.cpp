/*
 * Brings one Access file into the directory by way of MdbImport::run. Messages on the way go to
 * standard error and the final summary to standard output. The directory file is opened with
 * create set, so it need not be there beforehand. A failure on either side is reported through
 * fail, and there is no status for a partial import as there is for CSV rows.
 */
#include "commands/ImportMdb.h"

#include "commands/DirectoryFile.h"
#include "data/Connection.h"
#include "data/RecordError.h"
#include "exchange/CsvImport.h"
#include "exchange/MdbImport.h"

#include <QCommandLineParser>

#include <cstdlib>

namespace {

const QCommandLineOption Append(QStringLiteral("append"),
    QStringLiteral("Adds the old records after the directory's own, under new serial numbers"));

} // namespace

ImportMdb::ImportMdb()
    : Command(QStringLiteral("import-mdb"), QStringLiteral("Imports the old program's Access file"),
        QStringLiteral("[--append] OLD.mdb"), {Append},
        QStringLiteral("Reads the tables MstReco, MstInit, CateDonetion and MstPic with mdbtools' mdb-export\n"
                       "($KALVORA_MDB_EXPORT names another program) and adds them in one transaction: serial\n"
                       "numbers, salutations and categories as they were, each photo's bytes unchanged. Refuses a\n"
                       "directory that already holds records, unless --append.\n\n"
                       "Example: kalvora import-mdb /media/usb/ADDRESS.MDB"))
{
}

int ImportMdb::execute(const QCommandLineParser& parser, Streams& streams) const
{
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return fail(streams, QStringLiteral("name the old program's file: kalvora import-mdb OLD.mdb"));
    MdbImport::Options options;
    options.path = files.first();
    // Whether the directory already holds records is not tested here; the choice is only passed on
    // to run.
    options.append = parser.isSet(Append);
    // Captures streams by reference, which holds because options does not outlive this call.
    options.told = [&streams](const QString& text) { print(streams.err, text + u'\n'); };
    try {
        Connection connection;
        DirectoryFile::open(connection, true);
        // A failure leaves this line by an exception, so the summary and the EXIT_SUCCESS below
        // are reached only after a finished import.
        print(streams.out, MdbImport::summaryText(MdbImport::run(connection, options)) + u'\n');
    } catch (const CsvImport::Failure& failure) {
        return fail(streams, failure.reason() + QStringLiteral("; nothing was imported"));
    } catch (const RecordError& error) {
        return fail(streams, DirectoryFile::failure(error) + QStringLiteral(" Nothing was imported."));
    }
    return EXIT_SUCCESS;
}
