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

namespace {

// On a server: the function that parts a record's words, called on the row called row.
QString serverWordsOf(const QString& row)
{
    return QStringLiteral("MstRecoWordsOf(%1.Nm, %1.Addres, %1.City, %1.Dist, %1.State, %1.Pin, %1.Phone, %1.Mob)")
        .arg(row);
}

QString serverPostingOf(const QString& id)
{
    return QStringLiteral("chr(%1 + (%2 & %3)::integer)")
        .arg(qint64(WordIndex::PostingBase))
        .arg(id)
        .arg((1 << WordIndex::BucketBits) - 1);
}

// Each (Id, Word) once, of the records of relation that condition (on Records) takes.
QString serverPairs(const QString& relation, const QString& condition)
{
    return QStringLiteral("SELECT DISTINCT Records.Id AS Id, Words.value AS Word FROM %1 AS Records"
                          " CROSS JOIN LATERAL %2 AS Words(value) WHERE %3 AND %4")
        .arg(relation, serverWordsOf(QStringLiteral("Records")), condition, WordIndex::isIndexed(true));
}

// The postings of pairs (a query of Id and Word, each pair once) appended to the index.
QString serverAdd(const QString& pairs)
{
    return QStringLiteral("INSERT INTO MstRecoWords (Bucket, Word, Ids)"
                          " SELECT Id >> %1, Word, string_agg(%2, '') FROM (%3) AS Pairs GROUP BY Id >> %1, Word"
                          " ON CONFLICT (Bucket, Word) DO UPDATE SET Ids = MstRecoWords.Ids || excluded.Ids")
        .arg(WordIndex::BucketBits)
        .arg(serverPostingOf(QStringLiteral("Id")), pairs);
}

// The records of relation below the tail (v_tail, the trigger's).
QString belowTail()
{
    return QStringLiteral("(Records.Id >> %1) < v_tail").arg(WordIndex::ChunkBits);
}

// A trigger of MstReco for each statement, seeing its rows as referencing names them: its
// function reads the tail and holds it, so that writers of the index take turns, then runs body.
QStringList serverTrigger(const QString& name, const QString& event, const QString& referencing,
    const QString& declarations, const QString& body)
{
    return {
        QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE v_tail bigint; %2"
                       " BEGIN SELECT Chunk INTO v_tail FROM MstRecoWordsTail FOR UPDATE; %3 RETURN NULL; END $$")
            .arg(name, declarations, body),
        QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON MstReco REFERENCING %3 FOR EACH STATEMENT EXECUTE FUNCTION %1()")
            .arg(name, event, referencing),
    };
}

} // namespace

QString WordIndex::recordsWithWords(bool server)
{
    return server ? QStringLiteral("MstReco AS Records CROSS JOIN LATERAL %1 AS Words(value)")
                        .arg(serverWordsOf(QStringLiteral("Records")))
                  : QStringLiteral("MstReco AS Records CROSS JOIN json_each(%1) AS Words")
                        .arg(wordsOf(QStringLiteral("Records")));
}

QString WordIndex::isIndexed(bool server)
{
    return server ? QStringLiteral("Words.value COLLATE \"C\" ~ '[^0-9]'")
                  : QStringLiteral("Words.value GLOB '*[^0-9]*'");
}

