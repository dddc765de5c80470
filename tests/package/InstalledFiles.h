#pragma once

#include <QString>
#include <QStringList>

// Every file that an installation puts under its prefix, sorted: the program, its fonts and their
// licence, what the desktop reads, the man page and the package's documents.
inline QStringList installedFiles()
{
    QStringList files = {
        QStringLiteral("bin/kalvora"),
        QStringLiteral("share/applications/kalvora.desktop"),
        QStringLiteral("share/doc/kalvora/changelog.gz"),
        QStringLiteral("share/doc/kalvora/copyright"),
        QStringLiteral("share/icons/hicolor/scalable/apps/kalvora.svg"),
        QStringLiteral("share/kalvora/fonts/KalvoraDeva-Bold.ttf"),
        QStringLiteral("share/kalvora/fonts/KalvoraDeva-Regular.ttf"),
        QStringLiteral("share/kalvora/fonts/OFL.txt"),
        QStringLiteral("share/man/man1/kalvora.1.gz"),
        QStringLiteral("share/metainfo/kalvora.metainfo.xml"),
    };
    for (int size : {16, 32, 48, 64, 128, 256})
        files.append(QStringLiteral("share/icons/hicolor/%1x%1/apps/kalvora.png").arg(size));
    files.sort();
    return files;
}
