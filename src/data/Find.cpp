#include "data/Find.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/KeptRows.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "data/SqlError.h"
#include "data/WordIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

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

// A typed text bound again and again: as UTF-8 made once for SQLite, as it is for a server.
struct Bound {
    QString text;
    QByteArray utf8;
};

// One row of a search's statement on either engine.
class Row : public EngineRow {
public:
    using EngineRow::EngineRow;

    std::optional<qint64> number(int column) const
    {
        return isNull(column) ? std::nullopt : std::optional<qint64>(EngineRow::number(column));
    }

    // The serial numbers of the postings (WordIndex.h) in a column of bucket's words.
    void appendPostings(int column, qint64 bucket, std::vector<qint64>& ids) const;
};

// Runs a query to its end, handing each row to take.
template <typename Take> void eachRow(Connection& connection, const Query& query, Take take)
{
    if (!connection.onServer()) {
        eachKeptRow(connection, query, [&](sqlite3_stmt* statement) { take(Row(statement)); });
        return;
    }
    QSqlQuery rows = connection.run(query.textOn(true), query.binds);
    while (rows.next())
        take(Row(rows));
}

// A statement run again and again with new values: on SQLite a kept statement bound straight; on
// a server prepared once for the search.
class Rerun {
public:
    Rerun(Connection& connection, const Query& query)
        : m_connection(connection)
        , m_query(query)
        , m_statement(connection.onServer() ? nullptr : connection.runKept(query.text, query.binds))
    {
        if (m_statement)
            sqlite3_reset(m_statement);
    }
    ~Rerun()
    {
        if (m_statement)
            sqlite3_reset(m_statement);
    }
    Rerun(const Rerun&) = delete;
    Rerun& operator=(const Rerun&) = delete;

    // Binds the number and the texts in order and hands each row to take.
    template <typename Take> void run(qint64 number, const std::vector<const Bound*>& texts, Take take)
    {
        if (!m_statement) {
            runOnServer(number, texts, take);
            return;
        }
        sqlite3_reset(m_statement);
        sqlite3_bind_int64(m_statement, 1, number);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const QByteArray& text = texts[i]->utf8;
            const int position = int(i) + 2;
            if (text.isNull())
                sqlite3_bind_null(m_statement, position);
            else
                sqlite3_bind_text(m_statement, position, text.constData(), int(text.size()), SQLITE_STATIC);
        }
        int step = sqlite3_step(m_statement);
        for (; step == SQLITE_ROW; step = sqlite3_step(m_statement))
            take(Row(m_statement));
        if (step != SQLITE_DONE)
            throw m_connection.sqliteError(step);
    }

private:
    template <typename Take> void runOnServer(qint64 number, const std::vector<const Bound*>& texts, Take take)
    {
        QVariantList binds = {number};
        for (const Bound* text : texts)
            binds.append(text->text.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text->text));
        // The connection keeps the statement prepared on the server.
        m_server = m_connection.run(m_query.textOn(true), binds);
        while (m_server->next())
            take(Row(*m_server));
    }

    Connection& m_connection;
    Query m_query;
    sqlite3_stmt* m_statement;
    std::optional<QSqlQuery> m_server;
};

// The index's words from first up to last: those that begin with first.
struct Span {
    QString first;
    QString last;
};

