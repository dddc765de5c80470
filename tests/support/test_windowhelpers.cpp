#include "support/EntryWindow.h"
#include "support/SearchWindow.h"

#include <QPushButton>
#include <QTest>

namespace {

enum class Press { DisabledUpdate, HiddenFind, DisabledSave };

} // namespace

// The helpers press only what an operator could press.
class TestWindowHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refuseAButtonTheOperatorCannotPress_data();
    void refuseAButtonTheOperatorCannotPress();
};

void TestWindowHelpers::refuseAButtonTheOperatorCannotPress_data()
{
    QTest::addColumn<Press>("press");
    QTest::newRow("Update of a window showing no record") << Press::DisabledUpdate;
    QTest::newRow("hidden Find") << Press::HiddenFind;
    QTest::newRow("disabled Save") << Press::DisabledSave;
}

// A click that the operator could not make must fail the test that makes it. Here that failure is
// expected: a helper that clicks without checking leaves it unmet, or passes a check it should
// fail, and either fails the run.
void TestWindowHelpers::refuseAButtonTheOperatorCannotPress()
{
    QFETCH(Press, press);
    switch (press) {
    case Press::DisabledUpdate: {
        SearchWindow w(fillDirectory);
        QVERIFY(!w.control<QPushButton>("CmdUpdate")->isEnabled());
        QEXPECT_FAIL("", "Update is offered only for a record found", Abort);
        w.click("CmdUpdate");
        break;
    }
    case Press::HiddenFind: {
        SearchWindow w(fillDirectory);
        w.control<QPushButton>("CmdFind")->hide();
        QEXPECT_FAIL("", "a hidden button cannot be clicked", Abort);
        w.lookUp(QStringLiteral("1"));
        break;
    }
    case Press::DisabledSave: {
        EntryWindow w;
        w.control<QPushButton>("CmdSave")->setEnabled(false);
        QEXPECT_FAIL("", "a disabled button cannot be clicked", Abort);
        w.save();
        break;
    }
    }
}

QTEST_MAIN(TestWindowHelpers)
#include "test_windowhelpers.moc"
