#include "data/Find.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/KeptRows.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "data/WordIndex.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

bool partsWords(QChar c)
{
    return c.unicode() <= u' ';
}

bool isDigits(const QString& word)
{
    return std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The first text after every text that begins with prefix, in code point order, which is the
// byte order of UTF-8 that the index compares in. None after a prefix of U+10FFFF alone.
QString successor(const QString& prefix)
{
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty()) {
        uint last = points.takeLast() + 1;
        if (last >= 0xD800 && last <= 0xDFFF)
            last = 0xE000;
        if (last <= 0x10FFFF) {
            points.append(last);
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
        }
    }
    return {};
}

// A kept statement run again and again with new values: bound straight on SQLite, the texts
// from UTF-8 made once, since a search runs it for every bucket and word.
class Rerun {
public:
    Rerun(Connection& connection, const Query& query)
        : m_connection(connection)
        , m_statement(connection.runKept(query.text, query.binds))
    {
        sqlite3_reset(m_statement);
    }
    ~Rerun() { sqlite3_reset(m_statement); }
    Rerun(const Rerun&) = delete;
    Rerun& operator=(const Rerun&) = delete;

    // Binds the number and the texts in order and hands each row's statement to take.
    template <typename Take> void run(qint64 number, const std::vector<const QByteArray*>& texts, Take take)
    {
        sqlite3_reset(m_statement);
        sqlite3_bind_int64(m_statement, 1, number);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const QByteArray& text = *texts[i];
            const int position = int(i) + 2;
            if (text.isNull())
                sqlite3_bind_null(m_statement, position);
            else
                sqlite3_bind_text(m_statement, position, text.constData(), int(text.size()), SQLITE_STATIC);
        }
        int step = sqlite3_step(m_statement);
        for (; step == SQLITE_ROW; step = sqlite3_step(m_statement))
            take(m_statement);
        if (step != SQLITE_DONE)
            throw m_connection.sqliteError(step);
    }

private:
    Connection& m_connection;
    sqlite3_stmt* m_statement;
};

// What one typed word matches: the index's words from first up to last, the records of the tail
// that have one, and for digits the record of that serial number when there is one.
struct Term {
    QString first;
    QString last;
    std::optional<qint64> serialNumber;
    std::vector<qint64> tail;
};

qint64 bucketOf(qint64 serialNumber)
{
    return serialNumber >> WordIndex::BucketBits;
}

// The serial numbers of one row's postings (WordIndex.h), as SQLite gives the text: each a
// character of three bytes. Anything else there is no posting of ours and is passed over.
void appendPostings(qint64 bucket, const unsigned char* text, int bytes, std::vector<qint64>& ids)
{
    constexpr qint64 size = qint64(1) << WordIndex::BucketBits;
    for (int i = 0; i + 2 < bytes;) {
        const unsigned char lead = text[i];
        if ((lead & 0xF0) != 0xE0 || (text[i + 1] & 0xC0) != 0x80 || (text[i + 2] & 0xC0) != 0x80) {
            ++i;
            continue;
        }
        const char32_t c = char32_t(lead & 0x0F) << 12 | char32_t(text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F);
        if (c >= WordIndex::PostingBase && c - WordIndex::PostingBase < char32_t(size))
            ids.push_back(bucket * size + qint64(c - WordIndex::PostingBase));
        i += 3;
    }
}

// The first serial number of the tail; all of them when the file names no tail.
qint64 tailStart(Connection& connection)
{
    std::optional<qint64> chunk;
    eachKeptRow(connection, Queries::findTail(), [&](sqlite3_stmt* statement) {
        if (sqlite3_column_type(statement, 0) != SQLITE_NULL)
            chunk = sqlite3_column_int64(statement, 0);
    });
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    if (!chunk || *chunk < (lowest >> WordIndex::ChunkBits))
        return lowest;
    if (*chunk > (highest >> WordIndex::ChunkBits))
        return highest;
    return *chunk * (qint64(1) << WordIndex::ChunkBits);
}

Term termOf(Connection& connection, const QString& word)
{
    if (!isDigits(word))
        return {word, successor(word), std::nullopt, {}};
    const QString mark(WordIndex::NumberMark);
    Term term{mark + word, mark + successor(word), std::nullopt, {}};
    bool ok = false;
    const qint64 number = word.toLongLong(&ok);
    if (ok) {
        eachKeptRow(connection, Queries::findSerialNumber(number), [&](sqlite3_stmt*) { term.serialNumber = number; });
    }
    return term;
}

QString serialNumbersJson(const std::vector<qint64>& found, std::size_t count)
{
    QString json = QStringLiteral("[");
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            json += u',';
        json += QString::number(found[i]);
    }
    return json + u']';
}

} // namespace

