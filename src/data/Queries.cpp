#include "data/Queries.h"

#include "data/SqlText.h"
#include "data/WordIndex.h"

#include <optional>

Query Queries::largestSerialNumber()
{
    // A deleted record's number is never given again: the trash and what was emptied from it count.
    return Query::select(QStringLiteral("SELECT MAX(Id) AS Id FROM (SELECT MAX(Id) AS Id FROM MstReco"
                                        " UNION ALL SELECT MAX(Id) FROM MstRecoTrash"
                                        " UNION ALL SELECT MAX(Id) FROM MstRecoEmptied) AS Given"));
}

Query Queries::newestRecord()
{
    return Query::select(QStringLiteral("SELECT * FROM MstReco WHERE Id = (SELECT MAX(Id) FROM MstReco)"));
}

Query Queries::appendRecord()
{
    return Query::appendTo(QStringLiteral("MstReco"));
}

Query Queries::recordBySerialNumber(qint64 serialNumber)
{
    return Query::rowsOf(QStringLiteral("MstReco"), QStringLiteral("Id = ?"), {serialNumber});
}

Query Queries::scriptTextsOf(qint64 serialNumber)
{
    return Query::select(
        QStringLiteral("SELECT Init, Nm, Addres, City, Dist, State FROM MstReco WHERE Id = ?"), {serialNumber})
        .skippedWhenBusy();
}

namespace {

// The salutations in the order the Lists window keeps: those without a place last, by number.
QString orderedSalutations(const QString& columns, const QString& condition = {})
{
    return QStringLiteral("SELECT %1 FROM MstInit LEFT JOIN MstInitOrder ON MstInitOrder.InitId = MstInit.InitId%2"
                          " ORDER BY CASE WHEN MstInitOrder.Position IS NULL THEN 1 ELSE 0 END,"
                          " MstInitOrder.Position, MstInit.InitId")
        .arg(columns, condition);
}

} // namespace

Query Queries::latinSalutations()
{
    return Query::select(orderedSalutations(QStringLiteral("MstInit.InitDesc AS Name, MstInit.InitId AS Id")));
}

Query Queries::hindiSalutations()
{
    return Query::select(orderedSalutations(QStringLiteral("MstInit.InitDescH AS Name, MstInit.InitId AS Id"),
        QStringLiteral(" WHERE LTRIM(RTRIM(MstInit.InitDescH)) <> ''")));
}

Query Queries::salutationRows()
{
    return Query::select(orderedSalutations(
        QStringLiteral("MstInit.InitId AS Id, MstInit.InitDesc AS Latin, MstInit.InitDescH AS Hindi")));
}

// The file lists them as it reads them, over CateDonetion_Descri: by category, rows of one category
// in the order they were added, which their numbers follow; a server is told that order.
Query Queries::categories()
{
    return Query::select(QStringLiteral("SELECT DISTINCT Descri AS Name, Id AS Id FROM CateDonetion"))
        .onServer(QStringLiteral("SELECT DISTINCT Descri AS Name, Id AS Id FROM CateDonetion ORDER BY Name, Id"));
}

// A category's row without a sub-category (Id2 empty) only keeps the category.
Query Queries::subCategories(const QString& category)
{
    return Query::select(QStringLiteral("SELECT DISTINCT Descri2 AS Name, Id2 AS Id FROM CateDonetion"
                                        " WHERE Descri = ? AND Id2 IS NOT NULL AND Id2 <> 0"),
        {category})
        // The file gives them in the order they were added, which their numbers follow.
        .onServer(QStringLiteral("SELECT DISTINCT Descri2 AS Name, Id2 AS Id FROM CateDonetion"
                                 " WHERE Descri = ? AND Id2 IS NOT NULL AND Id2 <> 0 ORDER BY Id, Name"));
}

Query Queries::categoryRows()
{
    return Query::select(QStringLiteral(
        "SELECT Id, Descri, Id2, Descri2 FROM CateDonetion ORDER BY Id, CASE WHEN Id2 IS NULL THEN 0 ELSE Id2 END"));
}

// The distinct values below skip from one value to the next over an index, one seek each, instead
// of reading every row. Each step takes the first index entry above the value before in the
// column's own collation, so the rows, their order and which of the values equal but for trailing
// spaces stands for them are those of SELECT DISTINCT walking the same index.

