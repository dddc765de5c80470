#pragma once

#include <QLoggingCategory>
#include <QString>

namespace ui {

// Where the program found its own files and what it loaded from them; off unless asked for
// (QT_LOGGING_RULES="kalvora.files.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcFiles)

// The folder of the program's own files (the Hindi fonts and their licence), found from the
// folder of the running program: share/kalvora of the tree it is installed in, or the same
// folder that the build lays out beside it. Empty when there is none.
QString dataDirectory();

} // namespace ui
