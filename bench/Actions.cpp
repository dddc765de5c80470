/*
 * Builds the table of operator actions the benchmark times, each from a factory that takes the
 * World and returns an Action. An Action does the same work several ways: ours drives the real
 * windows, floor steps prepared SQLite statements alone, and bare, where there is one, shows the
 * floor's rows in plain Qt widgets. check does the work once and compares what the window shows or
 * stores with the floor's rows. The factories capture references to statements and windows held by
 * the World, so it must outlive the Actions.
 */
#include "Actions.h"

#include "BareQt.h"
#include "Comparison.h"
#include "Directory.h"
#include "FirstQueries.h"
#include "FloorSql.h"
#include "HindiConversion.h"

#include "data/Conversions.h"
#include "data/Queries.h"
#include "module1/Module1.h"
#include "photo/SavePic.h"
#include "readers/ShownLists.h"
#include "ui/ComboBox.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/TextBox.h"
#include "windows/FontModes.h"
#include "windows/FrmEntry.h"
#include "windows/FrmSearchUpdate.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

// Spreads the samples over serial numbers 1 to records - 1, so that the record after the chosen
// one exists too, as Next needs. With 1000 records, sample 0 gives 1 + 500 % 999 = 501 and sample
// 1 gives 1 + 8419 % 999 = 428. records must be at least 2, or the modulus is zero.
int serialOf(int sample, int records)
{
    return 1 + int((qint64(sample) * 7919 + records / 2) % (records - 1));
}

// The record a save adds, every column as the windows show it.
QStringList addedRecord(World& w)
{
    const Rows rows = w.floor->prepare(Sql::Record).rows({qint64(w.records + 1)});
    return rows.empty() ? QStringList() : rows.front();
}

// The blob is read as hex text so that two photos can be compared as strings. PicLen lands at
// index 2, where storePhoto's check looks for it; no row gives an empty list.
QStringList storedPhoto(World& w)
{
    const Rows rows
        = w.floor->prepare("SELECT Code, hex(Pic), PicLen FROM MstPic WHERE Code = ?").rows({qint64(w.records + 1)});
    return rows.empty() ? QStringList() : rows.front();
}

// The window sits in a unique_ptr inside a shared_ptr because prepare, ours, tidy and check each
// hold a copy of the pointer yet must see the same window, which prepare replaces and tidy
// destroys.
Action entryLoad(World& w)
{
    auto& newest = w.floor->prepare(Sql::Newest);
    auto& salutations = w.floor->prepare(Sql::LatinSalutations);
    auto window = std::make_shared<std::unique_ptr<FrmEntry>>();
    Action a;
    // The window's controls are built before its load, untimed: that is no database work.
    a.prepare = [window](int) { *window = std::make_unique<FrmEntry>(); };
    a.ours = [window](int) { asEvent([&] { (*window)->Form_Load(); }); };
    a.floor = [&](int) {
        newest.run();
        salutations.run();
    };
    auto bare = std::make_shared<std::unique_ptr<BareQt>>();
    a.barePrepare = [bare](int) { *bare = std::make_unique<BareQt>(false); };
    a.bare = [bare, &newest, &salutations](int) {
        const Rows last = newest.texts();
        (*bare)->showText(last.front()[0] + QStringLiteral("  ") + last.front()[3]);
        (*bare)->fillList(0, salutations.texts(), FontModes::LatinPrompt);
    };
    a.tidy = [window, bare] {
        window->reset();
        bare->reset();
    };
    // Makes and frees its own window, so it does not depend on prepare having run. The expected
    // text joins columns 0 and 3 of the newest record.
    a.check = [window, &newest, &salutations] {
        *window = std::make_unique<FrmEntry>();
        asEvent([&] { (*window)->Form_Load(); });
        const Rows last = newest.rows();
        const QString expected = last.front()[0] + QStringLiteral("  ") + last.front()[3];
        const QString failure
            = firstOf({differs("last record", {control<ui::TextBox>(**window, "TxtLast").text()}, {expected}),
                differs("salutations", shown::items(control<ui::ComboBox>(**window, "CmbInit")),
                    column(salutations.rows(), 0, FontModes::LatinPrompt))});
        window->reset();
        return failure;
    };
    return a;
}

