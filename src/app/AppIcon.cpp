#include "app/AppIcon.h"

#include <QDirIterator>

QIcon appIcon()
{
    // The PNGs made from dist/kalvora.svg at build time, one for each size of the icon theme.
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (sizes.hasNext())
        icon.addFile(sizes.next() + QStringLiteral("/apps/kalvora.png"));
    return icon;
}
