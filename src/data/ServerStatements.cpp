/*
 * Runs statements over libpq as named prepared statements, kept by their text so that a repeated
 * one is only executed, and gives the rows back as a QSqlQuery. A run turns its binds into
 * parameters, finds or prepares the statement in the caller's map, executes it and hands the
 * result to a KeptResult, which decodes the server's text cell by cell as it is asked for. A
 * statement the server refuses with SQLSTATE 0A000 is dropped from the map and, outside a
 * transaction, prepared and run once more. A log shared by the whole process, guarded by one
 * mutex, can listen to the runs.
 */
#include "data/ServerStatements.h"

#include "data/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// The type oids of pg_type that Qt's driver tells apart.
constexpr Oid BoolOid = 16;
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid RegprocOid = 24;
constexpr Oid Int4Oid = 23;
constexpr Oid XidOid = 28;
constexpr Oid CidOid = 29;
constexpr Oid Float4Oid = 700;
constexpr Oid Float8Oid = 701;
constexpr Oid AbstimeOid = 702;
constexpr Oid ReltimeOid = 703;
constexpr Oid DateOid = 1082;
constexpr Oid TimeOid = 1083;
constexpr Oid TimestampOid = 1114;
constexpr Oid TimestampTzOid = 1184;
constexpr Oid TimeTzOid = 1266;
constexpr Oid NumericOid = 1700;
constexpr Oid VoidOid = 2278;