// Compares the lists of a loaded Search window with the floor's rows, each after the Hindi prompt.
// The states are compared a second time with the query as first written, so a floor statement that
// returns other rows or another order is noticed too. A newest record must exist, since front() is
// used without a test.
QString checkSearchLists(FrmSearchUpdate& window, World& w)
{
    const Rows last = w.floor->prepare(Sql::Newest).rows();
    const QString expected = last.front()[0] + QStringLiteral("  ") + last.front()[3];
    return firstOf({differs("last record", {control<ui::TextBox>(window, "TxtLast").text()}, {expected}),
        differs("states", shown::items(control<ui::ComboBox>(window, "cmbState")),
            column(w.floor->prepare(Sql::States).rows(), 0, FontModes::HindiPrompt)),
        differs("states as first written", shown::items(control<ui::ComboBox>(window, "cmbState")),
            column(w.floor->prepare(FirstQueries::States).rows(), 0, FontModes::HindiPrompt)),
        differs("categories", shown::items(control<ui::ComboBox>(window, "cmbCategory1")),
            column(w.floor->prepare(Sql::Categories).rows(), 0, FontModes::HindiPrompt)),
        differs("salutations", shown::items(control<ui::ComboBox>(window, "CmbInit")),
            column(w.floor->prepare(Sql::HindiSalutations).rows(), 0, FontModes::HindiPrompt))});
}

// Built like entryLoad, with four statements. The bare lists are 0 for categories, 1 for
// salutations and 2 for states.
Action searchLoad(World& w)
{
    auto& newest = w.floor->prepare(Sql::Newest);
    auto& categories = w.floor->prepare(Sql::Categories);
    auto& salutations = w.floor->prepare(Sql::HindiSalutations);
    auto& states = w.floor->prepare(Sql::States);
    auto window = std::make_shared<std::unique_ptr<FrmSearchUpdate>>();
    Action a;
    a.prepare = [window](int) { *window = std::make_unique<FrmSearchUpdate>(); };
    a.ours = [window](int) { asEvent([&] { (*window)->Form_Load(); }); };
    a.floor = [&](int) {
        newest.run();
        categories.run();
        salutations.run();
        states.run();
    };
    auto bare = std::make_shared<std::unique_ptr<BareQt>>();
    a.barePrepare = [bare](int) { *bare = std::make_unique<BareQt>(false); };
    a.bare = [bare, &newest, &categories, &salutations, &states](int) {
        const Rows last = newest.texts();
        (*bare)->showText(last.front()[0] + QStringLiteral("  ") + last.front()[3]);
        (*bare)->fillList(0, categories.texts(), FontModes::HindiPrompt);
        (*bare)->fillList(1, salutations.texts(), FontModes::HindiPrompt);
        (*bare)->fillList(2, states.texts(), FontModes::HindiPrompt);
    };
    a.tidy = [window, bare] {
        window->reset();
        bare->reset();
    };
    a.check = [&w, window] {
        *window = std::make_unique<FrmSearchUpdate>();
        asEvent([&] { (*window)->Form_Load(); });
        const QString failure = checkSearchLists(**window, w);
        window->reset();
        return failure;
    };
    return a;
}

// Refills a list of the Search window the World keeps open, so there is nothing to build or tidy.
// The check also goes over the window's other lists, which must still hold what the load gave
// them.
Action stateList(World& w)
{
    auto& states = w.floor->prepare(Sql::States);
    auto& list = control<ui::ComboBox>(*w.search, "cmbState");
    Action a;
    a.ours = [&list](int) { asEvent([&] { Module1::FillCombo(list, Queries::states(), FontModes::HindiPrompt); }); };
    a.floor = [&states](int) { states.run(); };
    a.bare = [&w, &states](int) { w.bare->fillList(2, states.texts(), FontModes::HindiPrompt); };
    a.check = [&w, &list] {
        asEvent([&] { Module1::FillCombo(list, Queries::states(), FontModes::HindiPrompt); });
        return checkSearchLists(*w.search, w);
    };
    return a;
}

