#include "support/EntryWindow.h"
#include "support/Screenshot.h"
#include "support/SearchWindow.h"

#include "readers/ShownLists.h"
#include "ui/ComboBox.h"
#include "ui/HindiFont.h"
#include "ui/ListBox.h"
#include "ui/TextBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QRawFont>
#include <QTest>

namespace {

// Every text a control shows: its caption or contents, and the items of its list.
QStringList shownTexts(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return {label->text()};
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return {button->text()};
    if (const auto* box = qobject_cast<const ui::TextBox*>(control))
        return {box->text()};
    if (const auto* box = qobject_cast<const ui::MultiLineTextBox*>(control))
        return box->text().split(u'\n');
    if (const auto* list = qobject_cast<const ui::ComboBox*>(control))
        return shown::items(*list);
    if (const auto* list = qobject_cast<const ui::ListBox*>(control))
        return shown::lines(*list);
    return {};
}

// The names of the controls that ask for Kruti Dev 010, each checked to get our font, bold
// where asked, and to find every character it shows in it: nothing falls back to a Latin face.
QStringList checkHindiControls(const QWidget& window)
{
    QStringList names;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (control->font().family() != ui::KrutiDevFamily || control->objectName().isEmpty())
            continue;
        names.append(control->objectName());
        const QRawFont drawn = QRawFont::fromFont(control->font());
        if (drawn.familyName().compare(ui::HindiFontFamily, Qt::CaseInsensitive) != 0) {
            QTest::qFail(qPrintable(control->objectName() + QStringLiteral(" is drawn in ") + drawn.familyName()),
                __FILE__, __LINE__);
            return {};
        }
        if (control->font().bold() != (drawn.styleName() == QStringLiteral("Bold"))) {
            QTest::qFail(
                qPrintable(control->objectName() + QStringLiteral(" has the wrong weight")), __FILE__, __LINE__);
            return {};
        }
        for (const QString& text : shownTexts(control)) {
            for (QChar c : text) {
                if (!drawn.supportsCharacter(c)) {
                    QTest::qFail(qPrintable(QStringLiteral("%1 shows '%2' (U+%3), which the Hindi font lacks")
                                                .arg(control->objectName(), c)
                                                .arg(c.unicode(), 4, 16, QLatin1Char('0'))),
                        __FILE__, __LINE__);
                    return {};
                }
            }
        }
    }
    return names;
}

// A picture of the window as it is on screen, for the README.

} // namespace

class TestHindiWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void entryWindowShowsItsHindiCaptionsInOurFont();
    void searchWindowShowsARecordInOurFont();
    void findWindowListsKrutiDevRecordsInOurFont();
};

void TestHindiWindows::initTestCase()
{
    if (QFontDatabase::families().contains(ui::KrutiDevFamily))
        QSKIP("Kruti Dev 010 is installed here; these tests are for a machine with only free fonts");
}

void TestHindiWindows::entryWindowShowsItsHindiCaptionsInOurFont()
{
    EntryWindow w(fillDirectory);
    QVERIFY(w.loaded);
    const QStringList hindi = checkHindiControls(*w.window);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(hindi.contains(QStringLiteral("Label12")));
    QVERIFY(hindi.contains(QStringLiteral("Label15")));
    QVERIFY(saveScreenshot(*w.window, QStringLiteral(KALVORA_SCREENSHOT_DIR), QStringLiteral("entry-window.png")));
}

void TestHindiWindows::searchWindowShowsARecordInOurFont()
{
    SearchWindow w(fillDirectory);
    QVERIFY(w.loaded);
    w.lookUp(QStringLiteral("1"));
    QCOMPARE(w.box("TxtName")->text().trimmed(), QStringLiteral("jke yky"));
    const int state = w.items("cmbState").indexOf(QStringLiteral("mRrj izns'k "));
    QVERIFY(state > 0);
    w.choose("cmbState", state);
    QVERIFY(!w.lines().isEmpty());
    const QStringList hindi = checkHindiControls(*w.window);
    QVERIFY(!QTest::currentTestFailed());
    for (const char* name : {"Label12", "Label15", "Label8", "CmdFind", "CmdBack1", "TxtName", "TxtAdd", "TxtCity",
             "TxtState", "cmbState", "CmbInit", "List_month"})
        QVERIFY2(hindi.contains(QString::fromLatin1(name)), name);
    QVERIFY(saveScreenshot(*w.window, QStringLiteral(KALVORA_SCREENSHOT_DIR), QStringLiteral("search-window.png")));
}

void TestHindiWindows::findWindowListsKrutiDevRecordsInOurFont()
{
    EntryWindow w(fillDirectory);
    QVERIFY(w.loaded);
    QTest::keyClick(w.control("TxtName"), Qt::Key_F, Qt::ControlModifier);
    QWidget* find = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("FrmFind") && window->isVisible())
            find = window;
    }
    QVERIFY(find);
    QVERIFY(QTest::qWaitForWindowActive(find));
    QTest::keyClick(find, Qt::Key_H, Qt::AltModifier);
    QTRY_COMPARE(find->findChild<QWidget*>(QStringLiteral("TxtFind"))->font().family(), ui::KrutiDevFamily);
    QTest::keyClicks(find->findChild<QWidget*>(QStringLiteral("TxtFind")), QStringLiteral("mRrj"));
    QCOMPARE(find->findChild<QLabel*>(QStringLiteral("LabFound"))->text(), QStringLiteral("2 found"));
    const QStringList hindi = checkHindiControls(*find);
    QVERIFY(!QTest::currentTestFailed());
    for (const char* name : {"TxtFind", "LstFound"})
        QVERIFY2(hindi.contains(QString::fromLatin1(name)), name);
    QVERIFY(saveScreenshot(*find, QStringLiteral(KALVORA_SCREENSHOT_DIR), QStringLiteral("find-window.png")));
}

QTEST_MAIN(TestHindiWindows)
#include "test_hindiwindows.moc"
