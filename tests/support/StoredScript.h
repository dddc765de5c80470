#pragma once

#include "hindi/RecordScript.h"

#include <QVariantMap>

// The script of a record as the file holds it, read back by the test.
inline hindi::Script storedScript(const QVariantMap& row)
{
    auto text = [&row](const char* column) { return row.value(QLatin1String(column)).toString(); };
    return hindi::recordScript({text("Init"), text("Nm"), text("Addres"), text("City"), text("Dist"), text("State")});
}