// The texts of the record both saves type in, and what the floor stores for them.
const QString Name = QStringLiteral("jke yky");
const QString Address = QStringLiteral("12 xkWa/kh ekxZ\nfudV eafnj");
const QString City = QStringLiteral("BARAPUR");
const QString State = QStringLiteral("KARNATAKA");

// Stored in no record of the directories.
constexpr double Mobile = 9876543210.0;

// Fills the boxes both windows have under the same names. floorRecord repeats these values, the
// city standing in for the district too, so a change here must be made there or the two saved
// records differ.
void typeRecord(QWidget& window, double mobile)
{
    control<ui::TextBox>(window, "TxtName").setText(Name);
    control<ui::MultiLineTextBox>(window, "TxtAdd").setText(Address);
    control<ui::TextBox>(window, "TxtCity").setText(City);
    control<ui::TextBox>(window, "TxtDist").setText(City);
    control<ui::TextBox>(window, "TxtState").setText(State);
    control<ui::TextBox>(window, "TxtPin").setText(QStringLiteral("560001"));
    control<ui::TextBox>(window, "TxtStd").setText(QStringLiteral("80"));
    control<ui::TextBox>(window, "TxtPhone").setText(QStringLiteral("2345678"));
    control<ui::TextBox>(window, "TxtMob").setText(NumberText(mobile));
}

// The order is that of the insert's placeholders, not of the columns of MstReco: the pin comes
// before the state and the district is last. The typed texts get the one trailing space that
// stored texts carry; the salutation does not.
std::vector<Floor::Value> floorRecord(qint64 id, const char* salutation, double mobile)
{
    return {id, std::string(salutation), utf8(Name + u' '), utf8(Address + u' '), utf8(City + u' '), 560001.0,
        utf8(State + u' '), qint64(1), 80.0, 2345678.0, mobile, utf8(City + u' ')};
}

// A save from either window; with the mobile of a stored record, the save is asked about and
// answered Yes.
Action save(World& w, bool fromSearch, double mobile = Mobile)
{
    auto& begin = w.floor->prepare(Sql::Begin);
    auto& largest = w.floor->prepare(Sql::Largest);
    auto& insert = w.floor->prepare(fromSearch ? Sql::AddFromSearch : Sql::AddFromEntry);
    auto& commit = w.floor->prepare(Sql::Commit);
    auto& newest = w.floor->prepare(Sql::Newest);
    QWidget& window = fromSearch ? static_cast<QWidget&>(*w.search) : static_cast<QWidget&>(*w.entry);
    QPushButton& button = control<QPushButton>(window, fromSearch ? "Comm_Save" : "CmdSave");

    Action a;
    a.prepare = [&window, fromSearch, mobile](int) {
        asEvent([&] {
            if (fromSearch) {
                // Choosing a category empties the window: it comes first. A save keeps the
                // categories chosen, so only the first run chooses them and no run's preparation
                // leaves our server session just woken.
                auto& category = control<ui::ComboBox>(window, "cmbCategory1");
                if (const qint16 chosen = Module1::FindComboIndex(category, 2); category.listIndex() != chosen)
                    category.setListIndex(chosen);
                // Sub-category ids are ten times the category's plus a position, so 23 is the
                // third of category 2. It is looked up after the category is chosen, because that
                // choice decides what this list holds.
                auto& subCategory = control<ui::ComboBox>(window, "cmbCategory2");
                if (const qint16 chosen = Module1::FindComboIndex(subCategory, 23); subCategory.listIndex() != chosen)
                    subCategory.setListIndex(chosen);
                control<ui::TextBox>(window, "TxtEmail").setText(QStringLiteral("ram@example.org"));
                control<ui::TextBox>(window, "TxtWeb").setText(QStringLiteral("example.org"));
            }
            // Item 0 is the prompt, so this picks the first salutation, which the floor stores as
            // Jh for the Search window and MR. for the Entry window.
            control<ui::ComboBox>(window, "CmbInit").setListIndex(1);
            typeRecord(window, mobile);
        });
    };
    a.ours = [&button](int) { button.click(); };
    // The largest id is read into last inside the transaction and the record goes in under last +
    // 1. The newest record is read after the commit, because the window shows it in TxtLast.
    a.floor = [&, fromSearch, mobile](int) {
        begin.run();
        qint64 last = 0;
        largest.run({}, 0, &last);
        std::vector<Floor::Value> values = floorRecord(last + 1, fromSearch ? "Jh" : "MR.", mobile);
        if (fromSearch) {
            values.insert(
                values.end(), {qint64(2), qint64(23), std::string("ram@example.org "), std::string("example.org ")});
        }
        insert.run(values);
        commit.run();
        newest.run();
    };
    a.tidy = [&w] { w.tidy(); };
    // a is captured by copy, so check must be assigned after the steps it calls. Ours and the
    // floor save in turn, with a tidy between them because both records must get id records + 1,
    // the one addedRecord reads. TxtLast is read before the first tidy and the newest record
    // before the second. An empty floor record fails by itself, as two empty records would compare
    // equal.
    a.check = [&w, &window, a] {
        a.prepare(0);
        a.ours(0);
        const QString shown = control<ui::TextBox>(window, "TxtLast").text();
        const QStringList ours = addedRecord(w);
        a.tidy();
        a.floor(0);
        const QStringList floor = addedRecord(w);
        const Rows last = w.floor->prepare(Sql::Newest).rows();
        a.tidy();
        return firstOf({differs("saved record", ours, floor),
            differs("last record", {shown}, {last.front()[0] + QStringLiteral("  ") + last.front()[3]}),
            floor.isEmpty() ? QStringLiteral("nothing saved") : QString()});
    };
    return a;
}

