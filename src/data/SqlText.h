#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Sql {

// A table or column name as SQL text: in double quotes, an embedded double quote doubled, so
// that no name can end the identifier or be read as a keyword. Values never go this way: they
// are bound.
inline QString identifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Whether a value is bound as NULL, as Qt's drivers bind it: a null variant, or a null QString or
// QByteArray inside one.
inline bool isNullValue(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    default:
        return false;
    }
}

} // namespace Sql
