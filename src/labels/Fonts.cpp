/*
 * Registers the fonts with Qt from fixed paths and builds the QFont values that name them by
 * family. loadFonts comes before printFont is used, because a QFont only names its families and Qt
 * substitutes another font for one it does not find.
 */
#include "labels/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#include <mutex>
#include <stdexcept>

namespace Labels {

namespace {

const QString LatinFamily = QStringLiteral("Liberation Sans");
const QString HindiFamily = QStringLiteral("Noto Sans Devanagari");

struct FontFile {
    const char* path;
    const char* package;
};

constexpr FontFile Files[] = {
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", "fonts-noto-core"},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf", "fonts-noto-core"},
};

} // namespace

void loadFonts()
{
    static std::once_flag once;
    static QString missing;
    // The files are tried once in the process. The first failure is kept in missing rather than
    // thrown here, since an exception would leave the flag unset; so every later call throws the
    // same message.
    std::call_once(once, [] {
        for (const FontFile& file : Files) {
            const QString path = QString::fromLatin1(file.path);
            if (!QFile::exists(path) || QFontDatabase::addApplicationFont(path) < 0) {
                missing = QStringLiteral("the font %1 cannot be read: install the Debian package %2")
                              .arg(path, QLatin1String(file.package));
                return;
            }
        }
    });
    if (!missing.isEmpty())
        throw std::runtime_error(missing.toStdString());
}

QFont printFont(bool devanagari, double pointSize, bool bold)
{
    QFont font;
    // The order matters: Qt goes to the second family for characters the first lacks.
    font.setFamilies(devanagari ? QStringList{HindiFamily, LatinFamily} : QStringList{LatinFamily});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace Labels
