#include "ui/FileDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace ui {

namespace {

class QtFileDialogs final : public FileDialogBackend {
public:
    QString openFileName(const QString& filter) override
    {
        // The filter's label is shown without its patterns.
        return QFileDialog::getOpenFileName(
            QApplication::activeWindow(), QString(), QString(), filter, nullptr, QFileDialog::HideNameFilterDetails);
    }
    QString saveFileName(const QString& filter, const QString& suggested) override
    {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), suggested, filter);
    }
    void showFolder(const QString& path) override { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

FileDialogBackend& qtDialogs()
{
    static QtFileDialogs qt;
    return qt;
}

FileDialogBackend*& installedFileDialog()
{
    static FileDialogBackend* backend = nullptr;
    return backend;
}

} // namespace

void setFileDialogBackend(FileDialogBackend* backend)
{
    installedFileDialog() = backend;
}

FileDialogBackend& backend()
{
    FileDialogBackend* chosen = installedFileDialog();
    return chosen ? *chosen : qtDialogs();
}

QString openFileName(const QString& filter)
{
    return backend().openFileName(filter);
}

QString saveFileName(const QString& filter, const QString& suggested)
{
    return backend().saveFileName(filter, suggested);
}

void showFolder(const QString& path)
{
    backend().showFolder(path);
}

} // namespace ui
