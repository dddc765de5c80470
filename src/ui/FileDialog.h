#pragma once

#include <QString>

namespace ui {

// Where the Open and Save dialogs go: Qt's modal QFileDialog, or a test's script.
class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    // The chosen file's full path, or the empty text when the dialog was closed without one.
    virtual QString openFileName(const QString& filter) = 0;
    // The same for a file to write, suggested the name first; an existing file is confirmed there.
    virtual QString saveFileName(const QString& filter, const QString& suggested) = 0;
};

QString openFileName(const QString& filter);
QString saveFileName(const QString& filter, const QString& suggested);

// Installs a backend (not owned); nullptr restores Qt's.
void setFileDialogBackend(FileDialogBackend* backend);

} // namespace ui
