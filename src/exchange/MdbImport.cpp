/*
 * Copies four tables of an Access file into the directory's database by running an export program
 * once a table and reading its output back as CSV. A Table runs the export and reads the header in
 * its constructor; next() then steps to a row, and text(), number(), whole() and bytes() read the
 * fields of that row. run() opens the four tables, then writes salutations and categories, records
 * and photos in that order inside one transaction. When the directory already holds records, the
 * order is needed: the first two steps fill maps from old to new numbers that the records use, and
 * the records fill the map that the photos use.
 */
#include "exchange/MdbImport.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/Queries.h"
#include "data/Recordset.h"
#include "exchange/Csv.h"
#include "exchange/CsvImport.h"
#include "exchange/RowCheck.h"

#include <QHash>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace MdbImport {

namespace {

using CsvImport::Failure;

QString programOf(const Options& options)
{
    QString program = options.mdbExport;
    if (program.isEmpty())
        program = qEnvironmentVariable("KALVORA_MDB_EXPORT");
    // A variable that is set but empty counts as unset, since both give an empty string here.
    if (program.isEmpty())
        program = QStringLiteral("mdb-export");
    return program;
}

// One table as mdb-export writes it: a header, then a row a record; text in quotes, nothing as an
// empty field without them, binary columns as hexadecimal digits (-b hex).
class Table {
public:
    // Runs the export to its end and reads the header, so a new Table stands before its first row:
    // next() must succeed before a field is read.
    Table(const QString& program, const QString& path, const QString& name)
        : m_name(name)
    {
        // open() creates the file and fixes its name, which the process writes to and the reader
        // below reads from.
        if (!m_output.open())
            throw Failure(QStringLiteral("cannot make a temporary file for the table %1").arg(name));
        QProcess process;
        // The rows go straight to the file and are not gathered in memory; standard error stays
        // apart from them for the message below.
        process.setStandardOutputFile(m_output.fileName());
        process.start(program, {QStringLiteral("-b"), QStringLiteral("hex"), path, name});
        if (!process.waitForStarted())
            throw Failure(QStringLiteral("cannot run %1 (%2): install mdbtools").arg(program, process.errorString()));
        // Waits without a limit: a large table may take longer than the 30 seconds that
        // waitForFinished() allows by default.
        process.waitForFinished(-1);
        const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
        // Both are checked because the exit code means nothing after a crash.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw Failure(QStringLiteral("%1 could not read the table %2 of %3%4")
                              .arg(program, name, path, errors.isEmpty() ? QString() : QStringLiteral(": ") + errors));
        // The reader's error becomes a Failure, the type that callers of run() are told to expect.
        try {
            m_reader = std::make_unique<Csv::Reader>(m_output.fileName());
        } catch (const std::runtime_error& error) {
            throw Failure(QString::fromStdString(error.what()));
        }
        qint64 line = 0;
        // A table without records still has its header row, so an output with no row at all is an
        // error and not an empty table.
        if (!m_reader->next(m_header, line))
            throw Failure(QStringLiteral("the table %1 of %2 has no header").arg(name, path));
    }

    bool next()
    {
        qint64 line = 0;
        return m_reader->next(m_fields, line, &m_quoted);
    }

