#include "support/TestDatabase.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/SqlText.h"
#include "module1/Module1.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

TestDatabase::TestDatabase()
    : m_connection(QStringLiteral("test-reader-%1").arg(quintptr(this)))
    , m_previousXdg(qgetenv("XDG_DATA_HOME"))
{
    Module1::CloseDatabase();
    qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
}

TestDatabase::~TestDatabase()
{
    Module1::CloseDatabase();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    qputenv("XDG_DATA_HOME", m_previousXdg);
}

QString TestDatabase::path() const
{
    return m_dir.path() + QStringLiteral("/kalvora/Kalvora.db");
}

void TestDatabase::create()
{
    DatabaseLocation::ensureFolder();
    Connection connection;
    connection.open(path());
}

QSqlDatabase TestDatabase::reader()
{
    if (QSqlDatabase::contains(m_connection))
        return QSqlDatabase::database(m_connection);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path());
    if (!db.open())
        qFatal("cannot open the test database: %s", qPrintable(db.lastError().text()));
    // The test's own writes make its fixtures: they need not wait for the disk, and the file they
    // leave is the same. The program's connection keeps its own setting.
    QSqlQuery(QStringLiteral("PRAGMA synchronous = OFF"), db);
    return db;
}

void TestDatabase::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(reader());
    if (!q.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QList<QVariantMap> TestDatabase::rows(const QString& sql, const QVariantList& binds)
{
    QList<QVariantMap> result;
    {
        QSqlQuery q(reader());
        if (!q.prepare(sql))
            qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next()) {
            QVariantMap row;
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i), q.value(i));
            result.append(row);
        }
    }
    return result;
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& binds)
{
    const QList<QVariantMap> result = rows(sql, binds);
    return result.isEmpty() ? QVariant() : result.first().first();
}

void TestDatabase::addRecord(const QVariantMap& columns)
{
    QStringList names;
    QStringList marks;
    for (const QString& name : columns.keys()) {
        names.append(Sql::identifier(name));
        marks.append(QStringLiteral("?"));
    }
    exec(QStringLiteral("INSERT INTO MstReco (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')),
        columns.values());
}