// What one typed word matches: the index's words of its spans (the first the word as typed), the
// records of the tail that have one, and for digits the record of that serial number when there is one.
struct Term {
    std::vector<Span> spans;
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

void Row::appendPostings(int column, qint64 bucket, std::vector<qint64>& ids) const
{
    if (m_statement) {
        ::appendPostings(
            bucket, sqlite3_column_text(m_statement, column), sqlite3_column_bytes(m_statement, column), ids);
        return;
    }
    // The driver gives the text as UTF-16, in which every posting is one unit.
    constexpr qint64 size = qint64(1) << WordIndex::BucketBits;
    const QString text = m_query->value(column).toString();
    for (QChar c : text) {
        const char32_t point = c.unicode();
        if (point >= WordIndex::PostingBase && point - WordIndex::PostingBase < char32_t(size))
            ids.push_back(bucket * size + qint64(point - WordIndex::PostingBase));
    }
}

// The first serial number of the tail; all of them when the file names no tail.
qint64 tailStart(Connection& connection)
{
    std::optional<qint64> chunk;
    eachRow(connection, Queries::findTail(), [&](const Row& row) { chunk = row.number(0); });
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    if (!chunk || *chunk < (lowest >> WordIndex::ChunkBits))
        return lowest;
    if (*chunk > (highest >> WordIndex::ChunkBits))
        return highest;
    return *chunk * (qint64(1) << WordIndex::ChunkBits);
}

Term termOf(Connection& connection, const QStringList& spellings)
{
    const QString& word = spellings.front();
    if (!isDigits(word)) {
        Term term;
        for (const QString& spelling : spellings)
            term.spans.push_back({spelling, successor(spelling)});
        return term;
    }
    const QString mark(WordIndex::NumberMark);
    Term term{{{mark + word, mark + successor(word)}}, std::nullopt, {}};
    bool ok = false;
    const qint64 number = word.toLongLong(&ok);
    if (ok) {
        eachRow(connection, Queries::findSerialNumber(number), [&](const Row&) { term.serialNumber = number; });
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

// The terms' spans as the server's queries take them: [first, last] each, last null when none.
// Each span's place names its term in spanTerms.
QString rangesJson(const std::vector<Term>& terms, std::vector<std::size_t>& spanTerms)
{
    QJsonArray ranges;
    for (std::size_t t = 0; t < terms.size(); ++t) {
        for (const Span& span : terms[t].spans) {
            ranges.append(QJsonArray{span.first, span.last.isNull() ? QJsonValue() : QJsonValue(span.last)});
            spanTerms.push_back(t);
        }
    }
    return QString::fromUtf8(QJsonDocument(ranges).toJson(QJsonDocument::Compact));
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
    QList<QStringList> spellings;
    for (const QString& word : words)
        spellings.append(QStringList{word});
    return run(connection, spellings);
}

Find::Result Find::run(Connection& connection, const QList<QStringList>& words)
{
    Result result;
    if (words.isEmpty())
        return result;
    // One read of the file from start to end: one lock for every statement, and every bucket as
    // it stood at one moment.
    eachRow(connection, Queries::findBegin(), [](const Row&) {});
    const auto release = qScopeGuard([&connection] {
        try {
            eachRow(connection, Queries::findEnd(), [](const Row&) {});
        } catch (const RecordError&) {
            // Nothing was written; SQLite ends the read with the connection.
        }
    });
    std::vector<Term> terms;
    for (const QStringList& spellings : words)
        terms.push_back(termOf(connection, spellings));
    // The likeliest to match least first, so that a bucket without it is left at once.
    auto typed = [](const Term& term) -> const QString& { return term.spans.front().first; };
    std::stable_sort(terms.begin(), terms.end(), [&](const Term& a, const Term& b) { return typed(a) > typed(b); });
    std::stable_sort(
        terms.begin(), terms.end(), [&](const Term& a, const Term& b) { return typed(a).size() > typed(b).size(); });

    // The texts bound, for as long as the search runs; a null text has none after it.
    const bool server = connection.onServer();
    auto bound = [server](const QString& text) {
        return Bound{text, server || text.isNull() ? QByteArray() : text.toUtf8()};
    };
    std::vector<std::vector<std::pair<Bound, Bound>>> ranges(terms.size());
    for (std::size_t t = 0; t < terms.size(); ++t) {
        for (const Span& span : terms[t].spans)
            ranges[t].emplace_back(bound(span.first), bound(span.last));
    }
    // On a server, where every statement is a round trip, each read asks for all the words at once.
    std::vector<std::size_t> spanTerms;
    const Bound allRanges{server ? rangesJson(terms, spanTerms) : QString(), {}};
    auto termOfSpan = [&spanTerms](const Row& row) {
        const auto place = std::size_t(row.number(0).value_or(-1));
        return place < spanTerms.size() ? spanTerms[place] : spanTerms.size();
    };
    Rerun nextBucket(connection, Queries::findBucketAtOrBelow(0));
    Rerun wordsInBucket(connection,
        server ? Queries::findWordsInBucketOnServer(0, QString())
               : Queries::findWordsInBucket(0, QString(), QString()));
    {
        const qint64 from = tailStart(connection);
        if (server) {
            eachRow(connection, Queries::findWordsInTailOnServer(allRanges.text, from), [&](const Row& row) {
                const std::size_t t = termOfSpan(row);
                if (t < terms.size())
                    terms[t].tail.push_back(row.number(1).value_or(0));
            });
        } else {
            Rerun wordsInTail(connection, Queries::findWordsInTail(0, QString(), QString()));
            for (std::size_t t = 0; t < terms.size(); ++t) {
                for (const auto& [first, last] : ranges[t]) {
                    wordsInTail.run(from, {&first, &last},
                        [&](const Row& row) { terms[t].tail.push_back(row.number(0).value_or(0)); });
                }
            }
        }
        // A record of the tail that has two spellings of a word is the word's once.
        for (Term& term : terms) {
            std::sort(term.tail.begin(), term.tail.end());
            term.tail.erase(std::unique(term.tail.begin(), term.tail.end()), term.tail.end());
        }
    }
    std::vector<qint64> serverBuckets;
    if (server) {
        eachRow(connection, Queries::findBucketsOnServer(), [&](const Row& row) {
            if (const std::optional<qint64> bucket = row.number(0))
                serverBuckets.push_back(*bucket);
        });
    }

    // Only the buckets that hold words, the tail's records or a serial number typed: serial
    // numbers may leave gaps.
    auto bucketAtOrBelow = [&](qint64 bucket) {
        std::optional<qint64> next;
        if (server) {
            const auto at = std::find_if(
                serverBuckets.begin(), serverBuckets.end(), [bucket](qint64 held) { return held <= bucket; });
            if (at != serverBuckets.end())
                next = *at;
        } else {
            nextBucket.run(bucket, {}, [&](const Row& row) { next = row.number(0); });
        }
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
    std::vector<std::vector<qint64>> termIds(terms.size());
    for (std::optional<qint64> bucket = bucketAtOrBelow(std::numeric_limits<qint64>::max());
         bucket && found.size() <= std::size_t(CountLimit);
         bucket = *bucket == std::numeric_limits<qint64>::min() ? std::nullopt : bucketAtOrBelow(*bucket - 1)) {
        if (server) {
            for (std::vector<qint64>& held : termIds)
                held.clear();
            wordsInBucket.run(*bucket, {&allRanges}, [&](const Row& row) {
                const std::size_t t = termOfSpan(row);
                if (t < termIds.size())
                    row.appendPostings(1, *bucket, termIds[t]);
            });
        }
        for (std::size_t t = 0; t < terms.size(); ++t) {
            const Term& term = terms[t];
            ids.clear();
            if (server) {
                ids.swap(termIds[t]);
            } else {
                for (const auto& [first, last] : ranges[t]) {
                    wordsInBucket.run(
                        *bucket, {&first, &last}, [&](const Row& row) { row.appendPostings(0, *bucket, ids); });
                }
            }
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
