#include "ui/PrintDialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace ui {

namespace {

PrintDialogBackend*& installedPrintDialog()
{
    static PrintDialogBackend* backend = nullptr;
    return backend;
}

} // namespace

void setPrintDialogBackend(PrintDialogBackend* backend)
{
    installedPrintDialog() = backend;
}

bool choosePrinter(QPrinter& printer)
{
    if (PrintDialogBackend* backend = installedPrintDialog())
        return backend->choosePrinter(printer);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui
