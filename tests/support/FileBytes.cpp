#include "support/FileBytes.h"

#include <QCryptographicHash>
#include <QFile>

QString FileBytes::write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray FileBytes::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray FileBytes::hash(const QString& path)
{
    return QCryptographicHash::hash(read(path), QCryptographicHash::Sha256);
}
