#include "ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>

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
};

FileDialogBackend*& installed()
{
    static FileDialogBackend* backend = nullptr;
    return backend;
}

} // namespace

void setFileDialogBackend(FileDialogBackend* backend)
{
    installed() = backend;
}

QString openFileName(const QString& filter)
{
    if (FileDialogBackend* backend = installed())
        return backend->openFileName(filter);
    static QtFileDialogs qt;
    return qt.openFileName(filter);
}

QString saveFileName(const QString& filter, const QString& suggested)
{
    if (FileDialogBackend* backend = installed())
        return backend->saveFileName(filter, suggested);
    static QtFileDialogs qt;
    return qt.saveFileName(filter, suggested);
}

} // namespace ui
