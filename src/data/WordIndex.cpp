#include "data/WordIndex.h"

namespace {

// The words and numbers of the row called row (NEW, OLD or a table alias) as a JSON array, for
// json_each: SQLite's triggers cannot use WITH, and both engines read a JSON array as rows.
QString wordsOf(const QString& row)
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

QString bucketOf(const QString& row)
{
    return QStringLiteral("(%1.Id >> %2)").arg(row).arg(WordIndex::BucketBits);
}

QString addWords(const QString& row)
{
    // OR IGNORE: a record's word counts once, and a word left by a writer that bypassed the
    // triggers never makes a save fail.
    return QStringLiteral("INSERT OR IGNORE INTO MstRecoWords (Bucket, Word, Id) SELECT %1, value, %2.Id"
                          " FROM json_each(%3) WHERE value GLOB '*[^0-9]*';")
        .arg(bucketOf(row), row, wordsOf(row));
}

// By the old words, each a seek of the primary key: no index by serial number is needed.
QString removeWords(const QString& row)
{
    return QStringLiteral("DELETE FROM MstRecoWords WHERE Bucket = %1 AND Id = %2.Id"
                          " AND Word IN (SELECT value FROM json_each(%3));")
        .arg(bucketOf(row), row, wordsOf(row));
}

} // namespace

QStringList WordIndex::creation()
{
    return {
        // Without a rowid the primary key is the table: the index costs its entries alone.
        QStringLiteral("CREATE TABLE MstRecoWords ("
                       " Bucket INTEGER NOT NULL,"
                       " Word TEXT NOT NULL,"
                       " Id INTEGER NOT NULL,"
                       " PRIMARY KEY (Bucket, Word, Id)) WITHOUT ROWID"),
        // The records in serial-number order, so that each bucket is written while it is at hand;
        // the upgrade's transaction keeps every other writer out until the triggers are there.
        QStringLiteral("INSERT OR IGNORE INTO MstRecoWords (Bucket, Word, Id) SELECT %1, Words.value, Records.Id"
                       " FROM MstReco AS Records CROSS JOIN json_each(%2) AS Words WHERE Words.value GLOB '*[^0-9]*'")
            .arg(bucketOf("Records"), wordsOf("Records")),
        QStringLiteral("CREATE TRIGGER MstReco_WordsAdded AFTER INSERT ON MstReco BEGIN %1 END").arg(addWords("NEW")),
        QStringLiteral("CREATE TRIGGER MstReco_WordsRemoved AFTER DELETE ON MstReco BEGIN %1 END")
            .arg(removeWords("OLD")),
        QStringLiteral("CREATE TRIGGER MstReco_WordsChanged AFTER UPDATE OF Id, Nm, Addres, City, Dist, State, Pin,"
                       " Phone, Mob ON MstReco BEGIN %1 %2 END")
            .arg(removeWords("OLD"), addWords("NEW")),
    };
}