    // The column's position; the old program's tables have every column named here.
    int column(const char* name) const
    {
        // Found by name, so the order of the columns in the export does not matter. run() looks
        // its columns up once before each loop and passes the positions on.
        for (qsizetype i = 0; i < m_header.size(); ++i) {
            if (m_header[i].trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        }
        throw Failure(QStringLiteral("the table %1 has no column %2").arg(m_name, QLatin1String(name)));
    }

    // A text as it was; an empty field without quotes is nothing at all.
    QVariant text(int column) const
    {
        // A row may be shorter than the header, and a field past its end counts as nothing. The
        // size check comes first because the tests after it index the row.
        if (column >= m_fields.size() || (m_fields[column].isEmpty() && !m_quoted[std::size_t(column)]))
            return QVariant();
        // An empty text is stored as one, not as nothing.
        return m_fields[column].isEmpty() ? QVariant(QStringLiteral("")) : QVariant(m_fields[column]);
    }
    // A missing or blank field gives a null value; text that is not a number as a whole ends the
    // import rather than being stored as 0.
    QVariant number(int column) const
    {
        if (column >= m_fields.size() || TrimSpaces(m_fields[column]).isEmpty())
            return QVariant();
        const std::optional<double> value = WholeTextToNumber(m_fields[column]);
        if (!value)
            throw Failure(QStringLiteral("the table %1 holds %2 where a number belongs").arg(m_name, m_fields[column]));
        return *value;
    }
    // Cuts off a fraction, so 12.9 gives 12. What a missing number means is left to the caller:
    // run() takes 0 for a salutation or category and refuses a record.
    std::optional<qint64> whole(int column) const
    {
        const QVariant value = number(column);
        if (value.isNull())
            return std::nullopt;
        return qint64(value.toDouble());
    }
    // Each pair of digits makes one byte, so a field of 8 digits gives 4 bytes. An empty or
    // missing field gives none.
    QByteArray bytes(int column) const
    {
        if (column >= m_fields.size())
            return {};
        QByteArray hex = m_fields[column].toLatin1();
        hex = hex.trimmed();
        // The prefix must go before the check of the digits, which would refuse its x.
        if (hex.startsWith("0x") || hex.startsWith("0X"))
            hex = hex.mid(2);
        // QByteArray::fromHex() skips characters that are no digits, so a damaged field would pass
        // as a different picture if it were not refused here. The cast is needed because
        // isxdigit() is undefined for negative char values.
        for (const char c : hex) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                throw Failure(QStringLiteral("a picture of the table %1 is no hexadecimal text").arg(m_name));
        }
        if (hex.size() % 2 != 0)
            throw Failure(QStringLiteral("a picture of the table %1 is cut short").arg(m_name));
        return QByteArray::fromHex(hex);
    }

private:
    QString m_name;
    // Removes the file when the Table goes. It is declared before m_reader and so destroyed after
    // it.
    QTemporaryFile m_output;
    std::unique_ptr<Csv::Reader> m_reader;
    QStringList m_header;
    QStringList m_fields;
    // One flag a field of m_fields, telling whether it stood in quotes; text() needs it to tell an
    // empty text from nothing.
    std::vector<bool> m_quoted;
};

// The first value of the first row as a whole number. No row or a null gives 0, so the largest
// serial number of an empty table needs no case of its own.
qint64 scalar(Connection& connection, const Query& query)
{
    const Recordset rows = connection.execute(query);
    return rows.eof() || rows.value(0).isNull() ? 0 : qint64(TextToNumber(ValueText(rows.value(0))));
}

// Leaves run() by an exception, and so before its commit. The callback may be unset; then nothing
// is ever cancelled.
void checkCancelled(const Options& options)
{
    if (options.cancelled && options.cancelled())
        throw CsvImport::Cancelled();
}

} // namespace

QString summaryText(const Summary& summary)
{
    QString text = QStringLiteral("%1 records imported").arg(CsvImport::grouped(summary.records));
    // Without records both serial numbers are still 0 and name no record, so the range is left
    // out.
    if (summary.records > 0)
        text += QStringLiteral(" (serial numbers %1-%2)")
                    .arg(CsvImport::grouped(summary.firstSerialNumber), CsvImport::grouped(summary.lastSerialNumber));
    auto counted = [](qint64 count, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(CsvImport::grouped(count), QLatin1String(count == 1 ? one : many));
    };
    return text
        + QStringLiteral(", %1, %2, %3")
              .arg(counted(summary.photos, "photo", "photos"),
                  counted(summary.salutations, "salutation", "salutations"),
                  counted(summary.categories, "category", "categories"));
}