// The same tables and the same words as on the file. Row triggers of PostgreSQL run after their
// whole statement, not after each row as SQLite's do: these run once for each statement, over the
// rows it changed (transition tables), so that a statement of many rows never indexes a record
// twice. PostgreSQL takes no column list with those: an update of other columns finds its rows'
// words unchanged and writes nothing.
QStringList WordIndex::serverCreation()
{
    QStringList statements = {
        // No other desk writes a record between the fill and the triggers.
        QStringLiteral("LOCK TABLE MstReco IN EXCLUSIVE MODE"),
        QStringLiteral("CREATE TABLE MstRecoWords (Bucket BIGINT NOT NULL, Word TEXT COLLATE \"C\" NOT NULL,"
                       " Ids TEXT NOT NULL, PRIMARY KEY (Bucket, Word))"),
        QStringLiteral("CREATE TABLE MstRecoWordsTail (Chunk BIGINT NOT NULL)"),
        // A number that is no whole number below 10^15 as NumberText shows it: with
        // extra_float_digits at 0 the server writes printf's %.15g.
        QStringLiteral("CREATE FUNCTION MstRecoNumberText(x double precision) RETURNS text LANGUAGE sql IMMUTABLE"
                       " SET extra_float_digits = 0 AS $$ SELECT upper(x::text) $$"),
        // As wordsOf: parted at spaces, line feeds, returns and tabs. One SELECT without settings,
        // so that the planner writes it into the query that calls it.
        QStringLiteral("CREATE FUNCTION MstRecoWordsOf(nm text, addres text, city text, dist text, state text,"
                       " pin double precision, phone double precision, mob double precision) RETURNS SETOF text"
                       " LANGUAGE sql IMMUTABLE AS $$ SELECT word FROM unnest(string_to_array(translate("
                       "concat_ws(' ', nm, addres, city, dist, state), chr(10) || chr(13) || chr(9), '   '), ' '))"
                       " AS word WHERE word <> ''"
                       " UNION ALL SELECT '%1' || CASE WHEN x = trunc(x) AND abs(x) < 1e15 THEN x::bigint::text"
                       " ELSE MstRecoNumberText(x) END FROM unnest(ARRAY[pin, phone, mob]) AS x WHERE x <> 0 $$")
            .arg(QChar(NumberMark)),
        // The postings of each (Id, Word) of the arrays out of their rows; a row left empty goes.
        QStringLiteral("CREATE FUNCTION MstRecoWords_Remove(p_ids bigint[], p_words text[]) RETURNS void"
                       " LANGUAGE sql AS $$"
                       " UPDATE MstRecoWords AS Entries SET Ids = translate(Entries.Ids, Gone.Ids, '')"
                       " FROM (SELECT Id >> %1 AS Bucket, Word, string_agg(%2, '') AS Ids"
                       " FROM unnest(p_ids, p_words) AS Pairs(Id, Word) GROUP BY Id >> %1, Word) AS Gone"
                       " WHERE Entries.Bucket = Gone.Bucket AND Entries.Word = Gone.Word;"
                       " DELETE FROM MstRecoWords AS Entries USING unnest(p_ids, p_words) AS Gone(Id, Word)"
                       " WHERE Entries.Bucket = Gone.Id >> %1 AND Entries.Word = Gone.Word AND Entries.Ids = '' $$")
            .arg(BucketBits)
            .arg(serverPostingOf(QStringLiteral("Id"))),
        // When a record begins a later chunk, the chunks before it leave the tail for the index.
        QStringLiteral("CREATE FUNCTION MstRecoWords_Seal(p_chunk bigint) RETURNS void LANGUAGE plpgsql AS $$"
                       " DECLARE v_tail bigint; BEGIN SELECT Chunk INTO v_tail FROM MstRecoWordsTail;"
                       " IF p_chunk > v_tail THEN %1; UPDATE MstRecoWordsTail SET Chunk = p_chunk; END IF; END $$")
            .arg(serverAdd(serverPairs(QStringLiteral("MstReco"),
                QStringLiteral("Records.Id >= (v_tail << %1) AND Records.Id < (p_chunk << %1)").arg(ChunkBits)))),
        QStringLiteral("INSERT INTO MstRecoWordsTail (Chunk) SELECT coalesce(max(Id) >> %1, 0) FROM MstReco")
            .arg(ChunkBits),
        serverAdd(serverPairs(QStringLiteral("MstReco"),
            QStringLiteral("Records.Id < ((SELECT Chunk FROM MstRecoWordsTail) << %1)").arg(ChunkBits))),
    };
    const QString seal
        = QStringLiteral("PERFORM MstRecoWords_Seal((SELECT max(Id) >> %1 FROM NewRows));").arg(ChunkBits);
    statements += serverTrigger(QStringLiteral("MstReco_WordsAdded"), QStringLiteral("INSERT"),
        QStringLiteral("NEW TABLE AS NewRows"), {},
        serverAdd(serverPairs(QStringLiteral("NewRows"), belowTail())) + QStringLiteral("; ") + seal);
    statements += serverTrigger(QStringLiteral("MstReco_WordsRemoved"), QStringLiteral("DELETE"),
        QStringLiteral("OLD TABLE AS OldRows"), QStringLiteral("v_ids bigint[]; v_words text[];"),
        QStringLiteral("SELECT array_agg(Id), array_agg(Word) INTO v_ids, v_words FROM (%1) AS Gone;"
                       " PERFORM MstRecoWords_Remove(v_ids, v_words);")
            .arg(serverPairs(QStringLiteral("OldRows"), belowTail())));
    // A record of the same serial number and the same texts and numbers keeps its words.
    const QString kept = QStringLiteral(
        "(SELECT OldRows.Id FROM OldRows JOIN NewRows ON NewRows.Id = OldRows.Id WHERE (OldRows.Nm, OldRows.Addres,"
        " OldRows.City, OldRows.Dist, OldRows.State, OldRows.Pin, OldRows.Phone, OldRows.Mob) IS NOT DISTINCT FROM"
        " (NewRows.Nm, NewRows.Addres, NewRows.City, NewRows.Dist, NewRows.State, NewRows.Pin, NewRows.Phone, "
        "NewRows.Mob))");
    auto changed = [&kept](const char* relation) {
        return QStringLiteral("(SELECT * FROM %1 WHERE Id NOT IN %2)").arg(QLatin1String(relation), kept);
    };
    statements += serverTrigger(QStringLiteral("MstReco_WordsChanged"), QStringLiteral("UPDATE"),
        QStringLiteral("OLD TABLE AS OldRows NEW TABLE AS NewRows"), QStringLiteral("v_ids bigint[]; v_words text[];"),
        QStringLiteral("WITH OldPairs AS (%1), NewPairs AS (%2),"
                       " Gone AS (SELECT * FROM OldPairs EXCEPT SELECT * FROM NewPairs)"
                       " SELECT array_agg(Id), array_agg(Word) INTO v_ids, v_words FROM Gone;"
                       " PERFORM MstRecoWords_Remove(v_ids, v_words);"
                       " WITH OldPairs AS (%1), NewPairs AS (%2) %3; %4")
            .arg(serverPairs(changed("OldRows"), belowTail()), serverPairs(changed("NewRows"), belowTail()),
                serverAdd(QStringLiteral("SELECT * FROM NewPairs EXCEPT SELECT * FROM OldPairs")), seal));
    statements += QStringLiteral("CREATE FUNCTION MstReco_WordsEmptied() RETURNS trigger LANGUAGE plpgsql AS $$"
                                 " BEGIN DELETE FROM MstRecoWords; RETURN NULL; END $$");
    statements += QStringLiteral(
        "CREATE TRIGGER MstReco_WordsEmptied AFTER TRUNCATE ON MstReco FOR EACH STATEMENT EXECUTE FUNCTION "
        "MstReco_WordsEmptied()");
    return statements;
}
