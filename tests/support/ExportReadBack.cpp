#include "support/ExportReadBack.h"

#include <QJsonDocument>
#include <QProcess>

QJsonObject readExportBack(const QString& kind, const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KALVORA_READ_EXPORT), kind, path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        qFatal("reading %s back failed: %s", qPrintable(path), python.readAllStandardError().constData());
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