// The check at save finds record 1 by its mobile number: the question is asked and answered Yes.
Action saveLookAlike(World& w)
{
    const double mobile = w.floor->prepare("SELECT Mob FROM MstReco WHERE Id = 1").rows().front()[0].toDouble();
    Action a = save(w, false, mobile);
    // Wraps save's check, copied into the lambda before it is replaced. The count must rise by
    // exactly one, since only ours goes through the window; without an Answers object, save's own
    // result stands.
    a.check = [check = a.check] {
        Answers* answers = Answers::current();
        const int before = answers ? answers->lookAlikeQuestions : 0;
        const QString failure = check();
        if (!failure.isEmpty() || !answers)
            return failure;
        return answers->lookAlikeQuestions == before + 1 ? QString() : QStringLiteral("no look-alike question");
    };
    return a;
}

// Find shows the record whose serial number is in TxtGoTo and Next the one after it, hence the + 1
// in the floor, the bare widgets and the check.
Action lookUp(World& w, bool next)
{
    auto& record = w.floor->prepare(Sql::Record);
    auto& subCategories = w.floor->prepare(Sql::SubCategoriesOf);
    FrmSearchUpdate& window = *w.search;
    QPushButton& button = control<QPushButton>(window, next ? "CmdNext" : "CmdFind");
    const int records = w.records;

    Action a;
    a.prepare = [&window, records](int sample) {
        control<ui::TextBox>(window, "TxtGoTo").setText(QString::number(serialOf(sample, records)));
    };
    a.ours = [&button](int) { button.click(); };
    a.floor = [&record, &subCategories, records, next](int sample) {
        qint64 category = 0;
        // Column 12 is the record's category, handed back through the pointer because the next
        // statement lists that category's sub-categories.
        record.run({qint64(serialOf(sample, records) + (next ? 1 : 0))}, 12, &category);
        subCategories.run({category});
    };
    a.bare = [&w, &record, &subCategories, records, next](int sample) {
        const Rows rows = record.texts({qint64(serialOf(sample, records) + (next ? 1 : 0))});
        w.bare->showRecord(rows.front(), subCategories.texts({rows.front()[12].toLongLong()}));
    };
    // Tries sample 7 only: with 1000 records it is serial 989, so Find must show 989 and Next 990.
    // A missing row is reported before front() is used.
    a.check = [&w, &window, a, records, next] {
        a.prepare(7);
        a.ours(7);
        const qint64 serial = serialOf(7, records) + (next ? 1 : 0);
        const Rows rows = w.floor->prepare(Sql::Record).rows({serial});
        if (rows.empty())
            return QStringLiteral("no record %1").arg(serial);
        const Rows sub = w.floor->prepare(Sql::SubCategoriesOf).rows({qint64(rows.front()[12].toLongLong())});
        return firstOf({differs("serial number", {control<ui::TextBox>(window, "TxtGoTo").text()}, {rows.front()[0]}),
            differs("name", {control<ui::TextBox>(window, "TxtName").text()}, {rows.front()[3]}),
            differs("state", {control<ui::TextBox>(window, "TxtState").text()}, {rows.front()[6]}),
            differs("sub-categories", shown::items(control<ui::ComboBox>(window, "cmbCategory2")),
                column(sub, 0, FontModes::HindiPrompt))});
    };
    return a;
}

