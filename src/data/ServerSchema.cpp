#include "data/ServerSchema.h"

#include "data/Schema.h"
#include "data/WordIndex.h"

namespace {

// The columns of MstReco, which the trash keeps too. Names are left unquoted, as the queries
// write them, so that both fold to the same lower-case names.
const QString RecordColumns = QStringLiteral(" Id BIGINT PRIMARY KEY,"
                                             " Init TEXT,"
                                             " InitId BIGINT,"
                                             " Nm TEXT,"
                                             " Addres TEXT,"
                                             " City TEXT,"
                                             " State TEXT,"
                                             " Dist TEXT,"
                                             " Pin DOUBLE PRECISION,"
                                             " Std DOUBLE PRECISION,"
                                             " Phone DOUBLE PRECISION,"
                                             " Mob DOUBLE PRECISION,"
                                             " CategoryId1 BIGINT DEFAULT 0,"
                                             " CategoryId2 BIGINT DEFAULT 0,"
                                             " email TEXT DEFAULT '',"
                                             " webside TEXT DEFAULT ''");

// A change to any text the key or the record's script is made of waits for a new key.
const QString LooksUpdateEvent = QStringLiteral("UPDATE OF Id, Init, Nm, Addres, City, State, Dist");

// A trigger of MstReco that keeps MstRecoLooks, as the file's triggers keep it: body runs for each row.
QStringList looksTrigger(const QString& name, const QString& event, const QString& body)
{
    return {
        QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %2 RETURN NULL; END $$")
            .arg(name, body),
        QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON MstReco FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event),
    };
}

// The file compares the texts that the windows store with a trailing space (COLLATE RTRIM) with
// trailing spaces ignored, and every text byte by byte. PostgreSQL's character type with no length
// keeps the text as stored and ignores trailing spaces in =, <, ORDER BY, DISTINCT and GROUP BY, as
// RTRIM does; LIKE sees the stored text, as SQLite's LIKE does. "C" orders by bytes.
// A cast to text and || drop the trailing spaces: queries that need them keep the column's type.
QStringList textsAsOnTheFile()
{
    const QList<std::pair<QString, QStringList>> ignoringSpaces = {
        {QStringLiteral("MstReco"),
            {QStringLiteral("Init"), QStringLiteral("Nm"), QStringLiteral("Addres"), QStringLiteral("City"),
                QStringLiteral("State"), QStringLiteral("Dist"), QStringLiteral("email"), QStringLiteral("webside")}},
        {QStringLiteral("MstRecoTrash"),
            {QStringLiteral("Init"), QStringLiteral("Nm"), QStringLiteral("Addres"), QStringLiteral("City"),
                QStringLiteral("State"), QStringLiteral("Dist"), QStringLiteral("email"), QStringLiteral("webside")}},
        {QStringLiteral("MstInit"), {QStringLiteral("InitDesc"), QStringLiteral("InitDescH")}},
        {QStringLiteral("CateDonetion"), {QStringLiteral("Descri"), QStringLiteral("Descri2")}},
    };
    const QList<std::pair<QString, QString>> byBytes = {{QStringLiteral("MstRecoTrash"), QStringLiteral("Deleted")},
        {QStringLiteral("MstRecoLooks"), QStringLiteral("NameCity")},
        {QStringLiteral("MstDirectory"), QStringLiteral("Uid")}};
    // A column named by a trigger keeps its type: the trigger goes while the types change.
    // text_pattern_ops takes no other type; under "C" a plain index serves LIKE on a beginning.
    QStringList statements = {QStringLiteral("DROP TRIGGER MstRecoLooks_Update ON MstReco"),
        QStringLiteral("DROP INDEX MstReco_CityPrefix"), QStringLiteral("DROP INDEX MstReco_StatePrefix")};
    for (const auto& [table, columns] : ignoringSpaces) {
        QStringList changes;
        for (const QString& column : columns)
            changes.append(QStringLiteral("ALTER COLUMN %1 TYPE bpchar COLLATE \"C\"").arg(column));
        statements.append(QStringLiteral("ALTER TABLE %1 %2").arg(table, changes.join(QStringLiteral(", "))));
    }
    for (const auto& [table, column] : byBytes)
        statements.append(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE text COLLATE \"C\"").arg(table, column));
    statements.append(looksTrigger(QStringLiteral("MstRecoLooks_Update"), LooksUpdateEvent, {}).constLast());
    statements.append(QStringLiteral("CREATE INDEX MstReco_CityPrefix ON MstReco (City)"));
    statements.append(QStringLiteral("CREATE INDEX MstReco_StatePrefix ON MstReco (State)"));
    return statements;
}

} // namespace

