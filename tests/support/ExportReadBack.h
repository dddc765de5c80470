#pragma once

#include <QJsonObject>
#include <QString>

// An exported file read back by real parsers in Debian's Python (tests/exchange/read_export.py):
// the csv module for "csv", python3-vobject for "vcard"; what they found, as JSON.
QJsonObject readExportBack(const QString& kind, const QString& path);