// Typing the last letter of beginning into the box; the earlier letters are there already.
Action suggestions(World& w, const char* boxName, const char* listName, const QString& beginning, bool city)
{
    // beginning must not be empty, as its last letter is the key pressed. For BAR the box starts
    // at BA, R is typed, and the query gets BAR and BAR%; for one letter the box starts empty.
    auto& query = w.floor->prepare(city ? Sql::CitySuggestions : Sql::StateSuggestions);
    auto& box = control<ui::TextBox>(*w.entry, boxName);
    auto& list = control<ui::ListView>(*w.entry, listName);
    const std::string fixed = utf8(beginning);
    const std::string pattern = utf8(beginning + u'%');
    const char typed = beginning.back().toLatin1();

    Action a;
    a.prepare = [&box, beginning](int) {
        box.setText(beginning.chopped(1));
        // The cursor after what was typed, where the operator's next key goes.
        box.end(false);
    };
    a.ours = [&box, typed](int) { QTest::keyClick(&box, typed); };
    a.floor = [&query, fixed, pattern](int) { query.run({fixed, pattern}); };
    a.barePrepare = [&w, beginning](int) { w.bare->typingBox().setText(beginning.chopped(1)); };
    a.bare = [&w, &query, fixed, pattern, typed](int) {
        QTest::keyClick(&w.bare->typingBox(), typed);
        w.bare->showSuggestions(query.texts({fixed, pattern}));
    };
    // The box is compared first, since a lost or altered key would make later differences
    // misleading. An empty list is refused because it would agree with an empty floor. The floor's
    // names are trimmed, as the directory stores each with a trailing space.
    a.check = [&w, &list, &box, a, beginning, city, fixed, pattern]() -> QString {
        a.prepare(0);
        a.ours(0);
        if (box.text() != beginning)
            return QStringLiteral("typed \"%1\", the box shows \"%2\"").arg(beginning, box.text());
        const QStringList listed = shown::entries(list);
        if (listed.isEmpty())
            return QStringLiteral("no suggestions for %1").arg(beginning);
        const Rows floor = w.floor->prepare(city ? Sql::CitySuggestions : Sql::StateSuggestions).rows({fixed, pattern});
        const Rows plain
            = w.floor->prepare(city ? FirstQueries::AnyCaseCitySuggestions : FirstQueries::AnyCaseStateSuggestions)
                  .rows({pattern});
        return firstOf({differs("suggestions", listed, trimmed(column(floor, 0))),
            differs("suggestions as first written", listed, trimmed(column(plain, 0)))});
    };
    return a;
}

// A listing's lines from the rows' serial number and name columns.
QStringList browseLines(const Rows& rows, int id, int name)
{
    QStringList result;
    for (const QStringList& row : rows)
        result.append(row[id] + QStringLiteral("            ") + row[name]);
    return result;
}

// The Search window's listing against the floor's rows and the query as first written (every
// column: the serial number first, the name fourth).
QString checkListing(World& w, const Rows& floor, const Rows& plain)
{
    // The total is expected from the floor's row count. The last entry refuses an empty listing,
    // which would otherwise agree with empty rows.
    const QStringList shown = shown::lines(control<ui::ListBox>(*w.search, "List_month"));
    return firstOf({differs("records", shown, browseLines(floor, 0, 1)),
        differs("records as first written", shown, browseLines(plain, 0, 3)),
        differs("total", {control<QLabel>(*w.search, "LabTotRec").text()},
            {QStringLiteral("Total Records: %1").arg(floor.size())}),
        floor.empty() ? QStringLiteral("no records listed") : QString()});
}

