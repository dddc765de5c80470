#include "support/TestDatabase.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/Schema.h"
#include "data/SqlText.h"
#include "module1/Module1.h"
#include "support/PostgresServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// On the server unquoted names come back in lower case: each is given back as the schema or the
// query spells it, so that a test reads row["Nm"] on both engines.
QString spelled(const QString& name, const QString& sql)
{
    static const QHash<QString, QString> schemaNames = [] {
        QHash<QString, QString> names;
        static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
        for (const QString& statement : Schema::creation()) {
            for (auto it = word.globalMatch(statement); it.hasNext();) {
                const QString found = it.next().captured();
                names.insert(found.toLower(), found);
            }
        }
        return names;
    }();
    const QRegularExpression inQuery(
        QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = inQuery.match(sql);
    if (match.hasMatch())
        return match.captured();
    return schemaNames.value(name, name);
}

} // namespace

bool TestDatabase::onServer()
{
    return qEnvironmentVariable("KALVORA_TEST_ENGINE") == QLatin1String("postgres");
}

TestDatabase::TestDatabase()
    : m_connection(QStringLiteral("test-reader-%1").arg(quintptr(this)))
    , m_previousXdg(qgetenv("XDG_DATA_HOME"))
    , m_previousConfig(qgetenv("XDG_CONFIG_HOME"))
{
    Module1::CloseDatabase();
    qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
    if (!onServer())
        return;
    static QAtomicInt made;
    m_address = PostgresServer::freshDatabase(
        QStringLiteral("kalvora_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(made.fetchAndAddRelaxed(1)));
    const QString config = m_dir.path() + QStringLiteral("/config");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    QSettings settings(config + QStringLiteral("/kalvora/kalvora.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("database"), m_address);
}

TestDatabase::~TestDatabase()
{
    Module1::CloseDatabase();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    qputenv("XDG_DATA_HOME", m_previousXdg);
    if (onServer())
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
}

QString TestDatabase::path() const
{
    if (onServer())
        return m_address;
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
    QSqlDatabase db;
    if (onServer()) {
        const QUrl url(m_address);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        db.setHostName(url.host());
        db.setPort(url.port());
        db.setUserName(url.userName());
        db.setDatabaseName(url.path().mid(1));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path());
    }
    if (!db.open())
        qFatal("cannot open the test database: %s", qPrintable(db.lastError().text()));
    return db;
}

void TestDatabase::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(reader());
    // PostgreSQL prepares queries alone: a statement without values runs as it is.
    if (onServer() && binds.isEmpty()) {
        if (!q.exec(sql))
            qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return;
    }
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
                row.insert(onServer() ? spelled(record.fieldName(i), sql) : record.fieldName(i), q.value(i));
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
        // The server's tables were made with unquoted names, which it keeps in lower case.
        names.append(Sql::identifier(onServer() ? name.toLower() : name));
        marks.append(QStringLiteral("?"));
    }
    exec(QStringLiteral("INSERT INTO MstReco (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')),
        columns.values());
}
