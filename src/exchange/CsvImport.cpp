/*
 * Imports the rows of a delimited file as directory records, or shows the first few of them.
 * preview() and run() both open the file through openReader() and map the header's columns to
 * targets. run() then takes each row through the checker, a search for look-alikes and the insert;
 * a row that fails either test goes to the rejects instead. The rejects stay in a temporary file
 * until the loop is over, and are put in place just before the transaction is committed.
 */
#include "exchange/CsvImport.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/LookAlikes.h"
#include "data/Queries.h"
#include "data/RecordsWritten.h"
#include "data/Recordset.h"
#include "exchange/CsvWriter.h"
#include "exchange/RowCheck.h"
#include "hindi/LookAlike.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>

namespace CsvImport {

using ColumnMapping::Target;

namespace {

// How often the observer hears of the rows and is asked whether to stop.
constexpr qint64 RowsBetweenReports = 1000;
// Enough for the pages a million records and their word index touch most, well inside 100 MB.
constexpr int ImportCacheMegabytes = 32;

// Turns the reader's std::runtime_error into the Failure that callers expect. The reader holds a
// QFile, which cannot be copied or moved, so it is handed over by pointer.
std::unique_ptr<Csv::Reader> openReader(const QString& path)
{
    try {
        return std::make_unique<Csv::Reader>(path);
    } catch (const std::runtime_error& error) {
        throw Failure(QString::fromStdString(error.what()));
    }
}

QString separatorName(QChar separator)
{
    return separator == u';' ? QStringLiteral("semicolon")
        : separator == u'\t' ? QStringLiteral("tab")
                             : QStringLiteral("comma");
}

// One of the three is enough: a file with only a last name column passes.
void requireName(const std::vector<Target>& mapping)
{
    for (const Target needed : {Target::Name, Target::FirstName, Target::LastName}) {
        if (std::find(mapping.cbegin(), mapping.cend(), needed) != mapping.cend())
            return;
    }
    throw Failure(QStringLiteral("no column gives the name (a column \"Name\", or \"First Name\" and \"Last Name\"); "
                                 "--map Name=COLUMN names it"));
}

// The values carry no names, so their order alone ties them to the columns of
// Queries::insertRecord. The photo and the look-alike key are not among them; run() writes those
// separately.
QVariantList columnsOf(qint64 serialNumber, const RowCheck::Record& record)
{
    // Emptied e-mail and web site texts are stored as the table's default, not as nothing.
    const QString none = QStringLiteral("");
    return {serialNumber, record.init, record.initId, record.name, record.address, record.city, record.state,
        record.district, record.pin, record.std, record.phone, record.mobile, record.category, record.subCategory,
        record.email.isEmpty() ? none : record.email, record.web.isEmpty() ? none : record.web};
}

// The rows a dry run would import so far, by look-alike key and by mobile, each with its line.
class EarlierRows {
public:
    std::optional<qint64> lineLike(const QString& key, double mobile) const
    {
        std::optional<qint64> line;
        if (const auto found = m_keys.find(key); !key.isEmpty() && found != m_keys.end())
            line = found->second;
        if (const auto found = m_mobiles.find(mobile); mobile != 0 && found != m_mobiles.end())
            line = line ? std::min(*line, found->second) : found->second;
        return line;
    }
    void add(const QString& key, double mobile, qint64 line)
    {
        if (!key.isEmpty())
            m_keys.try_emplace(key, line);
        if (mobile != 0)
            m_mobiles.try_emplace(mobile, line);
    }

private:
    std::unordered_map<QString, qint64> m_keys;
    std::unordered_map<double, qint64> m_mobiles;
};

// run() has missing keys of stored records made by the same function, so the two can be compared.
// It takes the district before the state, the other way round from columnsOf().
QString lookAlikeKey(const RowCheck::Record& record)
{
    return hindi::lookAlikeKey(record.init, record.name, record.address, record.city, record.district, record.state);
}

} // namespace

// Commas go in from the right, so the places still to come do not shift: 1234567 becomes 1234,567
// and then 1,234,567. The sign is left off meanwhile, or -123 would become -,123.
QString grouped(qint64 number)
{
    QString digits = QString::number(number < 0 ? -number : number);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return number < 0 ? u'-' + digits : digits;
}

QString defaultRejectsPath(const QString& path)
{
    return path + QStringLiteral(".rejects.csv");
}

QString summaryText(const Summary& summary)
{
    QString text = grouped(summary.imported)
        + (summary.dryRun ? QStringLiteral(" would be imported") : QStringLiteral(" imported"));
    // With nothing imported the last serial number is one below the first, so no numbers are
    // shown.
    if (summary.imported == 1)
        text += QStringLiteral(" (serial number %1)").arg(grouped(summary.firstSerialNumber));
    else if (summary.imported > 1)
        text += QStringLiteral(" (serial numbers %1-%2)")
                    .arg(grouped(summary.firstSerialNumber), grouped(summary.lastSerialNumber));
    text += QStringLiteral(", %1 refused").arg(grouped(summary.refused));
    if (!summary.rejectsPath.isEmpty())
        text += QStringLiteral(", see %1").arg(summary.rejectsPath);
    return text;
}

// Rows come as they stand in the file: they are not checked, rows of empty fields count, and a
// mapping without a name is let through, unlike in run().
Preview preview(const QString& path, const QString& overrides, int rows)
{
    const std::unique_ptr<Csv::Reader> opened = openReader(path);
    Csv::Reader& reader = *opened;
    Preview shown;
    shown.encoding = reader.encoding();
    shown.separator = reader.separator();
    qint64 line = 0;
    if (!reader.next(shown.header, line))
        throw Failure(QStringLiteral("%1 is empty").arg(path));
    shown.mapping = ColumnMapping::fromHeader(shown.header);
    if (const std::optional<QString> wrong = ColumnMapping::applyOverrides(shown.mapping, shown.header, overrides))
        throw Failure(*wrong);
    QStringList fields;
    while (int(shown.rows.size()) < rows && reader.next(fields, line))
        shown.rows.push_back(fields);
    return shown;
}

Summary run(Connection& connection, const Options& options, Observer& observer)
{
    const std::unique_ptr<Csv::Reader> opened = openReader(options.path);
    Csv::Reader& reader = *opened;
    QStringList header;
    qint64 line = 0;
    if (!reader.next(header, line))
        throw Failure(QStringLiteral("%1 is empty").arg(options.path));
    std::vector<Target> mapping = options.mapping.value_or(ColumnMapping::fromHeader(header));
    // One target for each header column: a mapping given too short is filled up with None, a
    // longer one is cut.
    mapping.resize(std::size_t(header.size()), Target::None);
    if (!options.mapping) {
        if (const std::optional<QString> wrong = ColumnMapping::applyOverrides(mapping, header, options.overrides))
            throw Failure(*wrong);
    }
    requireName(mapping);
    observer.mappingFound(QStringLiteral("%1: %2, %3-separated; the columns read:\n%4")
                              .arg(options.path, Csv::encodingName(reader.encoding()),
                                  separatorName(reader.separator()), ColumnMapping::describe(mapping, header)));

    RowCheck::Checker checker(
        RowCheck::Lists::read(connection), mapping, options.defaultSalutation, QFileInfo(options.path).absolutePath());
    if (!checker.defaultSalutationKnown())
        throw Failure(QStringLiteral("the default salutation %1 is not in the list of salutations")
                          .arg(options.defaultSalutation));

    Summary summary;
    summary.dryRun = options.dryRun;
    const QString rejectsPath = options.rejectsPath.isEmpty() ? defaultRejectsPath(options.path) : options.rejectsPath;
    // Committing the rejects would replace the input itself. Both paths are made absolute so that
    // a relative spelling of the same path is caught too.
    if (QFileInfo(rejectsPath).absoluteFilePath() == QFileInfo(options.path).absoluteFilePath())
        throw Failure(QStringLiteral("the rejects file cannot take the place of the file imported"));
    // The rejects are written beside their final name and put there only when the import is done.
    QSaveFile rejects(rejectsPath);
    // The file is opened with the first refusal, so an import without one leaves none. QSaveFile
    // remembers a failed write and makes commit() fail at the end.
    auto reject = [&](const QStringList& fields, qint64 at, const QString& why) {
        if (!rejects.isOpen()) {
            if (!rejects.open(QIODevice::WriteOnly))
                throw Failure(
                    QStringLiteral("cannot write the rejects file %1: %2").arg(rejectsPath, rejects.errorString()));
            rejects.write(
                exchange::CsvWriter::row(header + QStringList{QStringLiteral("Line"), QStringLiteral("Reason")})
                    .toUtf8());
        }
        rejects.write(exchange::CsvWriter::row(fields + QStringList{QString::number(at), why}).toUtf8());
        ++summary.refused;
    };

    const Connection::LargeCache cache(connection, ImportCacheMegabytes);
    // Stored records whose key another program left unmade are keyed first, so that they are found;
    // in the import's transaction, which a dry run rolls back.
    const bool keysMissing
        = !options.allowLookAlikes && !connection.isReadOnly() && LookAlikes::missingKeys(connection, 1) > 0;
    // A dry run with no keys to make needs no transaction. The one commit is after the loop, so a
    // throw before it leaves the transaction uncommitted.
    std::optional<Connection::Transaction> write;
    if (!options.dryRun || keysMissing)
        write.emplace(connection);
    if (keysMissing
        && !LookAlikes::makeMissingKeys(connection, &hindi::lookAlikeKey, [&](qint64) { return observer.cancelled(); }))
        throw Cancelled();
    // Read after the transaction has begun, if there is one. A null means no records yet and
    // numbering starts at 1; a largest number of 1200 gives 1201.
    const Recordset largest = connection.execute(Queries::largestSerialNumber());
    const qint64 first = largest.value(0).isNull() ? 1 : qint64(TextToNumber(ValueText(largest.value(0)))) + 1;
    qint64 next = first;
    EarlierRows earlier;
    // The line of each record written, from serial number first on.
    std::vector<qint64> linesWritten;

    QStringList fields;
    qint64 rows = 0;
    while (reader.next(fields, line)) {
        // A line of empty fields, as spreadsheets leave below their last row, is no record.
        if (std::all_of(fields.cbegin(), fields.cend(), [](const QString& field) { return field.trimmed().isEmpty(); }))
            continue;
        if (++rows % RowsBetweenReports == 0) {
            if (observer.cancelled())
                throw Cancelled();
            observer.progress(rows, reader.fractionRead());
        }
        std::variant<RowCheck::Record, QString> checked = checker.check(fields);
        if (const auto* why = std::get_if<QString>(&checked)) {
            reject(fields, line, *why);
            continue;
        }
        // The limit is that of a 32-bit integer, 2147483647. Reaching it ends the whole import,
        // but only for a row that passed the check, since a refused one takes no number.
        if (next > std::numeric_limits<qint32>::max())
            throw Failure(QStringLiteral("no serial number is left for the record of line %1").arg(line));
        const RowCheck::Record& record = std::get<RowCheck::Record>(checked);
        const QString key = lookAlikeKey(record);
        if (!options.allowLookAlikes) {
            // The rows written so far are found in the file with the stored records, a dry run's in memory.
            const std::optional<LookAlikes::Record> alike
                = LookAlikes::first(connection, key, record.mobile, options.dryRun ? first : 0);
            std::optional<qint64> earlierLine;
            // A number from first on belongs to a row of this import, so the reason names its
            // line: with first 1201, record 1203 is linesWritten[2]. A dry run inserts no records,
            // so its matches in the file lie below first and its own rows are looked up in memory.
            if (alike && alike->serialNumber >= first)
                earlierLine = linesWritten[std::size_t(alike->serialNumber - first)];
            else if (!alike && options.dryRun)
                earlierLine = earlier.lineLike(key, record.mobile);
            if (earlierLine) {
                reject(fields, line, QStringLiteral("looks the same as line %1 of this file").arg(*earlierLine));
                continue;
            }
            if (alike) {
                reject(fields, line, QStringLiteral("looks the same as record %1").arg(LookAlikes::describe(*alike)));
                continue;
            }
            // linesWritten must grow in step with next, or the index above would point to the
            // wrong line.
            if (options.dryRun)
                earlier.add(key, record.mobile, line);
            else
                linesWritten.push_back(line);
        }
        // The key is stored even when look-alikes are allowed, so that later searches can find
        // this record.
        if (!options.dryRun) {
            connection.writeKept(Queries::insertRecord(columnsOf(next, record)));
            LookAlikes::setKey(connection, next, key);
            if (!record.photo.isEmpty())
                connection.writeKept(Queries::insertPhoto(next, record.photo, record.photo.size()));
        }
        // Refused rows do not get here, so the numbers have no gaps. A dry run counts on too and
        // can report the numbers it would give.
        ++next;
        ++summary.imported;
    }
    // A file with fewer than 1000 rows gets its only report here. The question after it is the
    // last chance to cancel before anything is made final.
    observer.progress(rows, 1.0);
    if (observer.cancelled())
        throw Cancelled();
    // The rejects come before the database: if they cannot be put in place, the throw leaves the
    // records uncommitted. A dry run leaves its rejects file too.
    if (rejects.isOpen() && !rejects.commit())
        throw Failure(QStringLiteral("cannot write the rejects file %1: %2").arg(rejectsPath, rejects.errorString()));
    if (!options.dryRun) {
        try {
            write->commit();
        } catch (...) {
            // The rejects already stand under their final name, so they are taken away again when
            // the records could not be committed.
            if (summary.refused > 0)
                QFile::remove(rejectsPath);
            throw;
        }
        // Told only after the commit, so that whoever listens can read the new records.
        if (summary.imported > 0)
            Q_EMIT RecordsWritten::notifier().written();
    }
    summary.firstSerialNumber = first;
    summary.lastSerialNumber = next - 1;
    if (summary.refused > 0)
        summary.rejectsPath = rejectsPath;
    return summary;
}

} // namespace CsvImport