// Choosing a state fills both the listing and the city list, so the floor runs two statements. The
// index is looked up once, while the action is made, and the state is bound without its stored
// trailing space.
Action chooseState(World& w)
{
    auto& records = w.floor->prepare(Sql::RecordsOfState);
    auto& cities = w.floor->prepare(Sql::CitiesOf);
    auto& states = control<ui::ComboBox>(*w.search, "cmbState");
    const int index = indexOf(states, Directory::busyState());
    const std::string state = utf8(Directory::busyState());

    Action a;
    a.ours = [&states, index](int) { asEvent([&] { states.setListIndex(index); }); };
    a.floor = [&records, &cities, state](int) {
        records.run({state});
        cities.run({state});
    };
    a.bare = [&w, &records, &cities, state](int) {
        w.bare->showLines(records.texts({state}));
        w.bare->fillList(2, cities.texts({state}), FontModes::HindiPrompt);
    };
    a.check = [&w, a, state] {
        a.ours(0);
        const Rows floor = w.floor->prepare(Sql::CitiesOf).rows({state});
        const Rows plain = w.floor->prepare(FirstQueries::CitiesOf).rows({state});
        const QStringList shownCities = shown::items(control<ui::ComboBox>(*w.search, "CmbCity"));
        return firstOf({checkListing(w, w.floor->prepare(Sql::RecordsOfState).rows({state}),
                            w.floor->prepare(FirstQueries::RecordsOfState).rows({state})),
            differs("cities", shownCities, column(floor, 0, FontModes::HindiPrompt)),
            differs("cities as first written", shownCities, column(plain, 0, FontModes::HindiPrompt))});
    };
    return a;
}

Action chooseCity(World& w)
{
    auto& records = w.floor->prepare(Sql::RecordsOfCity);
    auto& states = control<ui::ComboBox>(*w.search, "cmbState");
    auto& cities = control<ui::ComboBox>(*w.search, "CmbCity");
    const int stateIndex = indexOf(states, Directory::busyState());
    // The state is chosen while the action is made, because the city's name is read from the list
    // below and the list holds this state's cities only after the choice. The runs count on the
    // state staying chosen.
    asEvent([&] { states.setListIndex(stateIndex); });
    // The first city of the list: one that has records at every size.
    const int index = 1;
    const std::string state = utf8(Directory::busyState());
    const std::string city = utf8(TrimSpaces(cities.itemText(index)));

    Action a;
    a.ours = [&cities, index](int) { asEvent([&] { cities.setListIndex(index); }); };
    a.floor = [&records, state, city](int) { records.run({state, city}); };
    a.bare = [&w, &records, state, city](int) { w.bare->showLines(records.texts({state, city})); };
    a.check = [&w, a, state, city] {
        a.ours(0);
        return checkListing(w, w.floor->prepare(Sql::RecordsOfCity).rows({state, city}),
            w.floor->prepare(FirstQueries::RecordsOfCity).rows({state, city}));
    };
    return a;
}

