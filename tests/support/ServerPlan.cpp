#include "support/ServerPlan.h"

#include "data/Connection.h"
#include "data/Query.h"
#include "data/Recordset.h"

#include <QStringList>

namespace {

// A test's own value as a literal: EXPLAIN takes no bound values.
QString literal(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    return value.toString();
}

} // namespace

QString serverPlan(Connection& connection, const Query& query)
{
    QString text = query.textOn(true);
    QStringList values;
    for (const QVariant& value : query.bindsOn(true))
        values.append(literal(value));
    for (qsizetype i = 0, n = 1; (i = text.indexOf(u'?', i)) >= 0; ++n)
        text.replace(i, 1, QStringLiteral("$%1").arg(n));
    connection.run(QStringLiteral("SET enable_seqscan = off"));
    connection.run(QStringLiteral("PREPARE planned AS ") + text);
    QStringList steps;
    const QString execute
        = values.isEmpty() ? QStringLiteral("planned") : QStringLiteral("planned(%1)").arg(values.join(u','));
    for (Recordset rows = connection.execute(Query::select(QStringLiteral("EXPLAIN EXECUTE ") + execute)); !rows.eof();
         rows.moveNext())
        steps.append(rows.value(0).toString());
    connection.run(QStringLiteral("DEALLOCATE planned"));
    connection.run(QStringLiteral("RESET enable_seqscan"));
    return steps.join(u'\n');
}
