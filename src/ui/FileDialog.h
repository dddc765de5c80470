#pragma once

#include <QString>

namespace ui {

// Where the Open dialog goes: Qt's modal QFileDialog, or a test's script.
class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    // The chosen file's full path, or the empty text when the dialog was closed without one.
    virtual QString openFileName(const QString& filter) = 0;
    // The path to write to, suggested first, or the empty text; replacing a file is confirmed.
    virtual QString saveFileName(const QString& filter, const QString& suggested) = 0;
    // Shows the folder in the desktop's file manager.
    virtual void showFolder(const QString& path) = 0;
};

QString openFileName(const QString& filter);
QString saveFileName(const QString& filter, const QString& suggested);
void showFolder(const QString& path);

// Installs a backend (not owned); nullptr restores Qt's.
void setFileDialogBackend(FileDialogBackend* backend);

} // namespace ui
