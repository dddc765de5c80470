#include "data/DatabaseLocation.h"

#include "data/RecordError.h"
#include "data/SqlError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString& chosen()
{
    static QString database;
    return database;
}

QString folder()
{
    return dataHome() + QStringLiteral("/kalvora");
}

} // namespace

QString DatabaseLocation::databasePath()
{
    return folder() + QStringLiteral("/Kalvora.db");
}

QString DatabaseLocation::database()
{
    if (!chosen().isEmpty())
        return chosen();
    const QSettings settings(configHome() + QStringLiteral("/kalvora/kalvora.conf"), QSettings::IniFormat);
    const QString setting = settings.value(QStringLiteral("database")).toString().trimmed();
    return setting.isEmpty() ? databasePath() : setting;
}

void DatabaseLocation::chooseDatabase(const QString& database)
{
    chosen() = database;
}

bool DatabaseLocation::isServerAddress(const QString& database)
{
    return database.startsWith(QLatin1String("postgresql://")) || database.startsWith(QLatin1String("postgres://"));
}

bool DatabaseLocation::exists(const QString& database)
{
    return isServerAddress(database) || QFileInfo(database).isFile();
}

void DatabaseLocation::ensureFolder()
{
    const QString path = folder();
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw RecordError(SqlError::CantOpen, QStringLiteral("unable to create the folder %1").arg(path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
