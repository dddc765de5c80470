#pragma once

#include "support/OpenWindow.h"
#include "windows/FrmSearchUpdate.h"

// The Search and Update window, as an operator works it.
struct SearchWindow : OpenWindow<FrmSearchUpdate> {
    using OpenWindow::OpenWindow;

    // Chooses item index of a drop-down list with the keyboard, as an operator does.
    void choose(const char* list, int index) const;
    // Types a serial number into the serial-number box and presses the button.
    void lookUp(const QString& serialNumber, const char* button = "CmdFind") const;
    QStringList items(const char* list) const;
    QStringList lines() const;
    // Saves the least a record needs: a salutation, the name, an address and a city.
    void saveLeastRecord(const QString& name = QStringLiteral("jke")) const;
};

// Latin and Kruti Dev 010 records, salutations, categories and sub-categories:
// records 1, 2, 3, 5 and 40000; record 5 has no state and no district.
void fillDirectory(TestDatabase& db);
