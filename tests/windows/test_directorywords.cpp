// What the windows say of the directory, where it differs between a file and a server: each run
// says what is true of its own directory.
#include "support/CancelProgress.h"
#include "support/PostgresServer.h"
#include "support/SearchWindow.h"

#include "data/Backup.h"
#include "windows/FrmImport.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

namespace {

FrmImport* shownImportWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<FrmImport*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Three records, in SQL that both engines read alike.
void fillThree(TestDatabase& db)
{
    for (int id = 1; id <= 3; ++id)
        db.exec(
            QStringLiteral("INSERT INTO MstReco (Id, Init, InitId, Nm, Addres, City) VALUES (?, 'MR.', 1, ?, 'A ', ?)"),
            {id, QStringLiteral("NAME %1").arg(id), id == 3 ? QStringLiteral("AJMER") : QStringLiteral("YELLAPUR")});
}

} // namespace

class TestDirectoryWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restoreQuestionNamesWhatIsKept();
    void unreadSuggestionsNameTheDirectory();
    void serverBackupToldInRows();
};

// Restore's question names the file the present records are kept in: beside the directory file,
// or on a server the file written on this computer. Answered No, nothing changes.
void TestDirectoryWords::restoreQuestionNamesWhatIsKept()
{
    SearchWindow w(fillThree);
    const QString backup = w.db.folder() + QStringLiteral("/backup.db");
    Backup::copy(w.db.path(), backup);
    w.db.exec(QStringLiteral("DELETE FROM MstReco WHERE Id = 3"));
    QTest::keyClick(w.control("TxtName"), Qt::Key_I, Qt::ControlModifier);
    FrmImport* import = shownImportWindow();
    QVERIFY(import);
    w.dialogs.chooseNextFile(backup);
    QTest::mouseClick(controlIn<QPushButton>(*import, "CmdRestore"), Qt::LeftButton);

    QCOMPARE(w.dialogs.shown().size(), 1);
    const ui::Message& question = w.dialogs.last();
    QCOMPARE(question.icon, ui::Icon::Question);
    const QString kept = TestDatabase::onServer()
        ? QStringLiteral("the file %1/kalvora/%2.before-restore-<date-time>.db on this computer")
              .arg(w.db.folder(), QUrl(w.db.path()).path().mid(1))
        : QStringLiteral("the file Kalvora.db.before-restore-<date-time> beside it");
    QCOMPARE(question.text,
        QStringLiteral("Put %1 in place of the directory? The records there now are kept in %2.").arg(backup, kept));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 2);
}

// The City list that cannot be read says where it was to come from; the file's words stay.
void TestDirectoryWords::unreadSuggestionsNameTheDirectory()
{
    SearchWindow w(fillThree);
    // A statement the server takes only unprepared, as an administrator types it.
    const QString rename = QStringLiteral("ALTER TABLE MstReco RENAME COLUMN City TO Place");
    if (TestDatabase::onServer())
        PostgresServer::run(w.db.path(), {rename});
    else
        w.db.exec(rename);
    w.type("TxtCity", QStringLiteral("y"));
    QVERIFY(!w.dialogs.shown().isEmpty());
    const QString text = w.dialogs.last().text;
    const QString expected = TestDatabase::onServer()
        ? QStringLiteral("The suggestions could not be read from the directory on the server. (")
        : QStringLiteral("The suggestions could not be read from the directory file. (");
    QVERIFY2(text.startsWith(expected), qPrintable(text));
}

// Ctrl+B's progress on a server counts the rows copied: a server has no pages of a file.
void TestDirectoryWords::serverBackupToldInRows()
{
    if (!TestDatabase::onServer())
        QSKIP("a file's backup is told in its pages");
    SearchWindow w(fillThree);
    PostgresServer::run(w.db.path(),
        {QStringLiteral("INSERT INTO MstReco (Id, Init, InitId, Nm, Addres, City) "
                        "SELECT i, 'MR.', 1, 'MANY ' || i, 'A ', 'KOTA ' FROM generate_series(10, 40000) i")});
    const QString copy = w.db.folder() + QStringLiteral("/copy.db");
    w.dialogs.chooseNextFile(copy);
    QString told;
    // The first count comes once the copy has begun: waited for, up to 5 s.
    const CancelProgress cancel([&told](QProgressDialog& dialog) {
        for (int waited = 0; waited < 500 && dialog.labelText().isEmpty(); ++waited)
            QTest::qWait(10);
        told = dialog.labelText();
    });
    QTest::keyClick(w.control("TxtName"), Qt::Key_B, Qt::ControlModifier);
    QVERIFY(cancel.pressed());
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Copying the directory: row [0-9,]+ of [0-9,]+$")).match(told).hasMatch(),
        qPrintable(told));
    QVERIFY(!QFileInfo::exists(copy));
}

QTEST_MAIN(TestDirectoryWords)
#include "test_directorywords.moc"