// The value types of Qt's driver for each column type, so that a kept statement's rows read as
// the driver's would.
QMetaType typeOf(Oid type)
{
    // A type not listed reads as text, bpchar among them. columnOf sorts columns by this same
    // table, so a change here moves both.
    switch (type) {
    case BoolOid:
        return QMetaType(QMetaType::Bool);
    case Int8Oid:
        return QMetaType(QMetaType::LongLong);
    case Int2Oid:
    case Int4Oid:
    case VoidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QMetaType(QMetaType::Int);
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType(QMetaType::Double);
    case AbstimeOid:
    case ReltimeOid:
    case DateOid:
        return QMetaType(QMetaType::QDate);
    case TimeOid:
    case TimeTzOid:
        return QMetaType(QMetaType::QTime);
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType(QMetaType::QDateTime);
    case ByteaOid:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// The text form in which a server reads a number back exactly.
QByteArray doubleText(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    // The shortest digits that read back as the same number, its sign kept (-0).
    char digits[32];
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // the buffer suffices and the error code needs no look. to_chars writes no closing zero; the
    // length comes from the pointer it returns.
    return QByteArray(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

// A value as a parameter: bytes go in binary, everything else as the text the server parses.
void addParameter(const QVariant& value, std::vector<QByteArray>& values, std::vector<int>& formats)
{
    // Pushed before the null check, so that values and formats stay the same length on every path.
    // A null value becomes a null QByteArray, which execute passes as a null pointer, SQL's NULL.
    formats.push_back(0);
    if (Sql::isNullValue(value)) {
        values.emplace_back();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        QByteArray bytes = value.toByteArray();
        // Empty, but not NULL.
        if (bytes.isNull())
            bytes = QByteArray("", 0);
        values.push_back(bytes);
        // A binary parameter is read by its length, so zero bytes inside it survive; a text
        // parameter ends at its first zero byte.
        formats.back() = 1;
        return;
    }
    case QMetaType::Bool:
        values.push_back(value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        values.push_back(QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        values.push_back(QByteArray::number(value.toULongLong()));
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        values.push_back(doubleText(value.toDouble()));
        return;
    default:
        values.push_back(value.toString().toUtf8());
        return;
    }
}

// The error as Qt's driver reports it: its SQLSTATE as the native code, which SqlError reads.
QSqlError errorOf(PGconn* connection, const PGresult* result, const QString& what)
{
    // A null result, as when nothing came back from the server, leaves the state empty. The
    // message belongs to the connection and its latest command, so this must be called before
    // another command is sent on it.
    const QString state = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    QString message = QString::fromUtf8(PQerrorMessage(connection));
    if (!state.isEmpty())
        message += QStringLiteral("(%1)").arg(state);
    const QSqlError::ErrorType type
        = PQstatus(connection) == CONNECTION_BAD ? QSqlError::ConnectionError : QSqlError::StatementError;
    return QSqlError(QStringLiteral("QPSQL: ") + what, message, type, state);
}

struct ClearResult {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

// The rows of one run, all received, walked as a QSqlQuery walks a driver's result.
class KeptResult final : public QSqlResult {
public:
    // A null result counts as a fatal error. A failed run leaves the object inactive with the
    // error set, so that the query reads as one whose exec failed; on success the error passed in
    // is not looked at.
    KeptResult(const QSqlDriver* driver, Result result, const QSqlError& error)
        : QSqlResult(driver)
        , m_result(std::move(result))
    {
        const ExecStatusType status = m_result ? PQresultStatus(m_result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            setSelect(status == PGRES_TUPLES_OK);
            setActive(true);
        } else {
            setLastError(error);
        }
    }

    // Null for a failed run and for a command without rows. The result stays owned by this object.
    const PGresult* rows() const { return isActive() && isSelect() ? m_result.get() : nullptr; }

protected:
    // Every cell arrives as text, because execute asks for text results, and is parsed anew at
    // each call. The row is the one fetch last set.
    QVariant data(int column) override
    {
        const int row = at();
        const QMetaType type = typeOf(PQftype(m_result.get(), column));
        // A NULL still carries its column's type, so a caller can tell a null number from a null
        // text.
        if (PQgetisnull(m_result.get(), row, column))
            return QVariant(type, nullptr);
        const char* value = PQgetvalue(m_result.get(), row, column);
        const int length = PQgetlength(m_result.get(), row, column);
        switch (type.id()) {
        case QMetaType::Bool:
            return QVariant(value[0] == 't');
        case QMetaType::QString:
            return QString::fromUtf8(value, length);
        case QMetaType::LongLong:
            // As the driver gives it: a number of no sign reads as unsigned.
            if (value[0] == '-')
                return QByteArray::fromRawData(value, length).toLongLong();
            return QByteArray::fromRawData(value, length).toULongLong();
        case QMetaType::Int:
            // libpq ends each value with a zero byte, as atoi needs. The empty text of a void
            // function's column gives 0.
            return std::atoi(value);
        case QMetaType::Double: {
            bool ok = false;
            const double number = QByteArray::fromRawData(value, length).toDouble(&ok);
            if (ok)
                return number;
            if (qstricmp(value, "NaN") == 0)
                return qQNaN();
            if (qstricmp(value, "Infinity") == 0)
                return qInf();
            if (qstricmp(value, "-Infinity") == 0)
                return -qInf();
            return {};
        }
        case QMetaType::QDate:
            // These three read the ISO date style; text in another style gives an invalid date or
            // time.
            return QDate::fromString(QString::fromLatin1(value, length), Qt::ISODate);
        case QMetaType::QTime:
            return QTime::fromString(QString::fromLatin1(value, length), Qt::ISODate);
        case QMetaType::QDateTime:
            return QDateTime::fromString(QString::fromLatin1(value, length), Qt::ISODate);
        case QMetaType::QByteArray: {
            std::size_t size = 0;
            // libpq allocates the unescaped bytes, so they are copied into the QByteArray before
            // PQfreemem gives them back.
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &size);
            QByteArray unescaped(reinterpret_cast<const char*>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return unescaped;
        }
        default:
            return {};
        }
    }
    bool isNull(int column) override { return PQgetisnull(m_result.get(), at(), column); }
    // The statement has run: the rows are here already.
    bool reset(const QString&) override { return false; }
    bool fetch(int row) override
    {
        // The active check comes first and keeps a failed run's rows out of reach. An empty result
        // is refused for both ends: fetchFirst asks for row 0 of 0, fetchLast for row -1.
        if (!isActive() || row < 0 || row >= PQntuples(m_result.get()))
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(PQntuples(m_result.get()) - 1); }
    int size() override { return isSelect() ? PQntuples(m_result.get()) : -1; }
    // The count is the text of the command's tag: 3 after UPDATE 3, and 0 for a command such as
    // BEGIN, whose count is empty.
    int numRowsAffected() override { return m_result ? std::atoi(PQcmdTuples(m_result.get())) : -1; }
    QSqlRecord record() const override
    {
        QSqlRecord fields;
        if (!isActive() || !isSelect())
            return fields;
        for (int i = 0; i < PQnfields(m_result.get()); ++i) {
            QSqlField field(QString::fromUtf8(PQfname(m_result.get(), i)), typeOf(PQftype(m_result.get(), i)));
            fields.append(field);
        }
        return fields;
    }

private:
    Result m_result;
};

QMutex g_logMutex;
std::function<void(ServerStatements::Logged)>* g_log = nullptr;

// The listener runs with the mutex held, on the thread that ran the statement. It must not run a
// statement through here or make or end a Log, since the mutex is not recursive and the thread
// would wait for itself.
void tell(ServerStatements::Logged logged)
{
    const QMutexLocker locker(&g_logMutex);
    if (g_log)
        (*g_log)(std::move(logged));
}

// Asked first so that rows are not copied when nobody listens. The log may end between this and
// tell, which is why tell looks again.
bool logging()
{
    const QMutexLocker locker(&g_logMutex);
    return g_log != nullptr;
}

// The statement's rows and values for the log.
void logRun(const QByteArray& text, const std::vector<QByteArray>& values, const std::vector<int>& formats,
    const PGresult* result)
{
    ServerStatements::Logged logged{text, values, formats, 0, {}};
    if (result && PQresultStatus(result) == PGRES_TUPLES_OK) {
        logged.columns = PQnfields(result);
        for (int row = 0; row < PQntuples(result); ++row) {
            for (int column = 0; column < logged.columns; ++column) {
                // Cells lie row by row: with 3 columns, row 2 and column 1 are at 2 * 3 + 1 = 7.
                // NULL is a null QByteArray, an empty text an empty one that is not null.
                logged.cells.push_back(PQgetisnull(result, row, column)
                        ? QByteArray()
                        : QByteArray(PQgetvalue(result, row, column), PQgetlength(result, row, column)));
            }
        }
    }
    tell(std::move(logged));
}

Result execute(
    PGconn* connection, const QByteArray& name, const std::vector<QByteArray>& values, const std::vector<int>& formats)
{
    // The pointers borrow the bytes of values, which must stay unchanged until the call returns.
    // The lengths count for binary parameters only, and the closing 0 asks for the results as
    // text.
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    for (const QByteArray& value : values) {
        pointers.push_back(value.isNull() ? nullptr : value.constData());
        lengths.push_back(int(value.size()));
    }
    return Result(PQexecPrepared(
        connection, name.constData(), int(values.size()), pointers.data(), lengths.data(), formats.data(), 0));
}

bool failed(const PGresult* result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK;
}

} // namespace

ServerStatements::Log::Log(std::function<void(Logged)> take)
{
    const QMutexLocker locker(&g_logMutex);
    g_log = new std::function<void(Logged)>(std::move(take));
}

ServerStatements::Log::~Log()
{
    // Taking the mutex waits for a listener still at work, so once this returns it is not called
    // again and what it refers to may go.
    const QMutexLocker locker(&g_logMutex);
    delete g_log;
    g_log = nullptr;
}

bool ServerStatements::keepable(const QString& text, const QVariantList& binds)
{
    // Values to bind need a prepared statement, whatever the first word is.
    if (!binds.isEmpty())
        return true;
    // Read by hand: asked before every statement, a regular expression cost more than some
    // statements' own reading. A transaction's statements are prepared as any other; a
    // cursor's name differs each time, and the schema's statements run once.
    static constexpr QLatin1StringView kept[] = {QLatin1StringView("SELECT"), QLatin1StringView("WITH"),
        QLatin1StringView("INSERT"), QLatin1StringView("UPDATE"), QLatin1StringView("DELETE"),
        QLatin1StringView("VALUES"), QLatin1StringView("BEGIN"), QLatin1StringView("COMMIT"),
        QLatin1StringView("ROLLBACK"), QLatin1StringView("LOCK"), QLatin1StringView("SET")};
    auto isSpace = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    auto isWord = [](QChar c) { return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == u'_'; };
    qsizetype start = 0;
    while (start < text.size() && isSpace(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && isWord(text[end]))
        ++end;
    // The word ends at the first character that is no ASCII letter, digit or underscore: SELECT*
    // is kept, SELECTED is not. A text that begins with a bracket or a comment gives an empty
    // word, which matches none.
    const QStringView word = QStringView(text).sliced(start, end - start);
    return std::any_of(std::begin(kept), std::end(kept),
        [word](QLatin1StringView first) { return word.compare(first, Qt::CaseInsensitive) == 0; });
}

// Turns each ? outside quotes into $1, $2 and so on, as libpq wants them: a = ? AND b = '?' AND c
// = ? becomes a = $1 AND b = '?' AND c = $2. A doubled quote inside a literal closes it and opens
// it again at once, so the literal's end is still found.
QString ServerStatements::numbered(const QString& text)
{
    QString result;
    result.reserve(text.size() + 16);
    QChar quote;
    int count = 0;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            result += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            result += c;
        } else if (c == u'?') {
            result += u'$' + QString::number(++count);
        } else {
            result += c;
        }
    }
    return result;
}

// The map must belong to this connection alone, for a prepared statement exists only in the
// session that made it. Its key is the text as the caller wrote it, with the question marks.
QSqlQuery ServerStatements::run(
    PGconn* connection, const QSqlDriver* driver, Kept& kept, const QString& text, const QVariantList& binds)
{
    std::vector<QByteArray> values;
    std::vector<int> formats;
    for (const QVariant& value : binds)
        addParameter(value, values, formats);

    auto prepare = [&]() -> std::optional<QSqlError> {
        // Numbered for the whole process, so that a name given again after a stale one is new.
        static std::atomic<qulonglong> statements{0};
        Prepared prepared{"kalvora_" + QByteArray::number(++statements), numbered(text).toUtf8()};
        // No parameter types are given, so the server infers each from its place in the statement.
        const Result done(PQprepare(connection, prepared.name.constData(), prepared.text.constData(), 0, nullptr));
        if (failed(done.get()))
            return errorOf(connection, done.get(), QStringLiteral("Unable to prepare statement"));
        // Entered only once the server has accepted it, so a statement that failed to prepare is
        // tried afresh next time.
        kept.emplace(text, std::move(prepared));
        return std::nullopt;
    };
    auto it = kept.find(text);
    if (it == kept.end()) {
        if (const std::optional<QSqlError> error = prepare())
            return QSqlQuery(new KeptResult(driver, nullptr, *error));
        it = kept.find(text);
    }
    Result result = execute(connection, it->second.name, values, formats);
    // A table changed by another desk since the statement was prepared: the statement is
    // prepared again, and run again unless the failure ended a transaction, whose owner rolls it
    // back; the next run then prepares it anew.
    const QByteArray serverText = it->second.text;
    // 0A000 is how the server reports that a kept plan's result columns have changed. Left in the
    // map, the statement would fail in the same way at every run.
    if (failed(result.get()) && result && qstrcmp(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE), "0A000") == 0) {
        const QByteArray stale = it->second.name;
        kept.erase(it);
        // Inside a failed transaction the server refuses everything until the rollback, so neither
        // DEALLOCATE nor a new prepare could work. The stale name then stays in the session, which
        // does no harm as names are not reused.
        if (PQtransactionStatus(connection) == PQTRANS_IDLE) {
            PQclear(PQexec(connection, ("DEALLOCATE " + stale).constData()));
            if (const std::optional<QSqlError> error = prepare())
                return QSqlQuery(new KeptResult(driver, nullptr, *error));
            // Run again once only; a second failure goes back to the caller as any other.
            result = execute(connection, kept.at(text).name, values, formats);
        }
    }
    // Logged, and the error read, before the result moves into the KeptResult. After a second run
    // the log sees that one's outcome alone.
    if (logging())
        logRun(serverText, values, formats, result.get());
    const QSqlError error = failed(result.get())
        ? errorOf(connection, result.get(), QStringLiteral("Unable to create query"))
        : QSqlError();
    return QSqlQuery(new KeptResult(driver, std::move(result), error));
}

const PGresult* ServerStatements::resultOf(const QSqlQuery& query)
{
    // A query made by another driver has a different result class and gives null. The pointer is
    // borrowed and holds only while the query's result lives.
    const auto* kept = dynamic_cast<const KeptResult*>(query.result());
    return kept ? kept->rows() : nullptr;
}

ServerStatements::Column ServerStatements::columnOf(const PGresult* result, int column)
{
    // NUMERIC counts as Real, while booleans, dates and times are Other.
    switch (typeOf(PQftype(result, column)).id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Column::Integer;
    case QMetaType::Double:
        return Column::Real;
    case QMetaType::QString:
        return Column::Text;
    case QMetaType::QByteArray:
        return Column::Bytes;
    default:
        return Column::Other;
    }
}

void ServerStatements::logUnkept(const QString& text)
{
    if (logging())
        logRun(text.toUtf8(), {}, {}, nullptr);
}