QStringList Find::wordsOf(const QString& typed)
{
    QStringList words;
    QString word;
    for (QChar c : typed) {
        if (!partsWords(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// The tail's records that match each word are found first. Then the buckets are read from the
// newest; in each, the serial numbers of every word (with those of the tail there) are
// intersected. The search stops after the bucket in which the count passes its limit: the newest
// lines are then all among those found, and the work stays the same however large the file.
Find::Result Find::run(Connection& connection, const QStringList& words)
{
    Result result;
    if (words.isEmpty())
        return result;
    // One read of the file from start to end: one lock for every statement, and every bucket as
    // it stood at one moment.
    eachKeptRow(connection, Queries::findBegin(), [](sqlite3_stmt*) {});
    const auto release = qScopeGuard([&connection] {
        try {
            eachKeptRow(connection, Queries::findEnd(), [](sqlite3_stmt*) {});
        } catch (const RecordError&) {
            // Nothing was written; SQLite ends the read with the connection.
        }
    });
    std::vector<Term> terms;
    for (const QString& word : words)
        terms.push_back(termOf(connection, word));
    // The likeliest to match least first, so that a bucket without it is left at once.
    std::stable_sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) { return a.first > b.first; });
    std::stable_sort(
        terms.begin(), terms.end(), [](const Term& a, const Term& b) { return a.first.size() > b.first.size(); });

    // The texts bound, as UTF-8 for as long as the search runs; a null text has none after it.
    std::vector<std::pair<QByteArray, QByteArray>> ranges;
    for (const Term& term : terms)
        ranges.emplace_back(term.first.toUtf8(), term.last.isNull() ? QByteArray() : term.last.toUtf8());
    Rerun nextBucket(connection, Queries::findBucketAtOrBelow(0));
    Rerun wordsInBucket(connection, Queries::findWordsInBucket(0, QString(), QString()));
    {
        const qint64 from = tailStart(connection);
        Rerun wordsInTail(connection, Queries::findWordsInTail(0, QString(), QString()));
        for (std::size_t t = 0; t < terms.size(); ++t) {
            wordsInTail.run(from, {&ranges[t].first, &ranges[t].second},
                [&](sqlite3_stmt* statement) { terms[t].tail.push_back(sqlite3_column_int64(statement, 0)); });
        }
    }

    // Only the buckets that hold words, the tail's records or a serial number typed: serial
    // numbers may leave gaps.
    auto bucketAtOrBelow = [&](qint64 bucket) {
        std::optional<qint64> next;
        nextBucket.run(bucket, {}, [&](sqlite3_stmt* statement) {
            if (sqlite3_column_type(statement, 0) != SQLITE_NULL)
                next = sqlite3_column_int64(statement, 0);
        });
        auto take = [&](qint64 serialNumber) {
            const qint64 own = bucketOf(serialNumber);
            if (own <= bucket && (!next || own > *next))
                next = own;
        };
        for (const Term& term : terms) {
            if (term.serialNumber)
                take(*term.serialNumber);
            for (qint64 serialNumber : term.tail)
                take(serialNumber);
        }
        return next;
    };

    std::vector<qint64> found;
    std::vector<qint64> matching;
    std::vector<qint64> ids;
    std::vector<qint64> both;
    for (std::optional<qint64> bucket = bucketAtOrBelow(std::numeric_limits<qint64>::max());
         bucket && found.size() <= std::size_t(CountLimit);
         bucket = *bucket == std::numeric_limits<qint64>::min() ? std::nullopt : bucketAtOrBelow(*bucket - 1)) {
        for (std::size_t t = 0; t < terms.size(); ++t) {
            const Term& term = terms[t];
            ids.clear();
            wordsInBucket.run(*bucket, {&ranges[t].first, &ranges[t].second}, [&](sqlite3_stmt* statement) {
                appendPostings(*bucket, sqlite3_column_text(statement, 0), sqlite3_column_bytes(statement, 0), ids);
            });
            if (term.serialNumber && bucketOf(*term.serialNumber) == *bucket)
                ids.push_back(*term.serialNumber);
            for (qint64 serialNumber : term.tail) {
                if (bucketOf(serialNumber) == *bucket)
                    ids.push_back(serialNumber);
            }
            if (!narrow(matching, ids, t == 0, both))
                break;
        }
        found.insert(found.end(), matching.rbegin(), matching.rend());
    }

    result.more = found.size() > std::size_t(CountLimit);
    result.total = result.more ? CountLimit : int(found.size());
    const std::size_t shown = std::min(found.size(), std::size_t(MaxLines));
    if (shown == 0)
        return result;
    Recordset rows = connection.execute(Queries::findLines(serialNumbersJson(found, shown)));
    result.lines.reserve(shown);
    for (; !rows.eof(); rows.moveNext()) {
        Line line;
        line.serialNumber = rows.value(0).toLongLong();
        line.salutation = TrimSpaces(ValueText(rows.value(1)));
        line.name = TrimSpaces(ValueText(rows.value(2)));
        line.city = TrimSpaces(ValueText(rows.value(3)));
        line.state = TrimSpaces(ValueText(rows.value(4)));
        line.mobile = ValueText(rows.value(5));
        result.lines.push_back(line);
    }
    return result;
}

bool Find::narrow(std::vector<qint64>& matching, std::vector<qint64>& ids, bool firstWord, std::vector<qint64>& scratch)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (firstWord) {
        matching.swap(ids);
    } else {
        scratch.clear();
        std::set_intersection(matching.begin(), matching.end(), ids.begin(), ids.end(), std::back_inserter(scratch));
        matching.swap(scratch);
    }
    return !matching.empty();
}

QString Find::totalText(const Result& result)
{
    const QString digits = QString::number(result.total);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return result.more ? QStringLiteral("more than %1 found").arg(grouped) : grouped + QStringLiteral(" found");
}