const std::vector<ServerSchema::Step>& ServerSchema::steps()
{
    // Append new steps at the end, each with the next version; a released step never changes.
    static const std::vector<Step> all = {
        {2, QStringLiteral("texts compared as on the file"), textsAsOnTheFile()},
        {4, QStringLiteral("the Find window's word index"), WordIndex::serverCreation()},
    };
    return all;
}

int ServerSchema::latest()
{
    return steps().empty() ? 1 : steps().back().version;
}

QString ServerSchema::versionTable()
{
    return QStringLiteral("kalvoraschema");
}

QStringList ServerSchema::creation()
{
    QStringList statements = {
        QStringLiteral("CREATE TABLE MstReco (%1)").arg(RecordColumns),
        // The browse list by state and city; LIKE on a beginning (text_pattern_ops compares bytes
        // as LIKE does); the Entry window's suggestions in any letter case; a record by its mobile.
        QStringLiteral("CREATE INDEX MstReco_Browse ON MstReco (State, City, Id, Nm)"),
        QStringLiteral("CREATE INDEX MstReco_CityPrefix ON MstReco (City text_pattern_ops)"),
        QStringLiteral("CREATE INDEX MstReco_StatePrefix ON MstReco (State text_pattern_ops)"),
        QStringLiteral("CREATE INDEX MstReco_CityAnyCase ON MstReco (lower(City) text_pattern_ops, City)"),
        QStringLiteral("CREATE INDEX MstReco_StateAnyCase ON MstReco (lower(State) text_pattern_ops, State)"),
        QStringLiteral("CREATE INDEX MstReco_Mob ON MstReco (Mob, Id)"),

        QStringLiteral("CREATE TABLE MstInit (InitId BIGINT, InitDesc TEXT, InitDescH TEXT)"),
        Schema::starterSalutations(),
        QStringLiteral("CREATE TABLE MstInitOrder (InitId BIGINT PRIMARY KEY, Position BIGINT NOT NULL)"),
        QStringLiteral("INSERT INTO MstInitOrder (InitId, Position) SELECT InitId, InitId FROM MstInit"),

        QStringLiteral("CREATE TABLE CateDonetion (Id BIGINT, Descri TEXT, Id2 BIGINT, Descri2 TEXT)"),
        QStringLiteral("CREATE INDEX CateDonetion_Descri ON CateDonetion (Descri)"),

        QStringLiteral("CREATE TABLE MstPic (Code BIGINT, Pic BYTEA, PicLen BIGINT)"),
        QStringLiteral("CREATE INDEX MstPic_Code ON MstPic (Code)"),

        QStringLiteral("CREATE TABLE MstRecoLooks (Id BIGINT PRIMARY KEY, NameCity TEXT)"),
        QStringLiteral("CREATE INDEX MstRecoLooks_NameCity ON MstRecoLooks (NameCity, Id)"),

        QStringLiteral("CREATE TABLE MstRecoTrash (%1, Deleted TEXT)").arg(RecordColumns),
        QStringLiteral("CREATE TABLE MstPicTrash (Code BIGINT, Pic BYTEA, PicLen BIGINT)"),
        QStringLiteral("CREATE INDEX MstPicTrash_Code ON MstPicTrash (Code)"),
        // The largest serial number emptied from the trash, so that it is never given again.
        QStringLiteral("CREATE TABLE MstRecoEmptied (Id BIGINT)"),

        // The directory's identity for the cards it exports: 32 random hexadecimal digits.
        QStringLiteral("CREATE TABLE MstDirectory (Uid TEXT NOT NULL)"),
        QStringLiteral("INSERT INTO MstDirectory (Uid) VALUES (replace(gen_random_uuid()::text, '-', ''))"),
    };
    statements += looksTrigger(QStringLiteral("MstRecoLooks_Insert"), QStringLiteral("INSERT"),
        QStringLiteral("INSERT INTO MstRecoLooks (Id, NameCity) VALUES (NEW.Id, NULL);"));
    statements += looksTrigger(QStringLiteral("MstRecoLooks_Update"), LooksUpdateEvent,
        QStringLiteral("DELETE FROM MstRecoLooks WHERE Id = OLD.Id;"
                       " INSERT INTO MstRecoLooks (Id, NameCity) VALUES (NEW.Id, NULL);"));
    statements += looksTrigger(QStringLiteral("MstRecoLooks_Delete"), QStringLiteral("DELETE"),
        QStringLiteral("DELETE FROM MstRecoLooks WHERE Id = OLD.Id;"));
    statements += QStringLiteral("CREATE TABLE KalvoraSchema (Version INTEGER NOT NULL)");
    statements += QStringLiteral("INSERT INTO KalvoraSchema (Version) VALUES (1)");
    return statements;
}
