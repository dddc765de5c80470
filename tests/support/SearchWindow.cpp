#include "support/SearchWindow.h"

#include "readers/ShownLists.h"
#include "ui/ComboBox.h"
#include "ui/ListBox.h"

void SearchWindow::choose(const char* list, int index) const
{
    auto* combo = control<ui::ComboBox>(list);
    combo->setFocus();
    if (combo->listIndex() > index || combo->listIndex() < 0) {
        QTest::keyClick(combo, Qt::Key_Home);
    }
    while (combo->listIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
}

void SearchWindow::lookUp(const QString& serialNumber, const char* button) const
{
    retype("TxtGoTo", serialNumber);
    click(button);
}

QStringList SearchWindow::items(const char* list) const
{
    return shown::items(*control<ui::ComboBox>(list));
}

QStringList SearchWindow::lines() const
{
    return shown::lines(*control<ui::ListBox>("List_month"));
}

void SearchWindow::saveLeastRecord(const QString& name) const
{
    choose("CmbInit", 1);
    type("TxtName", name);
    type("TxtAdd", QStringLiteral("ekxZ"));
    type("TxtCity", QStringLiteral("vkxjk"));
    click("Comm_Save");
}

void fillDirectory(TestDatabase& db)
{
    db.exec(QStringLiteral("INSERT INTO MstInit VALUES (6, 'MX.', '  ')"));
    db.exec(QStringLiteral("INSERT INTO CateDonetion VALUES (1, 'lnL;', 11, 'vkthou'), (1, 'lnL;', 12, 'okf\"kZd'),"
                           " (2, 'nku''krk ', 21, 'lkekU;')"));
    db.addRecord({{"Id", 1}, {"Init", "Jh"}, {"InitId", 1}, {"Nm", "jke yky "},
        {"Addres", "12 xkWa/kh ekxZ\nfudV eafnj "}, {"City", "y[kuÅ "}, {"State", "mRrj izns'k "}, {"Dist", "y[kuÅ "},
        {"Pin", 226001.0}, {"Std", 522.0}, {"Phone", 2345678.0}, {"Mob", 9876543210.0}, {"CategoryId1", 1},
        {"CategoryId2", 12}, {"email", "ram@example.org "}, {"webside", "example.org "}});
    db.addRecord({{"Id", 2}, {"Init", "MR."}, {"InitId", 2}, {"Nm", "RAM LAL "}, {"Addres", "MAIN ROAD "},
        {"City", "NEW DELHI "}, {"State", "DELHI "}, {"Dist", "DELHI "}, {"Pin", 110001.0}, {"Std", 11.0},
        {"Phone", 0.0}, {"Mob", 0.0}});
    db.addRecord({{"Id", 3}, {"Init", "?"}, {"InitId", 9}, {"Nm", "lhrk "}, {"Addres", "ch&4 "}, {"City", "vkxjk "},
        {"State", "mRrj izns'k "}, {"Dist", "vkxjk "}, {"Pin", 282001.0}, {"Std", 562.0}, {"Phone", 0.0}, {"Mob", 0.0},
        {"CategoryId1", 2}, {"CategoryId2", 21}, {"email", " "}, {"webside", " "}});
    db.addRecord({{"Id", 5}, {"Init", "Jh"}, {"InitId", 1}, {"Nm", "x.ks'k "}, {"Addres", "- "}, {"City", "- "},
        {"Pin", 0.0}, {"Std", 0.0}, {"Phone", 0.0}, {"Mob", 0.0}});
    db.addRecord(
        {{"Id", 40000}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "BIG "}, {"Addres", "X "}, {"City", "NEW DELHI "},
            {"State", "DELHI "}, {"Dist", "DELHI "}, {"Pin", 0.0}, {"Std", 0.0}, {"Phone", 0.0}, {"Mob", 0.0}});
}
