#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class Connection;
struct sqlite3_stmt;

// Which records an export or a sheet of labels takes: each list names the stored values any of
// which a record must have; an empty list leaves that part open, so that no lists at all is every
// record.
struct Selection {
    QStringList states; // as stored, trailing spaces aside
    QStringList cities; // only together with states
    QList<qint64> categories; // CategoryId1
    QList<std::pair<qint64, qint64>> subCategories; // CategoryId1 and CategoryId2

    bool isAll() const
    {
        return states.isEmpty() && cities.isEmpty() && categories.isEmpty() && subCategories.isEmpty();
    }
};

// One record as stored, with its category and sub-category texts.
struct SelectedRecord {
    qint64 serialNumber = 0;
    QString salutation;
    qint64 salutationNumber = 0; // InitId
    QString name;
    QString address;
    QString city;
    QString district;
    QString state;
    // Null when the row holds none.
    std::optional<double> pin;
    std::optional<double> std;
    std::optional<double> phone;
    std::optional<double> mobile;
    qint64 categoryNumber = 0;
    qint64 subCategoryNumber = 0;
    QString category; // empty when the number names none
    QString subCategory;
    QString email;
    QString webSite;
    bool hasPhoto = false;
};

// A category or sub-category of CateDonetion: its numbers and texts.
struct CategoryRow {
    qint64 category = 0;
    QString categoryText;
    qint64 subCategory = 0;
    QString subCategoryText;
};

// The directory's own identity, drawn at random once by an upgrade; empty for a file opened
// read-only before it had one.
QString directoryIdentity(Connection& connection);

// Reads the selected records in serial-number order a chunk at a time, each chunk a statement of
// its own that begins after the last serial number read, so that the file is never held for long
// and a million records never sit in memory at once.
class SelectionReader {
public:
    static constexpr int ChunkSize = 1000;

    // Throws RecordError.
    SelectionReader(Connection& connection, Selection selection);

    // The records selected, counted now. Throws RecordError.
    qint64 count();
    // The next records, at most ChunkSize; none at the end. Throws RecordError.
    const std::vector<SelectedRecord>& next();
    // The same into a vector of the caller's, which another thread may work on meanwhile.
    void next(std::vector<SelectedRecord>& into);
    // The photo's bytes of a record; empty when it has none. Throws RecordError.
    QByteArray photoOf(qint64 serialNumber);

    // Every row of CateDonetion. Throws RecordError.
    static std::vector<CategoryRow> categoryRows(Connection& connection);

private:
    Connection& m_connection;
    Selection m_selection;
    std::vector<SelectedRecord> m_chunk;
    qint64 m_after;
    bool m_done = false;
    std::unordered_map<qint64, QString> m_categoryTexts;
    // The sub-categories by category text, as the Search and Update window's lists find them.
    std::unordered_map<QString, std::unordered_map<qint64, QString>> m_subCategoryTexts;
};
