/*
 * Checks that one row in the table of field descriptions is enough for a column to be saved from a
 * control and shown in it again. The tests add a column Extra to the database and a matching row
 * to a copy of the standard table, then run writeFields and showFields through the save and show
 * helpers, which pass on whether ui::runEvent went through. The other tests cover a listed control
 * that is absent or of the wrong kind, numbers that are not finite, and a box replaced by another
 * of the same name.
 */
#include "data/Queries.h"
#include "module1/Module1.h"
#include "support/SearchWindow.h"
#include "ui/TextBox.h"
#include "windows/RecordFields.h"
#include "windows/RecordForm.h"

#include <QTest>

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

Q_DECLARE_METATYPE(RecordFields::Conversion)

namespace {

using RecordFields::Conversion;

// A column the program does not know yet; a server's holds the conversion's type of value.
std::function<void(TestDatabase&)> fillWithExtraColumn(Conversion conversion)
{
    // The conversion is captured by value because the returned function outlives this call.
    return [conversion](TestDatabase& db) {
        fillDirectory(db);
        // Without a server the column is added with no type at all. On a server Number gets DOUBLE
        // PRECISION and the other conversions get TEXT.
        const QString type = !TestDatabase::onServer() ? QString()
            : conversion == Conversion::Number         ? QStringLiteral(" DOUBLE PRECISION")
                                                       : QStringLiteral(" TEXT");
        // Has to follow fillDirectory, which provides the table. The records already there get a
        // null in Extra, which is why record 2 later shows an empty box.
        db.exec(QStringLiteral("ALTER TABLE MstReco ADD COLUMN Extra") + type);
    };
}

// The standard table and a row for the extra column, in the Search window.
std::vector<RecordFields::Field> withExtraRow(const char* control, Conversion conversion)
{
    const std::span<const RecordFields::Field> standard = RecordFields::standardFields();
    // Copied into a vector because the standard table is a read-only span and cannot take another
    // row.
    std::vector<RecordFields::Field> fields(standard.begin(), standard.end());
    fields.push_back({"Extra", control, conversion, RecordFields::Script::Latin, RecordFields::Search});
    return fields;
}

ui::TextBox* addExtraBox(FrmSearchUpdate& window)
{
    // The window is the box's parent and so owns it; the object name set next is what the table
    // row refers to.
    auto* box = new ui::TextBox(&window);
    box->setObjectName(QStringLiteral("TxtExtra"));
    box->setGeometry(10, 10, 200, 24);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    box->show();
    return box;
}

// Under the program's guard, as every handler runs.
bool save(const SearchWindow& w, std::span<const RecordFields::Field> fields)
{
    return ui::runEvent([&] {
        // AddRecord supplies the recordset and the callback fills it from the controls, with the
        // given table in place of the standard one.
        RecordForm::AddRecord(
            [&](Recordset& saveSet) { RecordFields::writeFields(*w.window, RecordFields::Search, saveSet, fields); });
    });
}

std::optional<Recordset> recordOf(qint32 serialNumber)
{
    // The query goes through the shared Module1::SqlText, so each call overwrites the statement
    // left there before.
    Module1::SqlText = Queries::recordBySerialNumber(serialNumber);
    return Module1::OpenRecordset(Module1::SqlText);
}

bool show(const SearchWindow& w, qint32 serialNumber, std::span<const RecordFields::Field> fields)
{
    return ui::runEvent([&] {
        const std::optional<Recordset> record = recordOf(serialNumber);
        // Stops here instead of reading an empty optional below.
        if (!record)
            throw std::runtime_error("no record");
        RecordFields::showFields(*w.window, RecordFields::Search, *record, fields);
    });
}

} // namespace

class TestRecordFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aRowIsAllANewFieldTakes_data();
    void aRowIsAllANewFieldTakes();
    void aListedControlIsNeverSkipped_data();
    void aListedControlIsNeverSkipped();
    void aNumberThatIsNotFiniteNeverFits_data();
    void aNumberThatIsNotFiniteNeverFits();
    void aBoxThatTakesAnothersNameIsRead_data();
    void aBoxThatTakesAnothersNameIsRead();
};

