#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string>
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

// A record's numbers as stored, whether its texts are decoded yet or not.
struct StoredNumbers {
    qint64 serialNumber = 0;
    qint64 salutationNumber = 0; // InitId
    // Null when the row holds none.
    std::optional<double> pin;
    std::optional<double> std;
    std::optional<double> phone;
    std::optional<double> mobile;
    qint64 categoryNumber = 0;
    qint64 subCategoryNumber = 0;
    bool hasPhoto = false;
};

// One record as stored, with its category and sub-category texts.
struct SelectedRecord : StoredNumbers {
    QString salutation;
    QString name;
    QString address;
    QString city;
    QString district;
    QString state;
    QString category; // empty when the number names none
    QString subCategory;
    QString email;
    QString webSite;
};

// A chunk of records as the file holds them: each text's UTF-8 bytes and each photo copied into
// one buffer, nothing decoded, so that the thread reading the file does no more than copy; the
// records are decoded on the threads that write them.
struct StoredChunk {
    // Where a text or a photo lies in bytes.
    struct Span {
        std::size_t at = 0;
        std::size_t size = 0;
    };
    enum Text { Salutation, Name, Address, City, District, State, Email, WebSite, TextCount };
    struct Record : StoredNumbers {
        std::array<Span, TextCount> texts;
        Span photo; // read only when asked for
    };
    std::string bytes;
    std::vector<Record> records;

    QByteArrayView view(Span span) const { return {bytes.data() + span.at, qsizetype(span.size)}; }
    QString text(const Record& record, Text which) const { return QString::fromUtf8(view(record.texts[which])); }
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
    // The next records as stored, at most ChunkSize, with the photos of those that have one
    // when asked; none at the end. Throws RecordError.
    void next(StoredChunk& into, bool photos);
    // A stored record decoded, with its category texts; safe on any thread while the reader lives.
    SelectedRecord decoded(const StoredChunk& chunk, const StoredChunk::Record& record) const;
    // The texts of a category and sub-category by their numbers, as decoded gives them; null for
    // a number that names none. Safe on any thread while the reader lives.
    std::pair<const QString*, const QString*> categoryTexts(qint64 category, qint64 subCategory) const;
    // The photo's bytes of a record; empty when it has none. Throws RecordError.
    QByteArray photoOf(qint64 serialNumber);

    // Every row of CateDonetion. Throws RecordError.
    static std::vector<CategoryRow> categoryRows(Connection& connection);

private:
    Connection& m_connection;
    Selection m_selection;
    std::vector<SelectedRecord> m_chunk;
    StoredChunk m_stored;
    qint64 m_after;
    bool m_done = false;
    // The sub-categories by category text, as the Search and Update window's lists find them.
    std::unordered_map<QString, std::unordered_map<qint64, QString>> m_subCategoryTexts;
    // By category number, its text and its sub-categories.
    struct Category {
        QString text;
        const std::unordered_map<qint64, QString>* subCategories = nullptr;
    };
    std::unordered_map<qint64, Category> m_categories;
};