// As SELECT DISTINCT State AS Name, 0 AS Id FROM MstReco WHERE LTRIM(RTRIM(State)) <> ''.
Query Queries::states()
{
    const QString text
        = QStringLiteral("WITH RECURSIVE Distinct_States(Value) AS ("
                         " SELECT (SELECT State FROM MstReco WHERE State IS NOT NULL ORDER BY %1 LIMIT 1)"
                         " UNION ALL"
                         " SELECT (SELECT State FROM MstReco WHERE State > Distinct_States.Value ORDER BY %1 LIMIT 1)"
                         " FROM Distinct_States WHERE Distinct_States.Value IS NOT NULL)"
                         " SELECT Value AS Name, 0 AS Id FROM Distinct_States WHERE LTRIM(RTRIM(Value)) <> ''");
    // The file's index goes on by city, empty first, then by serial number: which of the values equal
    // but for trailing spaces stands for them is the first in that order on both.
    return Query::select(text.arg(QLatin1String("State")))
        .onServer(text.arg(QLatin1String("State, City NULLS FIRST, Id")));
}

// As SELECT DISTINCT City AS Name, 0 AS Id FROM MstReco WHERE LTRIM(RTRIM(City)) <> '' AND State = ?.
Query Queries::citiesOfState(const QString& state)
{
    const QString text
        = QStringLiteral("WITH RECURSIVE Distinct_Cities(Value) AS ("
                         " SELECT (SELECT City FROM MstReco WHERE State = ? AND City IS NOT NULL ORDER BY %1 LIMIT 1)"
                         " UNION ALL"
                         " SELECT (SELECT City FROM MstReco WHERE State = ? AND City > Distinct_Cities.Value"
                         " ORDER BY %1 LIMIT 1)"
                         " FROM Distinct_Cities WHERE Distinct_Cities.Value IS NOT NULL)"
                         " SELECT Value AS Name, 0 AS Id FROM Distinct_Cities WHERE LTRIM(RTRIM(Value)) <> ''");
    return Query::select(text.arg(QLatin1String("City")), {state, state})
        .onServer(text.arg(QLatin1String("City NULLS FIRST, Id")));
}

// Only what the browse list shows, in the order of the index that holds it (MstReco_Browse). The
// file sorts an empty city first; a server sorts it last unless told.
Query Queries::recordsOf(const QString& state, const QString& city)
{
    if (city.isEmpty())
        return Query::select(QStringLiteral("SELECT Id, Nm FROM MstReco WHERE State = ? ORDER BY City, Id"), {state})
            .onServer(QStringLiteral("SELECT Id, Nm FROM MstReco WHERE State = ? ORDER BY City NULLS FIRST, Id"));
    return Query::select(
        QStringLiteral("SELECT Id, Nm FROM MstReco WHERE State = ? AND City = ? ORDER BY Id"), {state, city});
}

Query Queries::photoOf(qint64 serialNumber)
{
    return Query::rowsOf(QStringLiteral("MstPic"), QStringLiteral("Code = ?"), {serialNumber});
}

Query Queries::appendPhoto()
{
    return Query::appendTo(QStringLiteral("MstPic"));
}

Query Queries::recordCount()
{
    return Query::select(QStringLiteral("SELECT COUNT(*) AS Records FROM MstReco"));
}

Query Queries::salutationList()
{
    return Query::select(QStringLiteral("SELECT InitId, InitDesc, InitDescH FROM MstInit ORDER BY InitId"));
}

Query Queries::categoryList()
{
    return Query::select(QStringLiteral("SELECT Id, Descri, Id2, Descri2 FROM CateDonetion ORDER BY Id, Id2"));
}

