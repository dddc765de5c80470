#pragma once

class QPrinter;

namespace ui {

// Where the print dialog goes: Qt's modal QPrintDialog, or a test's script, so that no test
// reaches a printer.
class PrintDialogBackend {
public:
    virtual ~PrintDialogBackend() = default;
    // Lets the operator choose the printer and its settings; false when they cancel.
    virtual bool choosePrinter(QPrinter& printer) = 0;
};

bool choosePrinter(QPrinter& printer);

// Installs a backend (not owned); nullptr restores Qt's.
void setPrintDialogBackend(PrintDialogBackend* backend);

} // namespace ui