Summary run(Connection& connection, const Options& options)
{
    const QString program = programOf(options);
    auto tell = [&options](const QString& text) {
        if (options.told)
            options.told(text);
    };
    // Every table is read before anything is written: a missing table or program writes nothing.
    tell(QStringLiteral("Reading the tables of %1 with %2").arg(options.path, program));
    Table salutations(program, options.path, QStringLiteral("MstInit"));
    Table categories(program, options.path, QStringLiteral("CateDonetion"));
    Table records(program, options.path, QStringLiteral("MstReco"));
    Table photos(program, options.path, QStringLiteral("MstPic"));
    checkCancelled(options);

    Summary summary;
    // Opened after the exports, so it is not held while they run. A throw from here on skips the
    // commit at the end.
    Connection::Transaction write(connection);
    const qint64 existing = scalar(connection, Queries::recordCount());
    if (existing > 0 && !options.append)
        throw Failure(QStringLiteral("the directory already holds %1 records: --append adds the old ones after them, "
                                     "under new serial numbers")
                          .arg(CsvImport::grouped(existing)));
    // Appended records keep what their numbers meant: each salutation and category is found in
    // the directory's lists by its texts, or added to them under a new number.
    const bool renumber = existing > 0;
    // A copy taken before the lists are cleared or added to: entries written below do not appear
    // in it.
    const RowCheck::Lists ours = RowCheck::Lists::read(connection);
    // An empty directory takes the old lists under their old numbers, so its own entries go first.
    // This holds with --append too, since the count of records decides and not the option.
    if (!renumber) {
        connection.writeKept(Queries::deleteSalutations());
        connection.writeKept(Queries::deleteCategories());
    }

    // Old number to the directory's number; filled and used when renumbering.
    std::map<qint64, qint64> salutationIds;
    {
        // New numbers go on from the largest in use: with 1, 2 and 7 in the list, the first one
        // added gets 8.
        qint64 largest = 0;
        for (const RowCheck::Salutation& s : ours.salutations)
            largest = std::max<qint64>(largest, s.id);
        const int id = salutations.column("InitId");
        const int latin = salutations.column("InitDesc");
        const int hindi = salutations.column("InitDescH");
        while (salutations.next()) {
            const std::optional<qint64> old = salutations.whole(id);
            if (!renumber) {
                connection.writeKept(Queries::insertSalutation(
                    old.value_or(0), salutations.text(latin).toString(), salutations.text(hindi).toString()));
                ++summary.salutations;
                continue;
            }
            const QString latinText = TrimSpaces(salutations.text(latin).toString());
            const QString hindiText = TrimSpaces(salutations.text(hindi).toString());
            // The Latin texts must agree, letter case aside, and the Hindi ones exactly, unless
            // the old entry has none: an old "shri" without Hindi takes the number of the first
            // "Shri" in the list.
            const auto same = std::find_if(ours.salutations.cbegin(), ours.salutations.cend(), [&](const auto& s) {
                return TrimSpaces(s.latin).compare(latinText, Qt::CaseInsensitive) == 0
                    && (hindiText.isEmpty() || TrimSpaces(s.hindi) == hindiText);
            });
            if (same != ours.salutations.cend()) {
                salutationIds[old.value_or(0)] = same->id;
                continue;
            }
            // The trimmed texts serve the comparison; the entry is stored with its text as it was.
            salutationIds[old.value_or(0)] = ++largest;
            connection.writeKept(Queries::insertSalutation(
                largest, salutations.text(latin).toString(), salutations.text(hindi).toString()));
            ++summary.salutations;
        }
    }

    std::map<qint64, qint64> categoryIds;
    // Keyed by both old numbers, so the same Id2 under two different Ids is kept apart.
    std::map<std::pair<qint64, qint64>, qint64> subCategoryIds;
    {
        // A row holds a category and a sub-category, each numbered by itself. With largest numbers
        // 4 and 20, a new sub-category of a known category gets 21, and the next new category
        // still gets 5.
        qint64 largestId = 0;
        qint64 largestSubId = 0;
        for (const RowCheck::Category& c : ours.categories) {
            largestId = std::max<qint64>(largestId, c.id);
            largestSubId = std::max<qint64>(largestSubId, c.subId);
        }
        const int id = categories.column("Id");
        const int name = categories.column("Descri");
        const int subId = categories.column("Id2");
        const int subName = categories.column("Descri2");
        // Names added during this import, which the copied lists lack: a second row of a new
        // category finds its number here instead of taking another.
        QHash<QString, qint64> addedCategories;
        while (categories.next()) {
            const qint64 oldId = categories.whole(id).value_or(0);
            const qint64 oldSubId = categories.whole(subId).value_or(0);
            if (!renumber) {
                connection.writeKept(Queries::insertCategory(
                    oldId, categories.text(name).toString(), oldSubId, categories.text(subName).toString()));
                ++summary.categories;
                continue;
            }
            const QString nameText = TrimSpaces(categories.text(name).toString());
            const QString subText = TrimSpaces(categories.text(subName).toString());
            const auto sameName = std::find_if(ours.categories.cbegin(), ours.categories.cend(),
                [&](const auto& c) { return TrimSpaces(c.name) == nameText; });
            // 0 means that neither place knows the name; the next free number is then taken and
            // remembered.
            qint64 newId = sameName != ours.categories.cend() ? sameName->id : addedCategories.value(nameText, 0);
            if (newId == 0)
                addedCategories.insert(nameText, newId = ++largestId);
            categoryIds[oldId] = newId;
            // The pair of names decides whether a row is new: a known category with an unknown
            // sub-category still adds a row, under the known category's number.
            const auto samePair = std::find_if(ours.categories.cbegin(), ours.categories.cend(),
                [&](const auto& c) { return TrimSpaces(c.name) == nameText && TrimSpaces(c.subName) == subText; });
            if (samePair != ours.categories.cend()) {
                subCategoryIds[{oldId, oldSubId}] = samePair->subId;
                continue;
            }
            subCategoryIds[{oldId, oldSubId}] = ++largestSubId;
            connection.writeKept(Queries::insertCategory(
                newId, categories.text(name).toString(), largestSubId, categories.text(subName).toString()));
            ++summary.categories;
        }
    }
    checkCancelled(options);

    // Old serial number to the one written, filled in both modes; the photos find their records
    // through it.
    std::map<qint64, qint64> serialNumbers;
    {
        const qint64 largest = scalar(connection, Queries::largestSerialNumber());
        const int id = records.column("Id");
        const int init = records.column("Init");
        const int initId = records.column("InitId");
        const int texts[] = {records.column("Nm"), records.column("Addres"), records.column("City"),
            records.column("State"), records.column("Dist")};
        const int numbers[]
            = {records.column("Pin"), records.column("Std"), records.column("Phone"), records.column("Mob")};
        const int category = records.column("CategoryId1");
        const int subCategory = records.column("CategoryId2");
        const int email = records.column("email");
        const int web = records.column("webside");
        // Nothing stays nothing. An old number missing from the map becomes 0, because left as it
        // was it could name another entry of the directory's list.
        auto mapped = [](const std::map<qint64, qint64>& ids, const QVariant& value) -> QVariant {
            if (value.isNull())
                return value;
            const auto found = ids.find(qint64(value.toDouble()));
            return found == ids.end() ? QVariant(0) : QVariant(found->second);
        };
        while (records.next()) {
            const std::optional<qint64> old = records.whole(id);
            if (!old)
                throw Failure(QStringLiteral("a record of the table MstReco has no serial number"));
            // With 120 as the largest number in use, the first appended record gets 121 and the
            // next 122, since summary.records counts those already written.
            const qint64 serial = renumber ? largest + summary.records + 1 : *old;
            if (serial > std::numeric_limits<qint32>::max() || serial < std::numeric_limits<qint32>::min())
                throw Failure(QStringLiteral("the serial number %1 is out of range").arg(serial));
            serialNumbers[*old] = serial;
            QVariant salutation = records.number(initId);
            QVariant category1 = records.number(category);
            QVariant category2 = records.number(subCategory);
            if (renumber) {
                salutation = mapped(salutationIds, salutation);
                // Must come before category1 is replaced below, as the key is made of the old
                // numbers. A null category1 reads as 0, the number under which rows without an Id
                // were filed.
                if (!category2.isNull()) {
                    const auto found
                        = subCategoryIds.find({qint64(category1.toDouble()), qint64(category2.toDouble())});
                    category2 = found == subCategoryIds.end() ? QVariant(0) : QVariant(found->second);
                }
                category1 = mapped(categoryIds, category1);
            }
            // The values go by position, so their order must stay the one insertRecord() takes. A
            // missing field is passed as a null value, not as 0 or an empty text.
            connection.writeKept(Queries::insertRecord({serial, records.text(init), salutation, records.text(texts[0]),
                records.text(texts[1]), records.text(texts[2]), records.text(texts[3]), records.text(texts[4]),
                records.number(numbers[0]), records.number(numbers[1]), records.number(numbers[2]),
                records.number(numbers[3]), category1, category2, records.text(email), records.text(web)}));
            // First and last in the order of the table; with the old numbers kept, these need not
            // be the lowest and highest.
            if (summary.records == 0)
                summary.firstSerialNumber = serial;
            summary.lastSerialNumber = serial;
            if (++summary.records % 1000 == 0) {
                checkCancelled(options);
                tell(QStringLiteral("%1 records read").arg(CsvImport::grouped(summary.records)));
            }
        }
    }

    {
        const int code = photos.column("Code");
        const int picture = photos.column("Pic");
        const int length = photos.column("PicLen");
        while (photos.next()) {
            const std::optional<qint64> old = photos.whole(code);
            // A photo without a code gets the end iterator, just like one whose code no record
            // has.
            const auto serial = old ? serialNumbers.find(*old) : serialNumbers.end();
            // A photo of no record imported here would stand for a record of the directory's own.
            if (renumber && serial == serialNumbers.end())
                continue;
            const QByteArray bytes = photos.bytes(picture);
            const QVariant stated = photos.number(length);
            // The iterator is read when renumbering, where the check above has ruled out the end.
            // Otherwise the photo keeps its old code, whether or not a record has it. The stated
            // length is stored as it is, and the count of decoded bytes stands in for an empty
            // one.
            connection.writeKept(Queries::insertPhoto(renumber ? serial->second : old.value_or(0), bytes,
                stated.isNull() ? bytes.size() : qint64(stated.toDouble())));
            ++summary.photos;
            checkCancelled(options);
        }
    }
    // The last point at which cancelling still leaves the directory unchanged.
    checkCancelled(options);
    write.commit();
    return summary;
}

} // namespace MdbImport
