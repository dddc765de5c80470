#include "support/FindWindow.h"

#include "windows/FrmFind.h"

#include <QApplication>
#include <QTest>

FrmFind* findWindow()
{
    QList<FrmFind*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<FrmFind*>(widget); window && window->isVisible())
            open.append(window);
    }
    if (open.size() != 1) {
        QTest::qFail(qPrintable(QStringLiteral("%1 Find windows are open").arg(open.size())), __FILE__, __LINE__);
        return nullptr;
    }
    if (!QTest::qWaitForWindowActive(open.front()))
        qWarning("the Find window did not become active");
    return open.front();
}
