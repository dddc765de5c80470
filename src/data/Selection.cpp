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
    for (const CategoryRow& row : categoryRows(connection)) {
        m_categoryTexts.try_emplace(row.category, row.categoryText);
        m_subCategoryTexts[TrimSpaces(row.categoryText)].try_emplace(row.subCategory, row.subCategoryText);
    }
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
    into.clear();
    if (m_done)
        return;
    eachKeptRow(m_connection, Queries::selectedRecords(m_selection, m_after, ChunkSize), [&](sqlite3_stmt* statement) {
        SelectedRecord& record = into.emplace_back();
        record.serialNumber = sqlite3_column_int64(statement, 0);
        record.salutation = textOf(statement, 1);
        record.name = textOf(statement, 2);
        record.address = textOf(statement, 3);
        record.city = textOf(statement, 4);
        record.district = textOf(statement, 5);
        record.state = textOf(statement, 6);
        record.pin = numberOf(statement, 7);
        record.std = numberOf(statement, 8);
        record.phone = numberOf(statement, 9);
        record.mobile = numberOf(statement, 10);
        record.categoryNumber = sqlite3_column_int64(statement, 11);
        record.subCategoryNumber = sqlite3_column_int64(statement, 12);
        record.email = textOf(statement, 13);
        record.webSite = textOf(statement, 14);
        record.hasPhoto = sqlite3_column_int(statement, 15) != 0;
        record.salutationNumber = sqlite3_column_int64(statement, 16);
        if (const auto category = m_categoryTexts.find(record.categoryNumber); category != m_categoryTexts.end()) {
            record.category = category->second;
            const auto& subCategories = m_subCategoryTexts[TrimSpaces(category->second)];
            if (const auto sub = subCategories.find(record.subCategoryNumber); sub != subCategories.end())
                record.subCategory = sub->second;
        }
    });
    if (into.size() < std::size_t(ChunkSize))
        m_done = true;
    if (!into.empty())
        m_after = into.back().serialNumber;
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
