#include "support/PostgresServer.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <stdexcept>

namespace {

QString serverAddress()
{
    const QString state = qEnvironmentVariable("KALVORA_TEST_POSTGRES");
    QFile file(state + QStringLiteral("/url"));
    if (state.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the tests' PostgreSQL server is not running (KALVORA_TEST_POSTGRES)");
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString withDatabase(const QString& address, const QString& name)
{
    QUrl url(address);
    url.setPath(u'/' + name);
    return url.toString();
}

// A connection of its own for each call, closed before it returns.
template <typename Job> void onServer(const QString& address, Job job)
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("postgres-server-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        const QUrl url(address);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(url.host());
        db.setPort(url.port());
        db.setUserName(url.userName());
        db.setDatabaseName(url.path().mid(1));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        job(db);
    }
    QSqlDatabase::removeDatabase(name);
}

void exec(QSqlQuery& query, const QString& statement)
{
    if (!query.exec(statement))
        throw std::runtime_error((statement + QStringLiteral(": ") + query.lastError().text()).toStdString());
}

} // namespace

QString PostgresServer::freshDatabase(const QString& name)
{
    const QString server = serverAddress();
    run(server,
        {QStringLiteral("SET client_min_messages = warning"),
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name),
            QStringLiteral("CREATE DATABASE %1").arg(name)});
    return withDatabase(server, name);
}

void PostgresServer::dropDatabase(const QString& name)
{
    run(serverAddress(),
        {QStringLiteral("SET client_min_messages = warning"),
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)});
}

void PostgresServer::run(const QString& address, const QStringList& statements)
{
    onServer(address, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        for (const QString& statement : statements)
            exec(query, statement);
    });
}

QStringList PostgresServer::column(const QString& address, const QString& text)
{
    QStringList values;
    onServer(address, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        exec(query, text);
        while (query.next())
            values.append(query.value(0).toString());
    });
    return values;
}