// Every column of MstReco in the order of the table, Id first.
Query Queries::insertRecord(const QVariantList& columns)
{
    return Query::select(
        QStringLiteral("INSERT INTO MstReco (Id, Init, InitId, Nm, Addres, City, State, Dist, Pin, Std,"
                       " Phone, Mob, CategoryId1, CategoryId2, email, webside)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        columns);
}

Query Queries::insertPhoto(qint64 serialNumber, const QByteArray& picture, qint64 length)
{
    return Query::select(
        QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (?, ?, ?)"), {serialNumber, picture, length});
}

Query Queries::insertSalutation(qint64 id, const QString& latin, const QString& hindi)
{
    return Query::select(
        QStringLiteral("INSERT INTO MstInit (InitId, InitDesc, InitDescH) VALUES (?, ?, ?)"), {id, latin, hindi});
}

Query Queries::insertCategory(qint64 id, const QString& category, qint64 subId, const QString& subCategory)
{
    return Query::select(QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (?, ?, ?, ?)"),
        {id, category, subId, subCategory});
}

Query Queries::deleteSalutations()
{
    return Query::select(QStringLiteral("DELETE FROM MstInit"));
}

Query Queries::deleteCategories()
{
    return Query::select(QStringLiteral("DELETE FROM CateDonetion"));
}

namespace {

// The part of a LIKE pattern before its first wildcard: every match begins with it.
QString fixedBeginning(const QString& pattern)
{
    qsizetype length = 0;
    while (length < pattern.size() && pattern[length] != u'%' && pattern[length] != u'_')
        ++length;
    return pattern.left(length);
}

// The typed beginning's letters A to Z as small letters, the others as they are.
QString asciiLower(QString text)
{
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

// On a server the values that begin with fixed lie from fixed without its trailing spaces (which
// its texts ignore) up to, not including, that text with its last letter the next one: a range of
// the column's index that a statement kept prepared goes on using whatever its values. None where
// nothing is fixed or the last letter has no next one.
std::optional<QVariantList> serverRange(QString fixed)
{
    while (fixed.endsWith(u' '))
        fixed.chop(1);
    QList<uint> letters = fixed.toUcs4();
    if (letters.isEmpty() || letters.last() >= 0x10FFFF)
        return std::nullopt;
    uint& last = letters.last();
    last = last + 1 == 0xD800 ? 0xE000 : last + 1;
    return QVariantList{
        fixed, QString::fromUcs4(reinterpret_cast<const char32_t*>(letters.constData()), letters.size())};
}

// As SELECT DISTINCT <column> FROM MstReco WHERE <column> LIKE ? ORDER BY <column>, with the typed
// beginning as the pattern itself: a typed % or _ keeps its wildcard meaning. LIKE compares letter
// case (the connection's case_sensitive_like), so every match begins with the pattern's part before
// its first wildcard; the candidates are the distinct values with that beginning, one seek each over
// the column's BINARY index, and LIKE, DISTINCT and ORDER BY then work on those few.
Query exactSuggestions(const QString& column, const QString& pattern)
{
    const QString fixed = fixedBeginning(pattern);
    const std::optional<QVariantList> range = serverRange(fixed);
    return Query::select(
        QStringLiteral(
            "WITH RECURSIVE Candidates(Value) AS ("
            " SELECT (SELECT %1 FROM MstReco WHERE %1 COLLATE BINARY >= ? ORDER BY %1 COLLATE BINARY LIMIT 1)"
            " UNION ALL"
            " SELECT (SELECT %1 FROM MstReco WHERE %1 COLLATE BINARY > Candidates.Value"
            " ORDER BY %1 COLLATE BINARY LIMIT 1)"
            " FROM Candidates WHERE substr(Candidates.Value, 1, length(?)) = ?)"
            " SELECT DISTINCT Value COLLATE RTRIM AS %1 FROM Candidates WHERE Value LIKE ? ORDER BY %1")
            .arg(Sql::identifier(column)),
        {fixed, fixed, fixed, pattern})
        // A server's LIKE has no escape character, as SQLite's has none. The same walk from one
        // distinct value to the next over the column's index, which PostgreSQL cannot skip along
        // by itself: reading every record of the range cost 7 to 14 ms for a letter at 100,000.
        .onServer(range
                ? QStringLiteral("WITH RECURSIVE Candidates(Value) AS ("
                                 " SELECT (SELECT %1 FROM MstReco WHERE %1 >= ? ORDER BY %1 LIMIT 1)"
                                 " UNION ALL"
                                 " SELECT (SELECT %1 FROM MstReco WHERE %1 > Candidates.Value ORDER BY %1 LIMIT 1)"
                                 " FROM Candidates WHERE Candidates.Value < ?)"
                                 " SELECT DISTINCT Value AS %1 FROM Candidates WHERE Value < ?"
                                 " AND Value LIKE ? ESCAPE '' ORDER BY %1")
                      .arg(column)
                : QStringLiteral("SELECT DISTINCT %1 FROM MstReco WHERE %1 LIKE ? ESCAPE '' ORDER BY %1").arg(column),
            range ? QVariantList{range->at(0), range->at(1), range->at(1), pattern} : QVariantList{pattern});
}

// As SELECT DISTINCT <column> FROM MstReco WHERE lower(<column>) LIKE lower(?), the same walk over
// the column's index in letter case and then bytes (MstReco_CityAnyCase, MstReco_StateAnyCase):
// each step takes the next value of the same letters but other capitals, else the first of the
// next letters, so that "Jaipur" and "JAIPUR" are both found. They are listed as letters without
// regard to case, the ones that differ only in capitals with capitals first.
Query anyCaseSuggestions(const QString& column, const QString& pattern)
{
    const QString fixed = fixedBeginning(pattern);
    const std::optional<QVariantList> range = serverRange(asciiLower(fixed));
    return Query::select(
        QStringLiteral("WITH RECURSIVE Candidates(Value) AS ("
                       " SELECT (SELECT %1 FROM MstReco WHERE %1 COLLATE NOCASE >= ?"
                       " ORDER BY %1 COLLATE NOCASE, %1 COLLATE BINARY LIMIT 1)"
                       " UNION ALL"
                       " SELECT coalesce("
                       "(SELECT %1 FROM MstReco"
                       " WHERE %1 COLLATE NOCASE = Candidates.Value AND %1 COLLATE BINARY > Candidates.Value"
                       " ORDER BY %1 COLLATE NOCASE, %1 COLLATE BINARY LIMIT 1),"
                       " (SELECT %1 FROM MstReco WHERE %1 COLLATE NOCASE > Candidates.Value"
                       " ORDER BY %1 COLLATE NOCASE, %1 COLLATE BINARY LIMIT 1))"
                       " FROM Candidates WHERE substr(Candidates.Value, 1, length(?)) = ? COLLATE NOCASE)"
                       " SELECT %1 FROM (SELECT DISTINCT Value COLLATE RTRIM AS %1 FROM Candidates"
                       " WHERE lower(Value) LIKE lower(?))"
                       " ORDER BY rtrim(%1) COLLATE NOCASE, %1")
            .arg(Sql::identifier(column)),
        {fixed, fixed, fixed, pattern})
        // On a server ILIKE under "C" folds the ASCII letters alone and sees the trailing spaces
        // stored, as lower() and LIKE do on the file. The range is one of the column's index in
        // letter case (MstReco_CityLetters, MstReco_StateLetters), whose lower() drops them.
        // It is walked as on the file, from one pair of letters and value to the next.
        .onServer(range ? QStringLiteral(
                      "WITH RECURSIVE Candidates(Letters, Value) AS ("
                      "(SELECT lower(%1), %1 FROM MstReco WHERE lower(%1) >= ? ORDER BY lower(%1), %1 LIMIT 1)"
                      " UNION ALL"
                      " SELECT Next.Letters, Next.Value FROM Candidates, LATERAL"
                      " (SELECT lower(%1) AS Letters, %1 AS Value FROM MstReco"
                      " WHERE (lower(%1), %1) > (Candidates.Letters, Candidates.Value)"
                      " ORDER BY lower(%1), %1 LIMIT 1) AS Next"
                      " WHERE Candidates.Letters < ?)"
                      " SELECT Value AS %1 FROM Candidates WHERE Letters < ? AND Value ILIKE ? ESCAPE ''"
                      " ORDER BY Letters, Value")
                              .arg(column)
                        : QStringLiteral("SELECT %1 FROM (SELECT DISTINCT %1 FROM MstReco WHERE %1 ILIKE ? ESCAPE '')"
                                         " AS Matches ORDER BY lower(%1), %1")
                              .arg(column),
            range ? QVariantList{range->at(0), range->at(1), range->at(1), pattern} : QVariantList{pattern});
}

Query suggestions(const QString& column, const QString& beginning, Queries::LetterCase letters)
{
    const QString pattern = beginning + u'%';
    Query query = letters == Queries::LetterCase::Either ? anyCaseSuggestions(column, pattern)
                                                         : exactSuggestions(column, pattern);
    return std::move(query).skippedWhenBusy();
}

} // namespace

Query Queries::citySuggestions(const QString& beginning, LetterCase letters)
{
    return suggestions(QStringLiteral("City"), beginning, letters);
}

Query Queries::stateSuggestions(const QString& beginning, LetterCase letters)
{
    return suggestions(QStringLiteral("State"), beginning, letters);
}

// A savepoint, which also nests in a transaction already open.
Query Queries::findBegin()
{
    // A server's snapshot, as the file's read: every statement of the search sees one moment.
    return Query::select(QStringLiteral("SAVEPOINT find"))
        .onServer(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
}

Query Queries::findEnd()
{
    return Query::select(QStringLiteral("RELEASE find")).onServer(QStringLiteral("COMMIT"));
}

Query Queries::findBucketAtOrBelow(qint64 bucket)
{
    return Query::select(QStringLiteral("SELECT MAX(Bucket) AS Bucket FROM MstRecoWords WHERE Bucket <= ?"), {bucket});
}

// A range of the primary key, not LIKE: a typed % or _ is a letter like any other.
Query Queries::findWordsInBucket(qint64 bucket, const QString& first, const QString& last)
{
    return Query::select(QStringLiteral("SELECT Ids FROM MstRecoWords WHERE Bucket = ? AND Word >= ? AND Word < ?"),
        {bucket, first, last});
}

Query Queries::findTail()
{
    return Query::select(QStringLiteral("SELECT Chunk FROM MstRecoWordsTail"));
}

// The tail's words parted by the triggers' own expression, so that both find the same.
Query Queries::findWordsInTail(qint64 from, const QString& first, const QString& last)
{
    const QString text
        = QStringLiteral("SELECT DISTINCT Records.Id FROM %1 WHERE Records.Id >= ? AND Words.value%2 >= ?"
                         " AND Words.value%2 < ? ORDER BY Records.Id");
    // The server's words compare in byte order, as the index's do.
    return Query::select(text.arg(WordIndex::recordsWithWords(false), QString()), {from, first, last})
        .onServer(text.arg(WordIndex::recordsWithWords(true), QStringLiteral(" COLLATE \"C\"")));
}

// An index seek for each bucket.
Query Queries::findBucketsOnServer()
{
    return Query::select(QStringLiteral(
        "WITH RECURSIVE Found (Bucket) AS (SELECT max(Bucket) FROM MstRecoWords UNION ALL SELECT (SELECT max(Bucket)"
        " FROM MstRecoWords WHERE Bucket < Found.Bucket) FROM Found WHERE Found.Bucket IS NOT NULL)"
        " SELECT Bucket FROM Found WHERE Bucket IS NOT NULL"));
}

// The rows, and the postings in each, in an order of their own: the same index gives the same
// bytes whatever plan reads it (a bitmap scan gives the words in the table's order). The index
// gives them in that order already, so the sorts cost next to nothing.
Query Queries::findWordsInBucketOnServer(qint64 bucket, const QString& rangesJson)
{
    return Query::select(
        // Each span a range of the index of its own: OFFSET 0 keeps the planner from joining
        // the spans to a scan of the whole bucket, which it takes for a small one, since it
        // counts a hundred spans where there are a few.
        QStringLiteral("SELECT Terms.Place - 1, string_agg(Found.Ids, '' ORDER BY Found.Word)"
                       " FROM (SELECT ?::bigint AS Bucket) AS Here"
                       " CROSS JOIN json_array_elements(?::json) WITH ORDINALITY AS Terms (Span, Place)"
                       " CROSS JOIN LATERAL (SELECT Word, Ids FROM MstRecoWords WHERE MstRecoWords.Bucket = Here.Bucket"
                       " AND MstRecoWords.Word >= Terms.Span->>0 AND MstRecoWords.Word < Terms.Span->>1 OFFSET 0)"
                       " AS Found GROUP BY Terms.Place ORDER BY Terms.Place"),
        {bucket, rangesJson});
}

Query Queries::findWordsInTailOnServer(const QString& rangesJson, qint64 from)
{
    return Query::select(
        QStringLiteral("SELECT DISTINCT Terms.Place - 1, Records.Id FROM %1"
                       " CROSS JOIN json_array_elements(?::json) WITH ORDINALITY AS Terms (Span, Place)"
                       " WHERE Records.Id >= ? AND Records.Id <= 9223372036854775807"
                       " AND Words.value COLLATE \"C\" >= Terms.Span->>0"
                       " AND Words.value COLLATE \"C\" < Terms.Span->>1 ORDER BY 1, 2")
            .arg(WordIndex::recordsWithWords(true)),
        {rangesJson, from});
}

Query Queries::findSerialNumber(qint64 serialNumber)
{
    return Query::select(QStringLiteral("SELECT Id FROM MstReco WHERE Id = ?"), {serialNumber});
}

Query Queries::findLines(const QString& serialNumbersJson)
{
    return Query::select(QStringLiteral("SELECT Id, Init, Nm, City, State, Mob FROM MstReco"
                                        " WHERE Id IN (SELECT value FROM json_each(?)) ORDER BY Id DESC"),
        {serialNumbersJson})
        .onServer(QStringLiteral("SELECT Id, Init, Nm, City, State, Mob FROM MstReco WHERE Id IN"
                                 " (SELECT value::bigint FROM json_array_elements_text(?::json)) ORDER BY Id DESC"));
}

Query Queries::trashContents()
{
    return Query::select(
        QStringLiteral("SELECT Id, Nm, City, Deleted FROM MstRecoTrash ORDER BY Deleted DESC, Id DESC"));
}

Query Queries::photoBytes(qint64 serialNumber)
{
    return Query::select(QStringLiteral("SELECT Pic FROM MstPic WHERE Code = ? LIMIT 1"), {serialNumber});
}

namespace {

// "(Column = ? OR Column = ?)" for the values, which are bound.
QString anyOf(const QString& column, qsizetype count)
{
    QStringList equals;
    for (qsizetype i = 0; i < count; ++i)
        equals.append(column + QStringLiteral(" = ?"));
    return u'(' + equals.join(QStringLiteral(" OR ")) + u')';
}

// The WHERE conditions of a selection after the first, and their values appended to binds.
QString selectionConditions(const Selection& selection, QVariantList& binds)
{
    QString text;
    if (!selection.states.isEmpty()) {
        text += QStringLiteral(" AND ") + anyOf(QStringLiteral("State"), selection.states.size());
        for (const QString& state : selection.states)
            binds.append(state);
    }
    if (!selection.cities.isEmpty()) {
        text += QStringLiteral(" AND ") + anyOf(QStringLiteral("City"), selection.cities.size());
        for (const QString& city : selection.cities)
            binds.append(city);
    }
    if (!selection.categories.isEmpty()) {
        text += QStringLiteral(" AND ") + anyOf(QStringLiteral("CategoryId1"), selection.categories.size());
        for (qint64 category : selection.categories)
            binds.append(category);
    }
    if (!selection.subCategories.isEmpty()) {
        QStringList pairs;
        for (const auto& [category, subCategory] : selection.subCategories) {
            pairs.append(QStringLiteral("(CategoryId1 = ? AND CategoryId2 = ?)"));
            binds.append(category);
            binds.append(subCategory);
        }
        text += QStringLiteral(" AND (") + pairs.join(QStringLiteral(" OR ")) + u')';
    }
    return text;
}

} // namespace

// The next chunk begins after the last serial number read, over the primary key: no OFFSET, so a
// chunk costs the same at the end of the file as at its start.
Query Queries::selectedRecords(const Selection& selection, qint64 after, int limit, bool photos)
{
    QVariantList binds{after};
    const QString conditions = selectionConditions(selection, binds);
    binds.append(limit);
    // The photo in the same row, as photoBytes reads it, rather than a statement of its own for each.
    const QString photo = photos ? QStringLiteral("(SELECT Pic FROM MstPic WHERE MstPic.Code = MstReco.Id LIMIT 1)")
                                 : QStringLiteral("EXISTS (SELECT 1 FROM MstPic WHERE MstPic.Code = MstReco.Id)");
    return Query::select(
        QStringLiteral("SELECT Id, Init, Nm, Addres, City, Dist, State, Pin, Std, Phone, Mob, CategoryId1, CategoryId2,"
                       " email, webside, %1, InitId FROM MstReco WHERE Id > ?%2 ORDER BY Id LIMIT ?")
            .arg(photo, conditions),
        binds);
}

Query Queries::selectedCount(const Selection& selection)
{
    QVariantList binds;
    const QString conditions = selectionConditions(selection, binds);
    return Query::select(QStringLiteral("SELECT COUNT(*) FROM MstReco WHERE 1 = 1%1").arg(conditions), binds);
}

Query Queries::directoryIdentity()
{
    return Query::select(QStringLiteral("SELECT Uid FROM MstDirectory LIMIT 1"));
}
