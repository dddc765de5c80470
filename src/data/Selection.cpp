#include "data/Selection.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/KeptRows.h"
#include "data/Queries.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <limits>

namespace {

QString textOf(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

std::optional<double> numberOf(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(statement, column);
}

} // namespace

SelectionReader::SelectionReader(Connection& connection, Selection selection)
    : m_connection(connection)
    , m_selection(std::move(selection))
    , m_after(std::numeric_limits<qint64>::min())
{
    const std::vector<CategoryRow> rows = categoryRows(connection);
    for (const CategoryRow& row : rows)
        m_subCategoryTexts[TrimSpaces(row.categoryText)].try_emplace(row.subCategory, row.subCategoryText);
    for (const CategoryRow& row : rows)
        m_categories.try_emplace(
            row.category, Category{row.categoryText, &m_subCategoryTexts[TrimSpaces(row.categoryText)]});
}

std::vector<CategoryRow> SelectionReader::categoryRows(Connection& connection)
{
    std::vector<CategoryRow> rows;
    eachKeptRow(connection, Queries::categoryRows(), [&](sqlite3_stmt* statement) {
        rows.push_back({sqlite3_column_int64(statement, 0), textOf(statement, 1), sqlite3_column_int64(statement, 2),
            textOf(statement, 3)});
    });
    return rows;
}

qint64 SelectionReader::count()
{
    qint64 count = 0;
    eachKeptRow(m_connection, Queries::selectedCount(m_selection),
        [&](sqlite3_stmt* statement) { count = sqlite3_column_int64(statement, 0); });
    return count;
}

const std::vector<SelectedRecord>& SelectionReader::next()
{
    next(m_chunk);
    return m_chunk;
}

void SelectionReader::next(std::vector<SelectedRecord>& into)
{
    next(m_stored, false);
    into.clear();
    into.reserve(m_stored.records.size());
    for (const StoredChunk::Record& record : m_stored.records)
        into.push_back(decoded(m_stored, record));
}

void SelectionReader::next(StoredChunk& into, bool photos)
{
    into.bytes.clear();
    into.records.clear();
    if (m_done)
        return;
    auto copy = [&into](const void* bytes, int size) {
        StoredChunk::Span span{into.bytes.size(), std::size_t(size)};
        if (bytes)
            into.bytes.append(static_cast<const char*>(bytes), span.size);
        return span;
    };
    auto textSpan = [&copy](sqlite3_stmt* statement, int column) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        return copy(text, text ? sqlite3_column_bytes(statement, column) : 0);
    };
    eachKeptRow(m_connection, Queries::selectedRecords(m_selection, m_after, ChunkSize), [&](sqlite3_stmt* statement) {
        StoredChunk::Record& record = into.records.emplace_back();
        record.serialNumber = sqlite3_column_int64(statement, 0);
        record.texts[StoredChunk::Salutation] = textSpan(statement, 1);
        record.texts[StoredChunk::Name] = textSpan(statement, 2);
        record.texts[StoredChunk::Address] = textSpan(statement, 3);
        record.texts[StoredChunk::City] = textSpan(statement, 4);
        record.texts[StoredChunk::District] = textSpan(statement, 5);
        record.texts[StoredChunk::State] = textSpan(statement, 6);
        record.pin = numberOf(statement, 7);
        record.std = numberOf(statement, 8);
        record.phone = numberOf(statement, 9);
        record.mobile = numberOf(statement, 10);
        record.categoryNumber = sqlite3_column_int64(statement, 11);
        record.subCategoryNumber = sqlite3_column_int64(statement, 12);
        record.texts[StoredChunk::Email] = textSpan(statement, 13);
        record.texts[StoredChunk::WebSite] = textSpan(statement, 14);
        record.hasPhoto = sqlite3_column_int(statement, 15) != 0;
        record.salutationNumber = sqlite3_column_int64(statement, 16);
    });
    if (into.records.size() < std::size_t(ChunkSize))
        m_done = true;
    if (!into.records.empty())
        m_after = into.records.back().serialNumber;
    if (!photos)
        return;
    // After the chunk's statement is done with, so that the two never step at once.
    for (StoredChunk::Record& record : into.records) {
        if (!record.hasPhoto)
            continue;
        eachKeptRow(m_connection, Queries::photoBytes(record.serialNumber), [&](sqlite3_stmt* statement) {
            record.photo = copy(sqlite3_column_blob(statement, 0), sqlite3_column_bytes(statement, 0));
        });
    }
}

SelectedRecord SelectionReader::decoded(const StoredChunk& chunk, const StoredChunk::Record& stored) const
{
    SelectedRecord record;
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
    eachKeptRow(m_connection, Queries::photoBytes(serialNumber), [&](sqlite3_stmt* statement) {
        photo = QByteArray(
            static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
    });
    return photo;
}

QString directoryIdentity(Connection& connection)
{
    QString uid;
    try {
        eachKeptRow(
            connection, Queries::directoryIdentity(), [&](sqlite3_stmt* statement) { uid = textOf(statement, 0); });
    } catch (const RecordError&) {
        // No such table: a file that could not be upgraded.
    }
    return uid;
}
