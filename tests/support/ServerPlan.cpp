#include "support/ServerPlan.h"

#include "data/Connection.h"
#include "data/Query.h"
#include "data/Recordset.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A test's own value as a literal: EXPLAIN takes no bound values.
QString literal(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    return value.toString();
}

// EXPLAIN with options of a query prepared as a kept statement is.
QString explained(Connection& connection, const Query& query, PlanFor values, const QString& options)
{
    QString text = query.textOn(true);
    QStringList literals;
    for (const QVariant& value : query.bindsOn(true))
        literals.append(literal(value));
    for (qsizetype i = 0, n = 1; (i = text.indexOf(u'?', i)) >= 0; ++n)
        text.replace(i, 1, QStringLiteral("$%1").arg(n));
    connection.run(QStringLiteral("SET enable_seqscan = off"));
    // As a statement kept prepared comes to be planned once for any values.
    connection.run(values == PlanFor::AnyValues ? QStringLiteral("SET plan_cache_mode = force_generic_plan")
                                                : QStringLiteral("SET plan_cache_mode = force_custom_plan"));
    connection.run(QStringLiteral("PREPARE planned AS ") + text);
    QStringList steps;
    const QString execute
        = literals.isEmpty() ? QStringLiteral("planned") : QStringLiteral("planned(%1)").arg(literals.join(u','));
    for (Recordset rows
         = connection.execute(Query::select(QStringLiteral("EXPLAIN %1EXECUTE %2").arg(options, execute)));
         !rows.eof(); rows.moveNext())
        steps.append(rows.value(0).toString());
    connection.run(QStringLiteral("DEALLOCATE planned"));
    connection.run(QStringLiteral("RESET plan_cache_mode"));
    connection.run(QStringLiteral("RESET enable_seqscan"));
    return steps.join(u'\n');
}

} // namespace

QString serverPlan(Connection& connection, const Query& query, PlanFor values)
{
    return explained(connection, query, values, QString());
}

qint64 recordIndexEntriesRead(Connection& connection, const Query& query)
{
    const QString plan = explained(
        connection, query, PlanFor::AnyValues, QStringLiteral("(ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) "));
    static const QRegularExpression scan(
        QStringLiteral("Index (?:Only )?Scan .*on mstreco(?:_\\w+)?\\b.*actual rows=(\\d+) loops=(\\d+)"));
    qint64 read = 0;
    for (auto match = scan.globalMatch(plan); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        read += found.captured(1).toLongLong() * found.captured(2).toLongLong();
    }
    return read;
}

bool searchesRecords(const QString& plan)
{
    static const QRegularExpression wholeTable(QStringLiteral("Seq Scan on mstreco\\b"));
    static const QRegularExpression index(QStringLiteral("Index (Only )?Scan .*on mstreco\\b"));
    if (plan.contains(wholeTable))
        return false;
    // Each index scan of the records is followed by its bounds.
    const QStringList lines = plan.split(u'\n');
    bool found = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(index))
            continue;
        found = true;
        if (i + 1 >= lines.size() || !lines[i + 1].contains(QStringLiteral("Index Cond:")))
            return false;
    }
    return found;
}
