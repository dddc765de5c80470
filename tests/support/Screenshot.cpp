#include "support/Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

bool saveScreenshot(const QImage& picture, const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    return !picture.isNull() && picture.save(QDir(folder).filePath(name));
}

bool saveScreenshot(QWidget& window, const QString& folder, const QString& name)
{
    return saveScreenshot(window.grab().toImage(), folder, name);
}
