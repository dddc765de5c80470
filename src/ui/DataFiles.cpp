#include "ui/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ui {

Q_LOGGING_CATEGORY(lcFiles, "kalvora.files", QtInfoMsg)

QString dataDirectory()
{
    const QDir program(QCoreApplication::applicationDirPath());
    // Installed: <prefix>/bin/kalvora reads <prefix>/share/kalvora. In the build folder the program
    // has share/kalvora beside it, and the tests and the benchmark have it one folder up.
    for (const char* relative : {KALVORA_DATA_FROM_BINDIR, "share/kalvora", "../share/kalvora"}) {
        const QString path = QDir::cleanPath(program.filePath(QString::fromUtf8(relative)));
        if (QFileInfo(path).isDir())
            return path;
    }
    qCWarning(lcFiles, "no folder of the program's own files was found from %s", qPrintable(program.path()));
    return {};
}

} // namespace ui