// Stores one picture under code records + 1. Ours goes through a Recordset and SavePic; the floor
// reads the file itself and binds its bytes to a prepared insert.
Action storePhoto(World& w, const QString& picture)
{
    auto& insert = w.floor->prepare(Sql::AddPhoto);
    const qint64 code = w.records + 1;
    const std::string file = QFile::encodeName(picture).toStdString();

    Action a;
    a.ours = [picture, code](int) {
        asEvent([&] {
            Module1::SqlText = Queries::appendPhoto();
            std::optional<Recordset> photo = Module1::OpenRecordset(Module1::SqlText);
            if (!photo)
                return;
            photo->addNew();
            if (!SavePic::StorePicture(*photo, picture))
                return;
            photo->setValue(QStringLiteral("Code"), code);
            photo->update();
        });
    };
    a.floor = [&insert, code, file](int) {
        const std::vector<char> bytes = pictureBytes(file);
        const std::size_t size = bytes.size();
        sqlite3_stmt* statement = insert.handle();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(statement);
        sqlite3_bind_int64(statement, 1, code);
        // SQLITE_STATIC makes SQLite use the vector's memory without copying it, which holds
        // because bytes lives until insert.run() has returned. run is given no values, so it works
        // with the bindings made here.
        sqlite3_bind_blob(statement, 2, bytes.data(), int(size), SQLITE_STATIC);
        sqlite3_bind_int64(statement, 3, qint64(size));
        insert.run();
    };
    a.tidy = [&w] { w.tidy(); };
    // The floor is judged first: its PicLen must equal SavePic::LargestPicture, which fails for a
    // missing row too, since value(2) of an empty list is an empty string. Otherwise two missing
    // photos would compare equal.
    a.check = [&w, a] {
        a.ours(0);
        const QStringList ours = storedPhoto(w);
        a.tidy();
        a.floor(0);
        const QStringList floor = storedPhoto(w);
        a.tidy();
        return firstOf({floor.value(2) == QString::number(SavePic::LargestPicture)
                ? QString()
                : QStringLiteral("the floor stored %1 bytes").arg(floor.value(2)),
            differs("stored photo", ours, floor)});
    };
    return a;
}

} // namespace

// The vector is cut to what fread delivered: a file that cannot be opened gives no bytes, and a
// longer one only its first SavePic::LargestPicture bytes.
std::vector<char> pictureBytes(const std::string& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    std::vector<char> bytes(std::size_t(SavePic::LargestPicture));
    bytes.resize(f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0);
    if (f)
        std::fclose(f);
    return bytes;
}

// A file of the right size is reused, while one cut short by a failed write has another size and
// is written again on the next run. The folder base must exist, since opening a file does not
// create it and qFatal ends the program.
QString largestPicture(const QString& base)
{
    const QString path = base + QStringLiteral("/picture-660000.jpg");
    if (QFile(path).size() == SavePic::LargestPicture)
        return path;
    QByteArray bytes(int(SavePic::LargestPicture), '\0');
    quint32 x = 2463534242u;
    for (char& b : bytes) {
        // A 32-bit xorshift from a fixed start, so the bytes are the same each time. The start
        // must not be zero, which would stay zero; the low eight bits of x become the byte.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x);
    }
    // The JPEG start and end markers replace as many bytes as they have, so the size stays exactly
    // the largest one.
    bytes.replace(0, 4, QByteArray("\xff\xd8\xff\xe0", 4));
    bytes.replace(bytes.size() - 2, 2, QByteArray("\xff\xd9", 2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

std::vector<NamedAction> actions(const QString& base)
{
    // Made before the factories run, so no action's time includes writing it. The path is captured
    // by value because the factories are called after this function has returned.
    const QString picture = largestPicture(base);
    return {
        {"Entry window: load", entryLoad},
        {"Search window: load", searchLoad},
        {"Search window: state list", stateList},
        {"Entry window: save", [](World& w) { return save(w, false); }},
        {"Search window: save", [](World& w) { return save(w, true); }},
        {"Entry window: save of a look-alike", saveLookAlike},
        {"Search window: Find", [](World& w) { return lookUp(w, false); }},
        {"Search window: Next", [](World& w) { return lookUp(w, true); }},
        {"City suggestions: 1 letter",
            [](World& w) { return suggestions(w, "TxtCity", "LstVwEdCd", Directory::cityLetter(), true); }},
        {"City suggestions: 3 letters",
            [](World& w) { return suggestions(w, "TxtCity", "LstVwEdCd", Directory::cityThreeLetters(), true); }},
        {"State suggestions: 1 letter",
            [](World& w) { return suggestions(w, "TxtState", "LstViewState", Directory::stateLetter(), false); }},
        {"Search window: choose a state", chooseState},
        {"Search window: then a city", chooseCity},
        {"Photo: store 660,000 bytes", [picture](World& w) { return storePhoto(w, picture); }},
        {"Hindi: names and addresses to Unicode", hindiToUnicode},
    };
}
