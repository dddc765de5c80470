#include "data/Schema.h"

// Texts compare with RTRIM: trailing spaces are ignored (every free text is stored with one),
// letter case is not. LIKE has no collation of its own and compares bytes, so the columns that
// are searched by their beginning also carry a BINARY index for it.
QString Schema::recordColumns()
{
    return QStringLiteral(" Id INTEGER PRIMARY KEY,"
                          " Init TEXT COLLATE RTRIM,"
                          " InitId INTEGER,"
                          " Nm TEXT COLLATE RTRIM,"
                          " Addres TEXT COLLATE RTRIM,"
                          " City TEXT COLLATE RTRIM,"
                          " State TEXT COLLATE RTRIM,"
                          " Dist TEXT COLLATE RTRIM,"
                          " Pin REAL,"
                          " Std REAL,"
                          " Phone REAL,"
                          " Mob REAL,"
                          " CategoryId1 INTEGER DEFAULT 0,"
                          " CategoryId2 INTEGER DEFAULT 0,"
                          " email TEXT COLLATE RTRIM DEFAULT '',"
                          " webside TEXT COLLATE RTRIM DEFAULT ''");
}

QString Schema::starterSalutations()
{
    // Latin and Kruti Dev 010 texts of Mr., Mrs., Miss, Dr. and Ms.
    return QStringLiteral("INSERT INTO MstInit (InitId, InitDesc, InitDescH) VALUES"
                          " (1, 'MR.', 'Jh'),"
                          " (2, 'MRS.', 'Jherh'),"
                          " (3, 'MISS', 'dqekjh'),"
                          " (4, 'DR.', 'MkW0'),"
                          " (5, 'MS.', 'lqJh')");
}

QStringList Schema::creation()
{
    return {
        QStringLiteral("CREATE TABLE MstReco (%1)").arg(recordColumns()),
        QStringLiteral("CREATE INDEX MstReco_StateCity ON MstReco (State, City)"),
        QStringLiteral("CREATE INDEX MstReco_CityPrefix ON MstReco (City COLLATE BINARY)"),
        QStringLiteral("CREATE INDEX MstReco_StatePrefix ON MstReco (State COLLATE BINARY)"),

        QStringLiteral("CREATE TABLE MstInit ("
                       " InitId INTEGER,"
                       " InitDesc TEXT COLLATE RTRIM,"
                       " InitDescH TEXT COLLATE RTRIM)"),
        starterSalutations(),

        QStringLiteral("CREATE TABLE CateDonetion ("
                       " Id INTEGER,"
                       " Descri TEXT COLLATE RTRIM,"
                       " Id2 INTEGER,"
                       " Descri2 TEXT COLLATE RTRIM)"),
        QStringLiteral("CREATE INDEX CateDonetion_Descri ON CateDonetion (Descri)"),

        QStringLiteral("CREATE TABLE MstPic ("
                       " Code INTEGER,"
                       " Pic BLOB,"
                       " PicLen INTEGER)"),
        QStringLiteral("CREATE INDEX MstPic_Code ON MstPic (Code)"),
    };
}
