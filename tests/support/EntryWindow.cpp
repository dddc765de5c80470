#include "support/EntryWindow.h"

#include "ui/ComboBox.h"

void EntryWindow::chooseSalutation(int steps) const
{
    auto* list = control<ui::ComboBox>("CmbInit");
    list->setFocus();
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(list, Qt::Key_Down);
}

void EntryWindow::save() const
{
    click("CmdSave");
}