void TestRecordFields::aRowIsAllANewFieldTakes_data()
{
    QTest::addColumn<Conversion>("conversion");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    // Text loses the blanks at both ends, keeps those inside and is stored with one blank added at
    // the end, which the box then shows too.
    QTest::newRow("text") << Conversion::Text << "  a  note  " << QVariant(QStringLiteral("a  note "))
                          << QStringLiteral("a  note ");
    // Stored with the same added blank as Text, but shown without it.
    QTest::newRow("trimmed text") << Conversion::TrimmedText << " a@b.in" << QVariant(QStringLiteral("a@b.in "))
                                  << QStringLiteral("a@b.in");
    // The blank inside is skipped and reading stops at the first letter, so 12 34abc gives 1234.
    QTest::newRow("number") << Conversion::Number << "12 34abc" << QVariant(1234.0) << QStringLiteral("1234");
}

void TestRecordFields::aRowIsAllANewFieldTakes()
{
    QFETCH(Conversion, conversion);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    SearchWindow w(fillWithExtraColumn(conversion));
    ui::TextBox* extra = addExtraBox(*w.window);
    const std::vector<RecordFields::Field> fields = withExtraRow("TxtExtra", conversion);

    w.choose("CmbInit", 1);
    w.type("TxtName", QStringLiteral("jke"));
    w.type("TxtAdd", QStringLiteral("ekxZ"));
    w.type("TxtCity", QStringLiteral("vkxjk"));
    w.type("TxtExtra", typed);
    QVERIFY(save(w, fields));
    const QVariantMap saved = w.db.rows(QStringLiteral("SELECT Extra, Nm FROM MstReco WHERE Id = 40001")).value(0);
    QCOMPARE(saved.value("Extra"), stored);
    QCOMPARE(saved.value("Nm").toString(), QStringLiteral("jke "));

    // Clears the form between saving and showing, so that text left over from typing cannot pass
    // for text read back.
    Module1::ClearControls(*w.window);
    QVERIFY(show(w, 40001, fields));
    QCOMPARE(extra->text(), shown);
    QCOMPARE(w.box("TxtGoTo")->text(), QStringLiteral("40001"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("jke "));

    // An update writes it over a record that had none.
    QVERIFY(show(w, 2, fields));
    // The box still held the text of record 40001, so showing a record with no value must empty
    // it, not leave it alone.
    QCOMPARE(extra->text(), QString());
    w.retype("TxtExtra", typed);
    QVERIFY(ui::runEvent([&] {
        // Dereferenced below without a test: the show of record 2 just above has already proved
        // that it can be opened.
        std::optional<Recordset> record = recordOf(2);
        RecordFields::writeFields(*w.window, RecordFields::Search, *record, fields);
        // writeFields only fills the recordset; here the test sends it to the database itself, a
        // step that save leaves to AddRecord.
        record->update();
    }));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Extra FROM MstReco WHERE Id = 2")), stored);
    // The name was written back from the box along with the new column and must come through
    // unchanged, with a single blank at its end.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 2")).toString(), QStringLiteral("RAM LAL "));
    QVERIFY(w.dialogs.shown().isEmpty());
}

// No row here adds a TxtExtra box, so the first two name a control that does not exist; the other
// four name one whose kind does not suit the conversion.
void TestRecordFields::aListedControlIsNeverSkipped_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<Conversion>("conversion");
    QTest::addColumn<bool>("showing");
    QTest::newRow("saving, no such box") << QByteArray("TxtExtra") << Conversion::Text << false;
    QTest::newRow("showing, no such box") << QByteArray("TxtExtra") << Conversion::Number << true;
    QTest::newRow("saving, a list for a box") << QByteArray("CmbCity") << Conversion::Number << false;
    QTest::newRow("showing, a list for a box") << QByteArray("CmbCity") << Conversion::TrimmedText << true;
    QTest::newRow("saving, a box for a list") << QByteArray("TxtPin") << Conversion::ListText << false;
    QTest::newRow("showing, a box for a list") << QByteArray("TxtPin") << Conversion::ListItem << true;
}

