#include "ui/HindiFont.h"

#include "ui/DataFiles.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace ui {

bool registerHindiFont()
{
    static const bool registered = [] {
        const QString data = dataDirectory();
        if (data.isEmpty())
            return false;
        const QDir fonts(data + QStringLiteral("/fonts"));
        bool loaded = true;
        for (const char* name : {"KalvoraDeva-Regular.ttf", "KalvoraDeva-Bold.ttf"}) {
            const QString file = fonts.filePath(QString::fromLatin1(name));
            const int id = QFontDatabase::addApplicationFont(file);
            if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(HindiFontFamily)) {
                qCWarning(lcFiles, "cannot load the Hindi font %s", qPrintable(file));
                loaded = false;
            } else {
                qCDebug(lcFiles, "loaded the Hindi font %s", qPrintable(file));
            }
        }
        if (loaded)
            QFont::insertSubstitution(KrutiDevFamily, HindiFontFamily);
        return loaded;
    }();
    return registered;
}

} // namespace ui
