#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Pictures the README shows, left in the build folder by the tests that make them.
bool saveScreenshot(const QImage& picture, const QString& folder, const QString& name);
// The window as it is on screen.
bool saveScreenshot(QWidget& window, const QString& folder, const QString& name);
