#pragma once

#include <QString>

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

} // namespace Sql
