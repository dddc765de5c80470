/*
 * Reads the records of one selection in chunks, from either an SQLite file or a server, along with
 * the category texts that go with them. Both engines feed the same column reader through two small
 * adapters, so a record comes out in one form whichever database it came from. The reader keeps
 * its place as the last serial number read, and the overloads of next() share that place, so
 * mixing them continues one walk rather than starting another. An empty chunk marks the end.
 * Counting, fetching a photo and reading the directory's identity are separate queries that leave
 * the place alone.
 */
#include "data/Selection.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/KeptRows.h"
#include "data/Queries.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <sqlite3.h>

#include <limits>

namespace {

QString textOf(sqlite3_stmt* statement, int column)
{
    // The text is asked for before its length: SQLite may convert the value to UTF-8 on the first
    // call, and the byte count is that of the converted text. A NULL column gives a null QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

std::optional<double> numberOf(sqlite3_stmt* statement, int column)
{
    // NULL has to be tested first, because sqlite3_column_double gives 0.0 for it and a missing
    // number would then look like a stored zero.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(statement, column);
}

// On a server the same query in its own words, its rows stepped once through Qt's driver.
template <typename Take> void eachServerRow(Connection& connection, const Query& query, Take take)
{
    // The binds are the same for both engines; only the statement's text differs. The row handed
    // to take is the live query itself, so take must copy out what it needs before the next step.
    QSqlQuery rows = connection.run(query.textOn(true), query.binds);
    while (rows.next())
        take(rows);
}

std::optional<double> numberOf(const QSqlQuery& row, int column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

// The columns of Queries::selectedRecords, as each engine gives them; a text's bytes are copied by
// copy(bytes, size), which gives their span.
template <typename Copy> struct FileColumns {
    sqlite3_stmt* statement;
    Copy& copy;
    // NULL reads as 0 here, and toLongLong gives the same on a server, so a missing category
    // number and a stored 0 can't be told apart afterwards.
    qint64 integer(int column) const { return sqlite3_column_int64(statement, column); }
    std::optional<double> number(int column) const { return numberOf(statement, column); }
    StoredChunk::Span text(int column) const
    {
        const unsigned char* text = sqlite3_column_text(statement, column);
        return copy(text, text ? sqlite3_column_bytes(statement, column) : 0);
    }
    StoredChunk::Span blob(int column) const
    {
        // SQLite gives a null pointer both for NULL and for a blob of no bytes; either becomes a
        // span of size 0.
        const void* blob = sqlite3_column_blob(statement, column);
        return copy(blob, blob ? sqlite3_column_bytes(statement, column) : 0);
    }
};

template <typename Copy> struct ServerColumns {
    const QSqlQuery& row;
    Copy& copy;
    qint64 integer(int column) const { return row.value(column).toLongLong(); }
    std::optional<double> number(int column) const { return numberOf(row, column); }
    StoredChunk::Span text(int column) const
    {
        // The text is turned back into UTF-8 so that the chunk's bytes have the same encoding as
        // those from a file. The local array lives until copy has taken its bytes.
        const QByteArray text = row.value(column).toString().toUtf8();
        return copy(text.constData(), int(text.size()));
    }
    StoredChunk::Span blob(int column) const
    {
        const QByteArray blob = row.value(column).toByteArray();
        return copy(blob.constData(), int(blob.size()));
    }
};

// The positions follow the column order of Queries::selectedRecords, so a change there must be
// made here too. Column 15 has two meanings: the photo's bytes when photos is true, otherwise a
// number that is nonzero when there is a photo.
template <typename Columns> void readColumns(StoredChunk::Record& record, const Columns& row, bool photos)
{
    record.serialNumber = row.integer(0);
    record.texts[StoredChunk::Salutation] = row.text(1);
    record.texts[StoredChunk::Name] = row.text(2);
    record.texts[StoredChunk::Address] = row.text(3);
    record.texts[StoredChunk::City] = row.text(4);
    record.texts[StoredChunk::District] = row.text(5);
    record.texts[StoredChunk::State] = row.text(6);
    record.pin = row.number(7);
    record.std = row.number(8);
    record.phone = row.number(9);
    record.mobile = row.number(10);
    record.categoryNumber = row.integer(11);
    record.subCategoryNumber = row.integer(12);
    record.texts[StoredChunk::Email] = row.text(13);
    record.texts[StoredChunk::WebSite] = row.text(14);
    if (photos) {
        record.photo = row.blob(15);
        record.hasPhoto = record.photo.size > 0;
    } else {
        record.hasPhoto = row.integer(15) != 0;
    }
    record.salutationNumber = row.integer(16);
}

} // namespace

// The walk starts at the lowest qint64, so that zero or negative serial numbers aren't passed
// over.
SelectionReader::SelectionReader(Connection& connection, Selection selection)
    : m_connection(connection)
    , m_selection(std::move(selection))
    , m_after(std::numeric_limits<qint64>::min())
{
    const std::vector<CategoryRow> rows = categoryRows(connection);
    // Subcategories are grouped by the category's trimmed text, not its number, so categories with
    // equal texts share them: rows (1, "Gold", 10, "A") and (2, "Gold", 20, "B") let category 1
    // find subcategory 20 as "B". For a repeated number the first row wins.
    for (const CategoryRow& row : rows)
        m_subCategoryTexts[TrimSpaces(row.categoryText)].try_emplace(row.subCategory, row.subCategoryText);
    // A second pass, because categories point into the finished groups; the first pass has already
    // made each key looked up here.
    for (const CategoryRow& row : rows)
        m_categories.try_emplace(
            row.category, Category{row.categoryText, &m_subCategoryTexts[TrimSpaces(row.categoryText)]});
}

std::vector<CategoryRow> SelectionReader::categoryRows(Connection& connection)
{
    std::vector<CategoryRow> rows;
    if (connection.onServer()) {
        eachServerRow(connection, Queries::categoryRows(), [&](const QSqlQuery& row) {
            rows.push_back({row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toLongLong(),
                row.value(3).toString()});
        });
        return rows;
    }
    eachKeptRow(connection, Queries::categoryRows(), [&](sqlite3_stmt* statement) {
        rows.push_back({sqlite3_column_int64(statement, 0), textOf(statement, 1), sqlite3_column_int64(statement, 2),
            textOf(statement, 3)});
    });
    return rows;
}

// Counts the whole selection, however far the walk has got.
qint64 SelectionReader::count()
{
    qint64 count = 0;
    if (m_connection.onServer()) {
        eachServerRow(m_connection, Queries::selectedCount(m_selection),
            [&](const QSqlQuery& row) { count = row.value(0).toLongLong(); });
        return count;
    }
    eachKeptRow(m_connection, Queries::selectedCount(m_selection),
        [&](sqlite3_stmt* statement) { count = sqlite3_column_int64(statement, 0); });
    return count;
}

// The returned reference is to the reader's own vector, which the next call to this overload
// overwrites.
const std::vector<SelectedRecord>& SelectionReader::next()
{
    next(m_chunk);
    return m_chunk;
}

void SelectionReader::next(std::vector<SelectedRecord>& into)
{
    // Photos are left out here; photoOf fetches one by its serial number when it is needed.
    next(m_stored, false);
    into.clear();
    into.reserve(m_stored.records.size());
    for (const StoredChunk::Record& record : m_stored.records)
        into.push_back(decoded(m_stored, record));
}

void SelectionReader::next(StoredChunk& into, bool photos)
{
    // Cleared before the m_done test, so that a call after the end gives an empty chunk and not
    // the previous records again.
    into.bytes.clear();
    into.records.clear();
    if (m_done)
        return;
    auto copy = [&into](const void* bytes, int size) {
        // A span holds an offset, not a pointer, because bytes may move as it grows. With 12 bytes
        // already held, a text of 5 gets {12, 5}, and a NULL after it gets {17, 0}.
        StoredChunk::Span span{into.bytes.size(), std::size_t(size)};
        if (bytes)
            into.bytes.append(static_cast<const char*>(bytes), span.size);
        return span;
    };
    const Query chunk = Queries::selectedRecords(m_selection, m_after, ChunkSize, photos);
    if (m_connection.onServer()) {
        eachServerRow(m_connection, chunk, [&](const QSqlQuery& row) {
            readColumns(into.records.emplace_back(), ServerColumns{row, copy}, photos);
        });
    } else {
        eachKeptRow(m_connection, chunk, [&](sqlite3_stmt* statement) {
            readColumns(into.records.emplace_back(), FileColumns{statement, copy}, photos);
        });
    }
    // A short chunk ends the walk without another query. If the selection has exactly ChunkSize
    // records, the first chunk is full, and it takes a second, empty one to set m_done.
    if (into.records.size() < std::size_t(ChunkSize))
        m_done = true;
    // The next query continues from this serial number, which relies on the rows arriving in
    // ascending order of it. The place moves only after the rows are read, so an exception before
    // this leaves it unchanged and the next call asks for the same rows.
    if (!into.records.empty())
        m_after = into.records.back().serialNumber;
}

SelectedRecord SelectionReader::decoded(const StoredChunk& chunk, const StoredChunk::Record& stored) const
{
    SelectedRecord record;
    // Copies the part shared by both record types in one assignment; the texts have to be decoded
    // from the chunk's bytes one by one.
    static_cast<StoredNumbers&>(record) = stored;
    record.salutation = chunk.text(stored, StoredChunk::Salutation);
    record.name = chunk.text(stored, StoredChunk::Name);
    record.address = chunk.text(stored, StoredChunk::Address);
    record.city = chunk.text(stored, StoredChunk::City);
    record.district = chunk.text(stored, StoredChunk::District);
    record.state = chunk.text(stored, StoredChunk::State);
    record.email = chunk.text(stored, StoredChunk::Email);
    record.webSite = chunk.text(stored, StoredChunk::WebSite);
    const auto [category, subCategory] = categoryTexts(stored.categoryNumber, stored.subCategoryNumber);
    if (category)
        record.category = *category;
    if (subCategory)
        record.subCategory = *subCategory;
    return record;
}

// The pointers lead into the reader's maps, so no text is copied. An unknown category gives two
// nulls, even if the subcategory number exists elsewhere; an unknown subcategory gives a null
// second pointer only.
std::pair<const QString*, const QString*> SelectionReader::categoryTexts(qint64 category, qint64 subCategory) const
{
    const auto found = m_categories.find(category);
    if (found == m_categories.end())
        return {};
    const auto& subCategories = *found->second.subCategories;
    const auto sub = subCategories.find(subCategory);
    return {&found->second.text, sub == subCategories.end() ? nullptr : &sub->second};
}

QByteArray SelectionReader::photoOf(qint64 serialNumber)
{
    QByteArray photo;
    if (m_connection.onServer()) {
        eachServerRow(m_connection, Queries::photoBytes(serialNumber),
            [&](const QSqlQuery& row) { photo = row.value(0).toByteArray(); });
        return photo;
    }
    eachKeptRow(m_connection, Queries::photoBytes(serialNumber), [&](sqlite3_stmt* statement) {
        // The bytes are copied because SQLite's buffer lasts only until the statement moves on.
        // With no row the photo stays empty.
        photo = QByteArray(
            static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
    });
    return photo;
}

// A RecordError is not passed on to the caller: uid is then returned as it stands, a null string
// if no row was read.
QString directoryIdentity(Connection& connection)
{
    QString uid;
    try {
        if (connection.onServer()) {
            eachServerRow(
                connection, Queries::directoryIdentity(), [&](const QSqlQuery& row) { uid = row.value(0).toString(); });
            return uid;
        }
        eachKeptRow(
            connection, Queries::directoryIdentity(), [&](sqlite3_stmt* statement) { uid = textOf(statement, 0); });
    } catch (const RecordError&) {
        // No such table: a file that could not be upgraded.
    }
    return uid;
}