void TestRecordFields::aListedControlIsNeverSkipped()
{
    QFETCH(QByteArray, control);
    QFETCH(Conversion, conversion);
    QFETCH(bool, showing);
    // The column does exist in the database, which leaves the control as the one thing wrong.
    SearchWindow w(fillWithExtraColumn(conversion));
    const std::vector<RecordFields::Field> fields = withExtraRow(control.constData(), conversion);

    w.choose("CmbInit", 1);
    w.type("TxtName", QStringLiteral("jke"));
    const bool wentOn = showing ? show(w, 1, fields) : save(w, fields);
    QVERIFY2(!wentOn, "the program went on without the control");
    // The failure must end the program with exit code 1 and a single message that names the
    // control, so that a mistake in the table cannot pass unnoticed.
    QVERIFY(w.dialogs.ended());
    QCOMPARE(w.dialogs.exitCode(), 1);
    QCOMPARE(w.dialogs.shown().size(), 1);
    QVERIFY2(w.dialogs.last().text.contains(QString::fromLatin1(control)), qPrintable(w.dialogs.last().text));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 5);
}

void TestRecordFields::aNumberThatIsNotFiniteNeverFits_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
}

// No text typed reads as one of these; its short text (INF) must not pass for a fitting number.
void TestRecordFields::aNumberThatIsNotFiniteNeverFits()
{
    QFETCH(double, value);
    const std::span<const RecordFields::Field> fields = RecordFields::standardFields();
    // The column is wrapped in a QByteArray so that == compares the characters and not two
    // pointers.
    const auto pin = std::find_if(fields.begin(), fields.end(),
        [](const RecordFields::Field& field) { return QByteArray(field.column) == "Pin"; });
    QVERIFY(pin != fields.end());
    // INF has 3 characters and would fit in 7 if length alone decided.
    const QString message = RecordFields::numberMisfit(*pin, value, 7);
    QVERIFY2(message.startsWith(QStringLiteral("The PinCode does not fit in its box: ")), qPrintable(message));
}

void TestRecordFields::aBoxThatTakesAnothersNameIsRead_data()
{
    QTest::addColumn<QString>("gone");
    QTest::newRow("the old box deleted") << "deleted";
    QTest::newRow("the old box renamed") << "renamed";
    QTest::newRow("the old box moved out of the window") << "moved";
}

// A save finds each field's box once and keeps it: a box that later takes the name of one that
// went is the one read.
void TestRecordFields::aBoxThatTakesAnothersNameIsRead()
{
    QFETCH(QString, gone);
    SearchWindow w(fillWithExtraColumn(Conversion::Text));
    ui::TextBox* first = addExtraBox(*w.window);
    const std::vector<RecordFields::Field> fields = withExtraRow("TxtExtra", Conversion::Text);
    w.choose("CmbInit", 1);
    w.type("TxtName", QStringLiteral("jke"));
    w.type("TxtAdd", QStringLiteral("ekxZ"));
    w.type("TxtCity", QStringLiteral("vkxjk"));
    w.type("TxtExtra", QStringLiteral("first"));
    // The first save makes the fields' boxes known, so the second one below meets whatever was
    // kept from it.
    QVERIFY(save(w, fields));

    // Declared outside the branches so that a box moved into it stays alive through the second
    // save.
    QWidget elsewhere;
    // A deleted box must not be used again. The renamed and the moved one are still alive and
    // still hold "first", so reading either by mistake would store that text in record 40002.
    if (gone == QLatin1String("deleted"))
        delete first;
    else if (gone == QLatin1String("renamed"))
        first->setObjectName(QStringLiteral("TxtOld"));
    else
        first->setParent(&elsewhere);
    addExtraBox(*w.window);
    w.type("TxtExtra", QStringLiteral("second"));
    QVERIFY(save(w, fields));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Extra FROM MstReco WHERE Id = 40002")).toString(),
        QStringLiteral("second "));
    // The second save must add a record of its own and leave the earlier one as it was.
    QCOMPARE(
        w.db.scalar(QStringLiteral("SELECT Extra FROM MstReco WHERE Id = 40001")).toString(), QStringLiteral("first "));
}

// Creates the application object the widgets need and runs the test slots. The moc file included
// after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestRecordFields)
#include "test_recordfields.moc"
