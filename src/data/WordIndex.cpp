#include "data/WordIndex.h"

namespace {

QString bucketOf(const QString& row)
{
    return QStringLiteral("(%1.Id >> %2)").arg(row).arg(WordIndex::BucketBits);
}

QString chunkOf(const QString& row)
{
    return QStringLiteral("(%1.Id >> %2)").arg(row).arg(WordIndex::ChunkBits);
}

QString postingOf(const QString& row)
{
    return QStringLiteral("char(%1 + (%2.Id & %3))")
        .arg(qint64(WordIndex::PostingBase))
        .arg(row)
        .arg((1 << WordIndex::BucketBits) - 1);
}

// The first chunk of the tail.
const QString Tail = QStringLiteral("(SELECT Chunk FROM MstRecoWordsTail)");

// A word of text that is all digits is no word of the index.
const QString Indexed = QStringLiteral("value GLOB '*[^0-9]*'");

// The words of the records of the serial numbers that condition (on Records) takes, each word's
// postings of a bucket in one row, appended to the row there is: the upgrade's fill, and the
// tail's chunks when a later one begins.
QString addRecords(const QString& condition)
{
    // SQLite's upsert wants a WHERE in its SELECT.
    return QStringLiteral("INSERT INTO MstRecoWords (Bucket, Word, Ids)"
                          " SELECT %1, Word, group_concat(%2, '') FROM"
                          " (SELECT DISTINCT Records.Id AS Id, Words.value AS Word"
                          " FROM MstReco AS Records CROSS JOIN json_each(%3) AS Words WHERE %4 AND Words.%5) AS Found"
                          " WHERE true GROUP BY %1, Word"
                          " ON CONFLICT (Bucket, Word) DO UPDATE SET Ids = MstRecoWords.Ids || excluded.Ids;")
        .arg(bucketOf("Found"), postingOf("Found"), WordIndex::wordsOf("Records"), condition, Indexed);
}

// The words of NEW that condition (on value) takes, when NEW is below the tail.
QString addWords(const QString& condition)
{
    return QStringLiteral("INSERT INTO MstRecoWords (Bucket, Word, Ids)"
                          " SELECT DISTINCT %1, value, %2 FROM json_each(%3) WHERE %4 AND %5 AND %6 < %7"
                          " ON CONFLICT (Bucket, Word) DO UPDATE SET Ids = MstRecoWords.Ids || excluded.Ids;")
        .arg(bucketOf("NEW"), postingOf("NEW"), WordIndex::wordsOf("NEW"), Indexed, condition, chunkOf("NEW"), Tail);
}

// OLD's postings out of the rows of the words that condition (on value) takes, when OLD was
// below the tail; a row left empty goes. Each row is a seek of the primary key.
QString removeWords(const QString& condition)
{
    const QString words = QStringLiteral("Bucket = %1 AND Word IN (SELECT value FROM json_each(%2) WHERE %3)"
                                         " AND %4 < %5")
                              .arg(bucketOf("OLD"), WordIndex::wordsOf("OLD"), condition, chunkOf("OLD"), Tail);
    return QStringLiteral("UPDATE MstRecoWords SET Ids = replace(Ids, %1, '') WHERE %2 AND instr(Ids, %1) > 0;"
                          " DELETE FROM MstRecoWords WHERE %2 AND Ids = '';")
        .arg(postingOf("OLD"), words);
}

// When NEW begins a later chunk, the chunks before it leave the tail for the index.
QString sealBelow()
{
    return addRecords(QStringLiteral("Records.Id >= %1 << %2 AND Records.Id < %3 << %2")
                          .arg(Tail)
                          .arg(WordIndex::ChunkBits)
                          .arg(chunkOf("NEW")))
        + QStringLiteral(" UPDATE MstRecoWordsTail SET Chunk = %1 WHERE Chunk < %1;").arg(chunkOf("NEW"));
}

} // namespace

QString WordIndex::wordsOf(const QString& row)
{
    QString text
        = QStringLiteral("coalesce(%1.Nm, '') || ' ' || coalesce(%1.Addres, '') || ' ' || coalesce(%1.City, '')"
                         " || ' ' || coalesce(%1.Dist, '') || ' ' || coalesce(%1.State, '')")
              .arg(row);
    // json_quote escapes what a JSON string cannot hold. Line feeds, returns and tabs then part
    // words as spaces do; a backslash of the text is kept aside meanwhile (as U+0001, which the
    // quoting escapes wherever the text holds it), so that no escape is cut in two.
    text = QStringLiteral("replace(json_quote(%1), '\\\\', char(1))").arg(text);
    for (const char* escape : {"\\n", "\\r", "\\t"})
        text = QStringLiteral("replace(%1, '%2', ' ')").arg(text, QLatin1String(escape));
    QString json = QStringLiteral("'[' || replace(replace(%1, ' ', '\",\"'), char(1), '\\\\')").arg(text);
    // A number as the windows show it (NumberText); none for 0, which means none was typed.
    for (const char* column : {"Pin", "Phone", "Mob"}) {
        const QString x = row + u'.' + QLatin1String(column);
        json += QStringLiteral(" || CASE WHEN typeof(%1) IN ('integer', 'real') AND %1 <> 0 THEN ',\"%2' ||"
                               " CASE WHEN %1 = CAST(%1 AS INTEGER) AND abs(%1) < 1e15"
                               " THEN CAST(CAST(%1 AS INTEGER) AS TEXT) ELSE upper(printf('%.15g', %1)) END"
                               " || '\"' ELSE '' END")
                    .arg(x, QChar(WordIndex::NumberMark));
    }
    return json + QStringLiteral(" || ']'");
}

QStringList WordIndex::creation()
{
    // An update that keeps the serial number touches only the rows of the words it changes.
    auto notIn = [](const char* other) {
        return QStringLiteral("(OLD.Id <> NEW.Id OR value NOT IN (SELECT value FROM json_each(%1)))")
            .arg(wordsOf(QLatin1String(other)));
    };
    return {
        // Without a rowid the primary key is the table: a row costs its word and postings alone.
        QStringLiteral("CREATE TABLE MstRecoWords ("
                       " Bucket INTEGER NOT NULL,"
                       " Word TEXT NOT NULL,"
                       " Ids TEXT NOT NULL,"
                       " PRIMARY KEY (Bucket, Word)) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE MstRecoWordsTail (Chunk INTEGER NOT NULL)"),
        // The newest record's chunk is the tail; the upgrade's transaction keeps every other
        // writer out until the triggers are there.
        QStringLiteral("INSERT INTO MstRecoWordsTail (Chunk) SELECT coalesce(max(Id) >> %1, 0) FROM MstReco")
            .arg(ChunkBits),
        addRecords(QStringLiteral("Records.Id < %1 << %2").arg(Tail).arg(ChunkBits)).chopped(1),
        QStringLiteral("CREATE TRIGGER MstReco_WordsAdded AFTER INSERT ON MstReco BEGIN %1 %2 END")
            .arg(addWords(QStringLiteral("true")), sealBelow()),
        QStringLiteral("CREATE TRIGGER MstReco_WordsRemoved AFTER DELETE ON MstReco BEGIN %1 END")
            .arg(removeWords(QStringLiteral("true"))),
        QStringLiteral("CREATE TRIGGER MstReco_WordsChanged AFTER UPDATE OF Id, Nm, Addres, City, Dist, State, Pin,"
                       " Phone, Mob ON MstReco BEGIN %1 %2 %3 END")
            .arg(removeWords(notIn("NEW")), addWords(notIn("OLD")), sealBelow()),
    };
}
