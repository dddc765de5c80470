#include "data/Connection.h"

#include "data/DatabaseLocation.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "data/ServerCancel.h"
#include "data/ServerSchema.h"
#include "data/ServerStatements.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kalvora-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Creates path as an empty file that only its owner may read and write.
void createPrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw RecordError(SqlError::CantOpen,
            QStringLiteral("unable to create database file %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    ::close(fd);
}

// The owner's permission bits decide, as well as access(): a file or folder that its owner made
// read-only is left alone even by a program that runs with more rights.
bool ownerMayWrite(const QFileInfo& info)
{
    return info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw RecordError(SqlError::Misuse, QStringLiteral("the database is not an SQLite connection"));
    return *static_cast<sqlite3* const*>(handle.constData());
}

pg_conn* serverHandleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0)
        throw RecordError(SqlError::Misuse, QStringLiteral("the database is not a PostgreSQL connection"));
    return *static_cast<pg_conn* const*>(handle.constData());
}

int bindValue(sqlite3_stmt* statement, int position, const QVariant& value)
{
    // A value is bound as Qt's SQLite driver binds it, so that a query compares as it would there.
    if (Sql::isNullValue(value))
        return sqlite3_bind_null(statement, position);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        return sqlite3_bind_blob(statement, position, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
        return sqlite3_bind_int(statement, position, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(
            statement, position, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

Connection::Connection()
    : m_name(nextConnectionName())
{
}

Connection::~Connection()
{
    close();
}

bool Connection::isOpen() const
{
    return m_db.isOpen();
}

void Connection::close()
{
    // The kept statements go before the connection they belong to.
    m_kept.clear();
    m_serverKept.clear();
    m_serverTables.clear();
    m_server = false;
    m_lost = false;
    m_transactions = 0;
    m_readOnly = false;
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::open(const QString& path, Migrations::Observer* observer)
{
    close();
    if (DatabaseLocation::isServerAddress(path)) {
        openServer(path);
        return;
    }
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) {
        if (!ownerMayWrite(folder))
            throw RecordError(SqlError::ReadOnly,
                QStringLiteral("unable to create database file %1: the folder is read-only").arg(path));
        createFile(path);
    }

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    // Another copy of the program may be writing: wait for it rather than fail.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000");
    m_readOnly = !ownerMayWrite(QFileInfo(path)) || !ownerMayWrite(folder);
    if (m_readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
    if (!m_db.open())
        throw SqlError::fromQt(m_db.lastError());
    requireOneSqlite();
    // SQLite opens lazily: reading the catalogue shows at once whether this is a database.
    run(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    refuseTruncated(path);
    applySessionSettings();
    upgrade(observer);
}

namespace {

// Refuses a directory whose tables a newer version made: they may mean what this one cannot know.
RecordError newerVersion(const QString& made, const QString& versionName, int version, int latest)
{
    return RecordError(SqlError::NewerFile,
        QStringLiteral("%1 by a newer version of Kalvora (%2 %3, this version knows up to %4); it was left as it was")
            .arg(made, versionName)
            .arg(version)
            .arg(latest));
}

// The lock the first connections to an empty database take, so that one of them makes the tables.
constexpr qint64 SchemaLock = 0x4b616c766f7261;

} // namespace

void Connection::openServer(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // What the messages show of it: no password, nor options, which may hold one. An address
    // that QUrl cannot read is shown up to its host, without what may stand between : and @.
    QString shown = url.toDisplayString(QUrl::RemovePassword | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (!url.isValid()) {
        static const QRegularExpression Credentials(QStringLiteral("^([^:/]*://[^:@/]*)(:[^@/]*)?@"));
        shown = address.section(u'?', 0, 0).section(u'#', 0, 0);
        shown.replace(Credentials, QStringLiteral("\\1@"));
    }
    if (!url.password().isEmpty())
        throw RecordError(SqlError::PasswordInAddress,
            QStringLiteral("Keep the password in ~/.pgpass or in PGPASSWORD instead, which PostgreSQL reads itself, so "
                           "that it never stays in the shell's history or the setting file: %1")
                .arg(shown));
    const QString name = url.path().mid(1);
    auto refuse = [&shown](const QString& why) {
        throw RecordError(SqlError::BadAddress, QStringLiteral("%1: %2").arg(shown, why));
    };
    if (!url.isValid())
        refuse(QStringLiteral("it cannot be read as an address (a port is a number from 1 to 65535)"));
    if (url.host().isEmpty())
        refuse(QStringLiteral("it names no host"));
    if (name.isEmpty() || name.contains(u'/'))
        refuse(QStringLiteral("it names no database, or more than one"));
    // Options would reach libpq's connection string unchecked; its environment is read instead.
    if (url.hasQuery() || url.hasFragment())
        refuse(QStringLiteral("options after ? are not taken; PostgreSQL's own variables (PGSSLMODE and the others) "
                              "and ~/.pg_service.conf are read"));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    if (!m_db.isValid())
        throw RecordError(
            SqlError::ServerUnreachable, QStringLiteral("Qt's PostgreSQL driver is missing; install libqt6sql6-psql"));
    // The driver quotes each value into libpq's connection string.
    m_db.setHostName(url.host());
    m_db.setPort(url.port(5432));
    m_db.setUserName(url.userName());
    m_db.setDatabaseName(name);
    m_db.setConnectOptions(QStringLiteral("connect_timeout=10;options=%1").arg(QLatin1String(ServerSessionOptions)));
    if (!m_db.open())
        throw SqlError::fromServer(m_db.lastError());
    m_server = true;
    m_address = address;
    prepareServer();
}

int Connection::serverVersion()
{
    QSqlQuery version = run(QStringLiteral("SELECT max(Version) FROM KalvoraSchema"));
    return version.next() ? version.value(0).toInt() : 0;
}

// Runs job in a transaction that holds the schema's lock, so that of several desks opening an
// older or empty database at once only one changes its tables; rolled back when job throws.
template <typename Job> auto Connection::onServerTransaction(Job job)
{
    run(QStringLiteral("BEGIN"));
    try {
        run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {SchemaLock});
        auto result = job();
        write(QStringLiteral("COMMIT"));
        return result;
    } catch (const RecordError&) {
        rollBack();
        throw;
    }
}

// Makes the tables in an empty database and brings an older one to the newest version, each step
// in a transaction of its own; refuses one that holds another program's tables or tables of a
// newer version.
void Connection::prepareServer()
{
    try {
        int version = onServerTransaction([this] {
            QSqlQuery tables = run(QStringLiteral(
                "SELECT lower(table_name) FROM information_schema.tables WHERE table_schema = current_schema()"));
            QStringList names;
            while (tables.next())
                names.append(tables.value(0).toString());
            if (names.isEmpty()) {
                for (const QString& statement : ServerSchema::creation())
                    write(statement);
            } else if (!names.contains(ServerSchema::versionTable())) {
                throw RecordError(SqlError::OtherTables,
                    QStringLiteral("the database %1 holds tables that Kalvora did not make (%2); Kalvora keeps a "
                                   "directory in an empty database of its own")
                        .arg(m_db.databaseName(), names.mid(0, 5).join(QStringLiteral(", "))));
            }
            const int found = serverVersion();
            if (found > ServerSchema::latest())
                throw newerVersion(
                    QStringLiteral("the database was made"), QStringLiteral("version"), found, ServerSchema::latest());
            return found;
        });
        for (const ServerSchema::Step& step : ServerSchema::steps()) {
            if (step.version <= version)
                continue;
            // Another desk may have taken the step while this one waited for the lock.
            version = onServerTransaction([this, &step] {
                if (serverVersion() >= step.version)
                    return serverVersion();
                for (const QString& statement : step.statements)
                    write(statement);
                write(QStringLiteral("UPDATE KalvoraSchema SET Version = ?"), {step.version});
                return step.version;
            });
        }
    } catch (const RecordError&) {
        close();
        throw;
    }
}

namespace {

int schemaVersion(Connection& connection)
{
    QSqlQuery version = connection.run(QStringLiteral("PRAGMA user_version"));
    return version.next() ? version.value(0).toInt() : 0;
}

// Ends a statement that was cancelled (SQLITE_INTERRUPT).
int cancelledProgress(void* cancelled)
{
    return (*static_cast<const std::function<bool()>*>(cancelled))() ? 1 : 0;
}

} // namespace

bool Connection::needsUpgrade(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists() || !ownerMayWrite(file) || !ownerMayWrite(QFileInfo(file.absolutePath())))
        return false;
    try {
        Connection probe;
        probe.m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), probe.m_name);
        probe.m_db.setDatabaseName(path);
        probe.m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!probe.m_db.open())
            return false;
        return schemaVersion(probe) < Migrations::latest();
    } catch (const RecordError&) {
        return false;
    }
}

// A file of a newer version is left as it is: its tables may mean what this program cannot know.
void Connection::upgrade(Migrations::Observer* observer)
{
    const int version = schemaVersion(*this);
    if (version > Migrations::latest())
        throw newerVersion(
            QStringLiteral("the file was written"), QStringLiteral("file version"), version, Migrations::latest());
    std::vector<const Migrations::Migration*> pending;
    for (const Migrations::Migration& migration : Migrations::all()) {
        if (migration.version > version)
            pending.push_back(&migration);
    }
    if (pending.empty())
        return;
    if (m_readOnly) {
        for (const Migrations::Migration* migration : pending) {
            if (!migration->optionalForReading)
                throw RecordError(SqlError::ReadOnly,
                    QStringLiteral("the file must be upgraded for this version of Kalvora, but it is read-only"));
        }
        for (const Migrations::Migration* migration : pending) {
            for (const QString& statement : migration->readingStandIn)
                run(statement);
        }
        return;
    }

    Migrations::StandardErrorObserver standardError;
    Migrations::Observer& told = observer ? *observer : standardError;
    const Cancellable cancellable(*this, [&told] { return told.cancelled(); });
    for (std::size_t i = 0; i < pending.size(); ++i) {
        told.starting(int(i) + 1, int(pending.size()), pending[i]->what);
        Transaction step(*this);
        // Another program may have run the step while this one waited for the file.
        if (schemaVersion(*this) >= pending[i]->version)
            continue;
        try {
            migrate(*pending[i]);
        } catch (const RecordError& error) {
            // A file without the program's tables is no directory: left as it is, the first query
            // that needs them says so.
            if (error.number() == RecordError::MissingTable)
                return;
            if (error.number() == SqlError::Interrupt)
                throw RecordError(SqlError::Interrupt,
                    QStringLiteral("the upgrade of the file was cancelled; the file was left as it was"));
            throw;
        }
        step.commit();
    }
}

void Connection::migrate(const Migrations::Migration& migration)
{
    for (const QString& statement : migration.statements)
        run(statement);
    run(QStringLiteral("PRAGMA user_version = %1").arg(migration.version));
}

// Qt's driver and this layer must use one SQLite: the layer steps the driver's own statements
// and connection handle.
void Connection::requireOneSqlite()
{
    QSqlQuery driver = run(QStringLiteral("SELECT sqlite_source_id()"));
    const QString driverSource = driver.next() ? driver.value(0).toString() : QString();
    requireSameSqlite(driverSource, QString::fromUtf8(sqlite3_sourceid()));
}

void Connection::requireSameSqlite(const QString& driverSource, const QString& linkedSource)
{
    if (driverSource != linkedSource)
        throw RecordError(SqlError::OtherSqlite,
            QStringLiteral("Qt's SQLite driver uses another SQLite library (%1) than Kalvora was built with (%2); "
                           "install the Qt SQLite driver of this system (libqt6sql6-sqlite)")
                .arg(driverSource, linkedSource));
}

// A file shorter than its header says lost its end: refuse it before anything reads or writes there.
// SQLite itself refuses only a file short of a whole page; a cut inside the last page reads as zeros.
void Connection::refuseTruncated(const QString& path)
{
    QSqlQuery count = run(QStringLiteral("PRAGMA page_count"));
    QSqlQuery size = run(QStringLiteral("PRAGMA page_size"));
    if (!count.next() || !size.next())
        return;
    if (count.value(0).toLongLong() * size.value(0).toLongLong() > QFileInfo(path).size())
        throw RecordError(SqlError::Corrupt, QStringLiteral("the database file is shorter than its header says"));
}

void Connection::applySessionSettings()
{
    // Kruti Dev text: a small and a capital letter are different letters, also for LIKE.
    run(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    // A record reported saved survives a power cut: EXTRA also syncs the folder once the journal
    // is deleted, without which a power cut soon after a commit can bring the journal back and
    // roll the commit back.
    run(QStringLiteral("PRAGMA synchronous = EXTRA"));
    // A kept statement is planned once: without this, SQLite plans a query with LIKE anew for
    // every new pattern, on every key typed. No query here needs a plan made for its values.
    sqlite3_db_config(handleOf(m_db), SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
    // A quoted name that names no column is an error, not the string of that name: a query on a
    // column the file lacks must fail, not match its own name.
    sqlite3_db_config(handleOf(m_db), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

// Builds the new database beside its final name and moves it there whole, so that an
// interrupted first start never leaves a half-made file behind.
void Connection::createFile(const QString& path)
{
    const QString partial = path + QStringLiteral(".new");
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));
    createPrivateFile(partial);
    {
        Connection building;
        building.m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), building.m_name);
        building.m_db.setDatabaseName(partial);
        if (!building.m_db.open())
            throw SqlError::fromQt(building.m_db.lastError());
        building.run(QStringLiteral("BEGIN"));
        for (const QString& statement : Schema::creation())
            building.run(statement);
        for (const Migrations::Migration& migration : Migrations::all())
            building.migrate(migration);
        building.run(QStringLiteral("COMMIT"));
    }
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0)
        throw RecordError(SqlError::CantOpen,
            QStringLiteral("unable to create database file %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
}

RecordError Connection::serverFailure(const QSqlError& error)
{
    RecordError failure = SqlError::fromServer(error);
    // libpq gives every failure the server reports an SQLSTATE; one without may be the driver's
    // own, or a connection that is gone, which a second statement tells apart.
    if (failure.number() == SqlError::ServerFailure && error.nativeErrorCode().isEmpty()) {
        QSqlQuery probe(m_db);
        if (!m_db.isOpen()
            || (!probe.exec(QStringLiteral("SELECT 1")) && probe.lastError().nativeErrorCode().isEmpty()))
            failure = RecordError(SqlError::ServerUnreachable, failure.description());
    }
    if (failure.number() == SqlError::ServerUnreachable)
        m_lost = true;
    return failure;
}

void Connection::reconnect()
{
    // The kept statements were prepared on the connection that is gone.
    m_serverKept.clear();
    m_db.close();
    if (!m_db.open())
        throw SqlError::fromServer(m_db.lastError());
    m_lost = false;
}

QSqlQuery Connection::run(const QString& text, const QVariantList& binds)
{
    // SQLite's progress handler asks on its own, also inside a statement.
    if (m_cancelled && (*m_cancelled)())
        throw RecordError(SqlError::Interrupt, QStringLiteral("interrupted"));
    return runStatement(text, binds);
}

// Also when cancelled: what a cancel leaves is rolled back.
void Connection::rollBack()
{
    try {
        runStatement(QStringLiteral("ROLLBACK"), {});
    } catch (const RecordError&) {
        // SQLite has already rolled back after the failure that brought us here, and a server
        // connection that is gone has no transaction left.
    }
}

QSqlQuery Connection::runStatement(const QString& text, const QVariantList& binds)
{
    // Qt's driver closes a server's connection that it finds gone.
    if (m_server && !m_db.isOpen())
        m_lost = true;
    if (m_lost) {
        if (m_transactions > 0)
            throw RecordError(SqlError::ServerUnreachable,
                QStringLiteral("the connection to the database server was lost during this change"));
        reconnect();
    }
    if (!m_db.isOpen())
        throw RecordError(SqlError::Misuse, QStringLiteral("the database is not open"));
    if (m_server) {
        // Kept prepared on the server, as runKept keeps statements on SQLite. The others (a
        // cursor's, whose name differs each time, and the schema's) run as they are.
        if (ServerStatements::keepable(text, binds)) {
            QSqlQuery kept = ServerStatements::run(serverHandleOf(m_db), m_db.driver(), m_serverKept, text, binds);
            if (!kept.isActive())
                throw serverFailure(kept.lastError());
            return kept;
        }
        ServerStatements::logUnkept(text);
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.exec(text))
            throw serverFailure(query.lastError());
        return query;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(text)) {
        throw SqlError::fromQt(query.lastError());
    }
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        throw SqlError::fromQt(query.lastError());
    return query;
}

void Connection::eachRow(const QString& text, int page, const std::function<void(const QSqlQuery&)>& take)
{
    if (!m_server) {
        QSqlQuery rows = run(text);
        while (rows.next())
            take(rows);
        return;
    }
    // A cursor lives in a transaction: outside one, each page would see a different directory.
    if (!inTransaction())
        throw RecordError(SqlError::Misuse, QStringLiteral("rows are read page by page only inside a transaction"));
    static QAtomicInt cursors;
    const QString cursor = QStringLiteral("kalvora_rows_%1").arg(cursors.fetchAndAddRelaxed(1) + 1);
    run(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(cursor, text));
    const QString fetch = QStringLiteral("FETCH FORWARD %1 FROM %2").arg(page).arg(cursor);
    try {
        for (;;) {
            QSqlQuery rows = run(fetch);
            int count = 0;
            while (rows.next()) {
                ++count;
                take(rows);
            }
            if (count < page)
                break;
        }
    } catch (const RecordError&) {
        // Closed for a caller that goes on in its transaction (a cancelled copy); a failed
        // transaction has no cursor left to close.
        try {
            run(QStringLiteral("CLOSE ") + cursor);
        } catch (const RecordError&) {
        }
        throw;
    }
    run(QStringLiteral("CLOSE ") + cursor);
}

QSqlQuery Connection::write(const QString& text, const QVariantList& binds)
{
    try {
        return run(text, binds);
    } catch (const RecordError& error) {
        throw error.during(RecordError::Action::Write);
    }
}

void Connection::Finalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

RecordError Connection::sqliteError(int code) const
{
    return SqlError::fromSqlite(code, QString::fromUtf8(sqlite3_errmsg(handleOf(m_db))));
}

sqlite3_stmt* Connection::runKept(const QString& text, const QVariantList& binds)
{
    if (!m_db.isOpen())
        throw RecordError(SqlError::Misuse, QStringLiteral("the database is not open"));
    auto kept = m_kept.find(text);
    if (kept == m_kept.end()) {
        sqlite3_stmt* prepared = nullptr;
        const int code = sqlite3_prepare_v3(
            handleOf(m_db), text.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        if (code != SQLITE_OK)
            throw sqliteError(code);
        kept = m_kept.emplace(text, std::unique_ptr<sqlite3_stmt, Finalize>(prepared)).first;
    }
    sqlite3_stmt* statement = kept->second.get();
    sqlite3_reset(statement);
    if (binds.size() != sqlite3_bind_parameter_count(statement))
        throw RecordError(1, QStringLiteral("Parameter count mismatch"));
    for (qsizetype i = 0; i < binds.size(); ++i) {
        if (const int code = bindValue(statement, int(i) + 1, binds[i]); code != SQLITE_OK)
            throw sqliteError(code);
    }
    return statement;
}

void Connection::writeKept(const Query& query)
{
    if (m_server) {
        write(query.textOn(true), query.bindsOn(true));
        return;
    }
    try {
        sqlite3_stmt* statement = runKept(query.text, query.binds);
        int code = SQLITE_ROW;
        while (code == SQLITE_ROW)
            code = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (code != SQLITE_DONE)
            throw sqliteError(code);
    } catch (const RecordError& error) {
        throw error.during(RecordError::Action::Write);
    }
}

Connection::ShortWait::ShortWait(Connection& connection, int ms)
{
    // A server's readers never wait for its writers.
    if (connection.onServer())
        return;
    sqlite3_stmt* current = connection.runKept(QStringLiteral("PRAGMA busy_timeout"));
    m_previous = sqlite3_step(current) == SQLITE_ROW ? sqlite3_column_int(current, 0) : 0;
    sqlite3_reset(current);
    m_handle = handleOf(connection.m_db);
    sqlite3_busy_timeout(m_handle, std::min(m_previous, ms));
}

Connection::ShortWait::~ShortWait()
{
    if (!m_handle)
        return;
    sqlite3_busy_timeout(m_handle, m_previous);
}

Connection::LargeCache::LargeCache(Connection& connection, int megabytes)
    : m_connection(connection)
{
    // A server keeps its own cache.
    if (m_connection.onServer())
        return;
    QSqlQuery current = m_connection.run(QStringLiteral("PRAGMA cache_size"));
    m_previous = current.next() ? current.value(0).toLongLong() : -2000;
    // A negative size is in kibibytes.
    m_connection.run(QStringLiteral("PRAGMA cache_size = %1").arg(-qint64(megabytes) * 1024));
}

Connection::LargeCache::~LargeCache()
{
    if (m_connection.onServer())
        return;
    try {
        m_connection.run(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous));
    } catch (const RecordError&) {
        // A closed connection has no cache to give back.
    }
}

Recordset Connection::execute(const Query& query)
{
    return Recordset::open(*this, query);
}

Connection::Cancellable::Cancellable(Connection& connection, std::function<bool()> cancelled)
    : m_connection(connection)
    , m_handle(connection.onServer() ? nullptr : handleOf(connection.m_db))
    , m_cancelled(std::move(cancelled))
{
    if (m_handle) {
        sqlite3_progress_handler(m_handle, 1000, cancelledProgress, &m_cancelled);
        return;
    }
    // A server is asked before each statement, and to cancel the one that runs.
    QSqlQuery backend = connection.run(QStringLiteral("SELECT pg_backend_pid()"));
    m_serverCancel = std::make_unique<ServerCancel>(
        connection.m_db, backend.next() ? backend.value(0).toLongLong() : 0, m_cancelled);
    m_previous = std::exchange(connection.m_cancelled, &m_cancelled);
}

Connection::Cancellable::~Cancellable()
{
    if (m_handle) {
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
        return;
    }
    m_serverCancel.reset();
    m_connection.m_cancelled = m_previous;
}

Connection::Transaction::Transaction(Connection& connection)
    : m_connection(connection)
{
    if (!m_connection.onServer()) {
        m_connection.write(QStringLiteral("BEGIN IMMEDIATE"));
        ++m_connection.m_transactions;
        return;
    }
    m_connection.write(QStringLiteral("BEGIN"));
    ++m_connection.m_transactions;
    try {
        m_connection.write(QStringLiteral("SET LOCAL lock_timeout = '10s'"));
        // EXCLUSIVE lets readers on and keeps every other writer of the records out, also one
        // that writes without this lock.
        m_connection.write(QStringLiteral("LOCK TABLE MstReco IN EXCLUSIVE MODE"));
    } catch (const RecordError&) {
        m_connection.rollBack();
        --m_connection.m_transactions;
        throw;
    }
}

Connection::Transaction::~Transaction()
{
    if (!m_open)
        return;
    m_connection.rollBack();
    --m_connection.m_transactions;
}

Connection::Snapshot::Snapshot(Connection& connection)
    : m_connection(connection)
    , m_own(!connection.inTransaction())
{
    if (!m_own)
        return;
    // SQLite's reader holds the file's shared lock from its first read to the end.
    m_connection.run(m_connection.onServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                             : QStringLiteral("BEGIN"));
    ++m_connection.m_transactions;
}

Connection::Snapshot::~Snapshot()
{
    if (!m_own)
        return;
    m_connection.rollBack();
    --m_connection.m_transactions;
}

void Connection::Transaction::commit()
{
    // PostgreSQL answers COMMIT of a transaction that a failed statement ended with a rollback and
    // no error. libpq knows that state from the server's last answer, without asking again.
    if (m_connection.onServer() && !m_connection.m_lost
        && PQtransactionStatus(serverHandleOf(m_connection.m_db)) == PQTRANS_INERROR)
        throw RecordError(SqlError::ServerFailure,
            QStringLiteral("a statement of this change failed on the server; nothing of it was kept"),
            RecordError::Action::Write);
    m_connection.write(QStringLiteral("COMMIT"));
    m_open = false;
    --m_connection.m_transactions;
}
