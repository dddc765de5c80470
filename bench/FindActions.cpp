/*
 * Measures the Find window's search and the upkeep of the word index, against floors on bare
 * SQLite. A refresh types one key into the real window while its floor runs the same search, and
 * its check holds the window against both the floor and a scan of the records. A save goes into
 * the file with the index and into a copy stripped of it, after which the tail is put back. The
 * stripped copy is also where the index's making starts, once by the program's upgrade and once by
 * a build in C++, compared by digest.
 */
#include "FindActions.h"

#include "BareQt.h"
#include "Comparison.h"
#include "Directory.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/Find.h"
#include "data/Migrations.h"
#include "data/Queries.h"
#include "data/WordIndex.h"
#include "hindi/RecordScript.h"
#include "ui/TextBox.h"
#include "windows/FrmFind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace {

// The words the refreshes type, each refresh the key of its last character.
const QString OneLetter = QStringLiteral("S");
const QString ThreeLetters = QStringLiteral("SUR");
const QString TwoWords = QStringLiteral("SURESH KUM");
const QString FourDigits = QStringLiteral("8046");

// The floor's search: the program's algorithm over the same index, each statement prepared once,
// bound and stepped straight on SQLite, in one read transaction.
struct FloorFind {
    // Keeps references to the Floor and to its prepared statements, so the Floor has to outlive
    // this object.
    explicit FloorFind(Floor& floor)
        : floor(floor)
        , begin(floor.prepare("BEGIN"))
        , commit(floor.prepare("COMMIT"))
        , tail(floor.prepare("SELECT Chunk FROM MstRecoWordsTail"))
        , wordsInTail(floor.prepare(utf8(Queries::findWordsInTail(0, QString(), QString()).text).c_str()))
        , bucketAtOrBelow(floor.prepare("SELECT MAX(Bucket) FROM MstRecoWords WHERE Bucket <= ?"))
        , wordsInBucket(floor.prepare("SELECT Ids FROM MstRecoWords WHERE Bucket = ? AND Word >= ? AND Word < ?"))
        , serialNumber(floor.prepare("SELECT Id FROM MstReco WHERE Id = ?"))
        , line(floor.prepare("SELECT Id, Init, Nm, City, State, Mob FROM MstReco WHERE Id = ?"))
    {
    }

    // A word's spellings, each the range of the index's words that begin with it.
    struct Term {
        // Each span is half open: its first string is included, its last is not. The word as typed
        // comes first, and run sorts the terms by it.
        std::vector<std::pair<std::string, std::string>> spans;
        qint64 serial = -1;
        std::vector<qint64> tail;
    };

    // The first string after all those that begin with prefix: "SUR" gives "SUS", so the range
    // from SUR up to SUS takes in SURESH. The prefix must not be empty.
    static std::string after(std::string prefix)
    {
        // The words typed here end in an ASCII letter or digit.
        prefix.back() = char(prefix.back() + 1);
        return prefix;
    }

    // The serial numbers of the lines and the count, as the window's result; the lines' texts
    // go to shown when it is given.
    std::pair<std::vector<qint64>, int> run(const QList<QStringList>& words, Rows* shown = nullptr)
    {
        // One transaction around all the reads makes them see the same state of the tail, the
        // buckets and the records.
        begin.run();
        std::vector<Term> terms;
        for (const QStringList& spellings : words) {
            const std::string w = utf8(spellings.front());
            const bool digits = std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
            // The index holds numbers with a space in front, which keeps them apart from words.
            // The digits 8046 become the range from " 8046" up to " 8047"; letters are taken as
            // they are, and their other spellings are added below.
            Term term{{{digits ? ' ' + w : w, digits ? ' ' + after(w) : after(w)}}, -1, {}};
            for (qsizetype i = 1; !digits && i < spellings.size(); ++i) {
                const std::string other = utf8(spellings[i]);
                term.spans.emplace_back(other, after(other));
            }
            if (digits) {
                qint64 found = -1;
                if (serialNumber.run({qint64(std::stoll(w))}, 0, &found) > 0)
                    term.serial = found;
            }
            terms.push_back(term);
        }
        // Two stable sorts: the second orders by length and leaves equal lengths in the descending
        // text order of the first. RAM, KUM and SURESH become SURESH, RAM, KUM. The longest word,
        // likely to match the fewest records, is narrowed first.
        std::stable_sort(terms.begin(), terms.end(),
            [](const Term& a, const Term& b) { return a.spans.front().first > b.spans.front().first; });
        std::stable_sort(terms.begin(), terms.end(),
            [](const Term& a, const Term& b) { return a.spans.front().first.size() > b.spans.front().first.size(); });

        // The tail's records of each word, read where they stand.
        qint64 chunk = 0;
        tail.run({}, 0, &chunk);
        sqlite3_stmt* inTail = wordsInTail.handle();
        for (Term& term : terms) {
            for (const auto& [first, last] : term.spans) {
                sqlite3_reset(inTail);
                // The shift turns the chunk's number into the first serial number of the tail.
                sqlite3_bind_int64(inTail, 1, chunk << WordIndex::ChunkBits);
                sqlite3_bind_text(inTail, 2, first.data(), int(first.size()), SQLITE_STATIC);
                sqlite3_bind_text(inTail, 3, last.data(), int(last.size()), SQLITE_STATIC);
                while (sqlite3_step(inTail) == SQLITE_ROW)
                    term.tail.push_back(sqlite3_column_int64(inTail, 0));
            }
            std::sort(term.tail.begin(), term.tail.end());
            term.tail.erase(std::unique(term.tail.begin(), term.tail.end()), term.tail.end());
        }
        sqlite3_reset(inTail);
        // The words typed here find records in the newest bucket, so the tail's buckets are among the index's.
        sqlite3_stmt* next = bucketAtOrBelow.handle();
        sqlite3_stmt* words_ = wordsInBucket.handle();
        std::vector<qint64> found, matching, ids, both;
        qint64 bucket = std::numeric_limits<qint64>::max();
        // Goes from the newest bucket to the oldest and stops once more than CountLimit records
        // are found: one beyond the limit is enough to know that there are more.
        while (found.size() <= std::size_t(Find::CountLimit)) {
            sqlite3_reset(next);
            sqlite3_bind_int64(next, 1, bucket);
            // MAX gives a row even when no bucket is left, with NULL in it, so the row's type has
            // to be looked at too.
            if (sqlite3_step(next) != SQLITE_ROW || sqlite3_column_type(next, 0) == SQLITE_NULL)
                break;
            bucket = sqlite3_column_int64(next, 0);
            for (std::size_t t = 0; t < terms.size(); ++t) {
                ids.clear();
                for (const auto& [first, last] : terms[t].spans) {
                    sqlite3_reset(words_);
                    sqlite3_bind_int64(words_, 1, bucket);
                    sqlite3_bind_text(words_, 2, first.data(), int(first.size()), SQLITE_STATIC);
                    sqlite3_bind_text(words_, 3, last.data(), int(last.size()), SQLITE_STATIC);
                    while (sqlite3_step(words_) == SQLITE_ROW) {
                        // Each posting three bytes of UTF-8: U+4000 and the place in the bucket.
                        const auto* p = sqlite3_column_text(words_, 0);
                        const int bytes = sqlite3_column_bytes(words_, 0);
                        for (int i = 0; i + 2 < bytes; i += 3) {
                            // The bytes E4 80 85 are U+4005: 4 << 12 | 0 << 6 | 5 is 16389, less
                            // the base 16384 is place 5. appendPosting writes this form.
                            const qint64 place = ((p[i] & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F))
                                - qint64(WordIndex::PostingBase);
                            ids.push_back(bucket * (qint64(1) << WordIndex::BucketBits) + place);
                        }
                    }
                }
                // Records of the tail are not yet among the postings, so those of this bucket join
                // here, before the word is narrowed.
                for (qint64 id : terms[t].tail) {
                    if (id >> WordIndex::BucketBits == bucket)
                        ids.push_back(id);
                }
                if (terms[t].serial >= 0 && terms[t].serial >> WordIndex::BucketBits == bucket)
                    ids.push_back(terms[t].serial);
                // The first word starts matching and each later one cuts it down; a false return
                // skips the bucket's remaining words.
                if (!Find::narrow(matching, ids, t == 0, both))
                    break;
            }
            // Reversed, because the buckets come newest first and the lines are listed by
            // descending serial number.
            found.insert(found.end(), matching.rbegin(), matching.rend());
            if (bucket == std::numeric_limits<qint64>::min())
                break;
            --bucket;
        }
        sqlite3_reset(next);
        sqlite3_reset(words_);
        // The last bucket can bring more than needed. Cut to CountLimit + 1, the count means "more
        // than the limit" in totalOf, the same as scanned gives; the lines are then cut to
        // MaxLines.
        found.resize(std::min(found.size(), std::size_t(Find::CountLimit) + 1));
        const int total = int(found.size());
        found.resize(std::min(found.size(), std::size_t(Find::MaxLines)));
        for (qint64 id : found) {
            if (shown)
                shown->push_back(line.texts({id}).front());
            else
                line.run({id});
        }
        commit.run();
        return {found, total};
    }

    Floor& floor;
    Floor::Statement& begin;
    Floor::Statement& commit;
    Floor::Statement& tail;
    Floor::Statement& wordsInTail;
    Floor::Statement& bucketAtOrBelow;
    Floor::Statement& wordsInBucket;
    Floor::Statement& serialNumber;
    Floor::Statement& line;
};

// The same result read from the records themselves, every one: the words found where they stand.
std::pair<std::vector<qint64>, int> scanned(Floor& floor, const QList<QStringList>& words)
{
    // Built up as one AND per typed word, onto WHERE 1. The values are collected in the order of
    // their question marks, which has to stay the same.
    QString condition;
    std::vector<Floor::Value> binds;
    for (const QStringList& spellings : words) {
        const QString& word = spellings.front();
        condition += QStringLiteral(" AND ");
        if (std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); })) {
            // The casts turn a number stored with a fraction part into plain digits. The space put
            // before both the numbers and the typed digits lets them match only where a number
            // begins.
            condition += QStringLiteral("(Id = ? OR instr(' ' || CAST(CAST(Pin AS INTEGER) AS TEXT) || ' '"
                                        " || CAST(CAST(Phone AS INTEGER) AS TEXT) || ' '"
                                        " || CAST(CAST(Mob AS INTEGER) AS TEXT), ' ' || ?) > 0)");
            binds.emplace_back(std::in_place_type<qint64>, word.toLongLong());
            binds.emplace_back(std::in_place_type<std::string>, utf8(word));
            continue;
        }
        QStringList any;
        // Any one spelling is enough. Line breaks become spaces first, so a word that begins a
        // line is found as well as one after a space.
        for (const QString& spelling : spellings) {
            any.append(QStringLiteral("instr(' ' || replace(Nm || ' ' || Addres || ' ' || City || ' ' || Dist || ' '"
                                      " || State, char(10), ' '), ' ' || ?) > 0"));
            binds.emplace_back(std::in_place_type<std::string>, utf8(spelling));
        }
        condition += u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    const std::string sql = utf8(QStringLiteral("SELECT Id FROM MstReco WHERE 1") + condition + " ORDER BY Id DESC");
    const Rows rows = floor.prepare(sql.c_str()).rows(binds);
    std::vector<qint64> ids;
    for (std::size_t i = 0; i < rows.size() && i < std::size_t(Find::MaxLines); ++i)
        ids.push_back(rows[i][0].toLongLong());
    return {ids, int(std::min(rows.size(), std::size_t(Find::CountLimit) + 1))};
}

QStringList numbers(const std::vector<qint64>& ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts.append(QString::number(id));
    return texts;
}

QString totalOf(int count)
{
    // A count above the limit only says that there are more: the total shown is then the limit
    // itself.
    Find::Result result;
    result.more = count > Find::CountLimit;
    result.total = std::min(count, Find::CountLimit);
    return Find::totalText(result);
}

// Typing the last character of typed into the Find window's box; the earlier ones are there.
Action refresh(World& w, const QString& typed)
{
    // Shared, because the returned lambdas outlive this function. box is a reference into the
    // window, which a.ours and a.check keep alive.
    auto window = std::make_shared<FrmFind>([](qint64) {});
    window->show();
    auto floor = std::make_shared<FloorFind>(*w.floor);
    auto& box = *window->findChild<ui::TextBox*>(QStringLiteral("TxtFind"));
    // The window's box is in Latin.
    const QList<QStringList> words = hindi::latinSpellings(Find::wordsOf(typed));
    const char last = typed.back().toLatin1();

    Action a;
    a.prepare = [&box, typed](int) {
        // For SUR the box holds SU with the cursor at its end, and the timed key adds the R.
        box.setText(typed.chopped(1));
        box.end(false);
    };
    a.ours = [&box, last, window](int) { QTest::keyClick(&box, last); };
    a.floor = [floor, words](int) { floor->run(words); };
    a.barePrepare = [&w, typed](int) {
        w.bare->typingBox().setText(typed.chopped(1));
        w.bare->typingBox().end(false);
    };
    auto show = [&w, last](const Rows& lines, const QString& total) {
        QTest::keyClick(&w.bare->typingBox(), last);
        w.bare->showFound(lines, total);
    };
    a.bare = [floor, words, show](int) {
        Rows lines;
        const int count = floor->run(words, &lines).second;
        show(lines, totalOf(count));
    };
    // The search is done when this is called; the function it returns only types the key and shows
    // the rows it is handed, with the total already found.
    a.shownAtOnce = [floor, words, show] {
        Rows lines;
        const QString total = totalOf(floor->run(words, &lines).second);
        return Action::ShownAtOnce{lines, [show, total](const Rows& rows) { show(rows, total); }};
    };
    // a is copied here, with prepare and ours already set; a reference would dangle once this
    // function returns.
    a.check = [&w, &box, window, floor, a, typed, words]() -> QString {
        a.prepare(0);
        a.ours(0);
        if (box.text() != typed)
            return QStringLiteral("typed \"%1\", the box shows \"%2\"").arg(typed, box.text());
        const QAbstractItemModel* lines = window->findChild<QTreeView*>(QStringLiteral("LstFound"))->model();
        QStringList listed;
        for (int i = 0; i < lines->rowCount(); ++i)
            listed.append(lines->index(i, 0).data().toString());
        const QString total = window->findChild<QLabel*>(QStringLiteral("LabFound"))->text();
        if (listed.isEmpty())
            return QStringLiteral("nothing found for %1").arg(typed);
        const auto [floorIds, floorCount] = floor->run(words);
        // The floor reads the same index as the window, so an error in the index would pass that
        // comparison; the scan of the records does not use it.
        const auto [scannedIds, scannedCount] = scanned(*w.floor, words);
        return firstOf({differs("lines", listed, numbers(floorIds)), differs("total", {total}, {totalOf(floorCount)}),
            differs("lines of every record read", listed, numbers(scannedIds)),
            differs("total of every record read", {total}, {totalOf(scannedCount)})});
    };
    return a;
}

// The number of the step that makes the word index.
int wordsStep()
{
    for (const Migrations::Migration& migration : Migrations::all()) {
        if (migration.statements == WordIndex::creation())
            return migration.version;
    }
    qFatal("no step makes the word index");
}

// The path of a copy of the directory's file as it was before the word index's step (without the
// index and what the steps after it make), made once.
QString withoutWordIndex(const QString& base, const QString& path, int records)
{
    const QString copy = QStringLiteral("%1/without-words-%2.db").arg(base).arg(records);
    if (QFile::exists(copy))
        return copy;
    // Built under another name, so that a run ended half way leaves no unfinished file that the
    // test above would accept. QFile::copy does not overwrite, hence the removal.
    const QString partial = copy + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(path, partial))
        qFatal("cannot copy %s", qPrintable(path));
    {
        Floor floor(partial);
        floor.exec("BEGIN");
        // The triggers belong to MstReco and would stay behind if only the index's tables were
        // dropped, and saves would then fail.
        floor.exec("DROP TRIGGER MstReco_WordsAdded");
        floor.exec("DROP TRIGGER MstReco_WordsRemoved");
        floor.exec("DROP TRIGGER MstReco_WordsChanged");
        floor.exec("DROP TABLE MstRecoWords");
        floor.exec("DROP TABLE MstRecoWordsTail");
        for (const char* later :
            {"DROP TRIGGER MstRecoLooks_Insert", "DROP TRIGGER MstRecoLooks_Update", "DROP TRIGGER MstRecoLooks_Delete",
                "DROP TABLE MstRecoLooks", "DROP INDEX MstReco_Mob", "DROP TABLE MstRecoTrash",
                "DROP TABLE MstPicTrash", "DROP TABLE MstRecoEmptied", "DROP TABLE MstDirectory"})
            floor.exec(later);
        // One below the word index's step: opened by the program, this file runs that step and
        // those after it.
        floor.exec(("PRAGMA user_version = " + std::to_string(wordsStep() - 1)).c_str());
        floor.exec("COMMIT");
        // VACUUM cannot run inside a transaction; it rebuilds the file without the pages the
        // dropped tables left.
        floor.exec("VACUUM");
    }
    if (!QFile::rename(partial, copy))
        qFatal("cannot move %s into place", qPrintable(copy));
    return copy;
}

QString indexDigest(Floor& floor)
{
    const Rows rows = floor
                          .prepare("SELECT count(*), sum(length(Ids)), sum(length(Word)), sum(Bucket),"
                                   " (SELECT Chunk FROM MstRecoWordsTail) FROM MstRecoWords")
                          .rows();
    return rows.front().join(u' ');
}

const char* const InsertRecord
    = "INSERT INTO MstReco (Id, Init, Nm, Addres, City, Pin, State, InitId, Std, Phone, Mob, Dist)"
      " VALUES (?, 'MR. ', 'RAM KUMAR ', '12 MAIN ROAD' || char(10) || 'NEAR TEMPLE ', 'BARAPUR ',"
      " 560001, 'KARNATAKA ', 1, 80, 2345678, 9876543210, 'BARAPUR ')";

// saves records saved one after the other, each as the Entry window's floor makes it, into the
// file with the word index (ours) and into the copy without it (the floor). The serial numbers
// follow the directory's; 256 of them begin a new chunk four times, so that the saves that move
// the tail into the index are among them as often as an operator meets them.
Action saveWithWords(World& w, const QString& base, int saves)
{
    struct Sides {
        std::unique_ptr<Floor> without;
    };
    auto sides = std::make_shared<Sides>();
    sides->without = std::make_unique<Floor>(withoutWordIndex(base, w.path, w.records));
    // Each side's statements prepared once.
    auto ours = std::make_shared<std::function<void()>>();
    auto floor = std::make_shared<std::function<void()>>();
    {
        auto& begin = w.floor->prepare("BEGIN IMMEDIATE");
        auto& add = w.floor->prepare(InsertRecord);
        auto& commit = w.floor->prepare("COMMIT");
        const qint64 first = w.records + 1;
        *ours = [&begin, &add, &commit, first, saves] {
            for (qint64 id = first; id < first + saves; ++id) {
                begin.run();
                add.run({id});
                commit.run();
            }
        };
        // The same statements on the copy. The lambda keeps sides, and with it the open file these
        // references belong to.
        auto& begin2 = sides->without->prepare("BEGIN IMMEDIATE");
        auto& add2 = sides->without->prepare(InsertRecord);
        auto& commit2 = sides->without->prepare("COMMIT");
        *floor = [&begin2, &add2, &commit2, first, saves, sides] {
            for (qint64 id = first; id < first + saves; ++id) {
                begin2.run();
                add2.run({id});
                commit2.run();
            }
        };
    }
    // The file as the directory was made: its tail the chunk of its newest record. When saves
    // have moved the tail on, the records of that chunk that the index took go back to the tail,
    // through the triggers.
    const qint64 tail = qint64(w.records) >> WordIndex::ChunkBits;
    // With chunks of 64 and 10,000 records, the tail is chunk 156 and begins at 156 × 64 = 9,984:
    // records 9,984 to 10,000 are the ones to put back.
    const std::string keep = std::to_string(tail << WordIndex::ChunkBits);
    // The order matters: the records are set aside and deleted while the tail still stands at the
    // later chunk, so the triggers take them out of the index; only then is the chunk set back,
    // and the insert files them in the tail.
    const std::vector<std::string> restore = {"BEGIN IMMEDIATE",
        "CREATE TEMP TABLE Kept AS SELECT * FROM MstReco WHERE Id >= " + keep
            + " AND Id <= " + std::to_string(w.records),
        "DELETE FROM MstReco WHERE Id >= " + keep, "UPDATE MstRecoWordsTail SET Chunk = " + std::to_string(tail),
        "INSERT INTO MstReco SELECT * FROM Kept", "DROP TABLE Kept", "COMMIT"};
    const std::string tidy = "DELETE FROM MstReco WHERE Id > " + std::to_string(w.records);
    auto& tailNow = w.floor->prepare("SELECT Chunk FROM MstRecoWordsTail");
    auto restoreTail = [&w, &tailNow, tail, restore] {
        qint64 now = tail;
        tailNow.run({}, 0, &now);
        if (now != tail) {
            for (const std::string& sql : restore)
                w.floor->exec(sql.c_str());
        }
    };
    // A run that was ended half way may have left its saves.
    w.tidy();
    // Only once the added records are gone: the restoring deletes from the tail's first record
    // upward and brings back none beyond the directory's.
    restoreTail();
    sides->without->exec(tidy.c_str());

    Action a;
    a.ours = [ours](int) { (*ours)(); };
    a.floor = [floor](int) { (*floor)(); };
    a.tidy = [&w, sides, tidy, restoreTail] {
        w.tidy();
        restoreTail();
        sides->without->exec(tidy.c_str());
    };
    a.check = [&w, a, saves]() -> QString {
        const QString before = indexDigest(*w.floor);
        a.ours(0);
        Connection connection;
        connection.open(w.path);
        QStringList found;
        const qint64 last = w.records + saves;
        // The last save is looked up by two words and its serial number, which together are
        // expected to leave just that record.
        for (const Find::Line& line :
            Find::run(connection, {QStringLiteral("RAM"), QStringLiteral("KUMAR"), QString::number(last)}).lines)
            found.append(QString::number(line.serialNumber));
        a.tidy();
        // The digest is taken after the tidying: equal to the one before, it shows that the
        // triggers undid what the saves had added.
        return firstOf({differs("found by its words", found, {QString::number(last)}),
            differs("the word index once the saves are taken back", {indexDigest(*w.floor)}, {before})});
    };
    return a;
}

// The words and numbers of a record as the word index holds them, split here in C++, each once.
void wordsOf(const QString& texts, const std::vector<QVariant>& numbers, std::vector<std::string>& words)
{
    words.clear();
    QString word;
    auto end = [&] {
        // Words of digits alone are left out: 12 MAIN ROAD gives MAIN and ROAD.
        if (!word.isEmpty() && !std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            words.push_back(word.toStdString());
        word.clear();
    };
    for (QChar c : texts) {
        if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t')
            end();
        else
            word += c;
    }
    end();
    for (const QVariant& number : numbers) {
        // Empty and zero numbers are not indexed. The space in front is the one the search puts
        // before digits.
        if ((number.typeId() == QMetaType::Double || number.typeId() == QMetaType::LongLong) && number.toDouble() != 0)
            words.push_back(' ' + NumberText(number.toDouble()).toStdString());
    }
    // A word used twice in a record must give one posting, not two.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
}

// A record's place in its bucket as the index writes it: one character of three bytes.
void appendPosting(std::string& ids, qint64 id)
{
    // The low BucketBits bits are the place in the bucket. Place 5 becomes U+4005, written E4 80
    // 85. The three-byte form holds only from U+0800 to U+FFFF, so the base plus the largest place
    // has to stay within it.
    const char32_t c = WordIndex::PostingBase + char32_t(id & ((1 << WordIndex::BucketBits) - 1));
    ids += char(0xE0 | (c >> 12));
    ids += char(0x80 | ((c >> 6) & 0x3F));
    ids += char(0x80 | (c & 0x3F));
}

// The same index built through the bare C API: the records below the newest chunk read in order,
// split in C++, each bucket's postings gathered by word and inserted through one prepared
// statement, the triggers made after, in one transaction; the later steps' statements then run
// as they are.
void buildBare(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    auto exec = [db](const QString& sql) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql.left(60)), sqlite3_errmsg(db));
    };
    // Has to come before BEGIN: SQLite does not let the level change inside a transaction.
    exec(QStringLiteral("PRAGMA synchronous = EXTRA"));
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    const QStringList creation = WordIndex::creation();
    // The two tables and the tail's chunk.
    for (qsizetype i = 0; i < 3; ++i)
        exec(creation[i]);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* insert = nullptr;
    // One NULL column would make the whole joined text NULL, hence coalesce. The order by Id
    // brings a bucket's records together and its postings in ascending order.
    sqlite3_prepare_v2(db,
        "SELECT Id, coalesce(Nm, '') || ' ' || coalesce(Addres, '') || ' ' || coalesce(City, '') || ' ' ||"
        " coalesce(Dist, '') || ' ' || coalesce(State, ''), Pin, Phone, Mob FROM MstReco"
        " WHERE Id < (SELECT Chunk FROM MstRecoWordsTail) << ?1 ORDER BY Id",
        -1, &read, nullptr);
    sqlite3_bind_int(read, 1, WordIndex::ChunkBits);
    sqlite3_prepare_v2(db, "INSERT INTO MstRecoWords (Bucket, Word, Ids) VALUES (?, ?, ?)", -1, &insert, nullptr);
    std::map<std::string, std::string> postings;
    std::optional<qint64> bucket;
    // Writes the gathered bucket and empties the map. The map gives the words in ascending order,
    // and its strings stay in place until clear, as SQLITE_STATIC needs. bucket must be set.
    auto flush = [&] {
        for (const auto& [word, ids] : postings) {
            sqlite3_bind_int64(insert, 1, *bucket);
            sqlite3_bind_text(insert, 2, word.data(), int(word.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, ids.data(), int(ids.size()), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE)
                qFatal("insert: %s", sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        postings.clear();
    };
    std::vector<std::string> words;
    while (sqlite3_step(read) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(read, 0);
        // The old bucket goes out before bucket takes its new value, because flush writes under
        // the number it finds there.
        if (bucket && *bucket != id >> WordIndex::BucketBits)
            flush();
        bucket = id >> WordIndex::BucketBits;
        std::vector<QVariant> numbers;
        // Pin, Phone and Mob; a NULL or a text adds no number.
        for (int c = 2; c <= 4; ++c) {
            if (sqlite3_column_type(read, c) == SQLITE_FLOAT)
                numbers.emplace_back(sqlite3_column_double(read, c));
            else if (sqlite3_column_type(read, c) == SQLITE_INTEGER)
                numbers.emplace_back(qint64(sqlite3_column_int64(read, c)));
        }
        wordsOf(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 1))), numbers, words);
        for (const std::string& word : words)
            appendPosting(postings[word], id);
    }
    if (bucket)
        flush();
    sqlite3_finalize(read);
    sqlite3_finalize(insert);
    // Statement 3, counted from 0, is passed over: the loop above has already filled the index.
    for (qsizetype i = 4; i < creation.size(); ++i)
        exec(creation[i]);
    // The steps after the word index's, as the program runs them, so that both sides make one file.
    for (const Migrations::Migration& migration : Migrations::all()) {
        if (migration.version > wordsStep()) {
            for (const QString& statement : migration.statements)
                exec(statement);
        }
    }
    // Marks the file as fully upgraded, in the same transaction as the tables it vouches for.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(Migrations::latest()));
    exec(QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

double secondsOf(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Only the recipes are listed here: a window is made, or a copy prepared, when an entry is called
// with its World.
std::vector<NamedAction> findActions(const QString& base)
{
    return {
        {"Find window: 1 letter", [](World& w) { return refresh(w, OneLetter); }},
        {"Find window: 3 letters", [](World& w) { return refresh(w, ThreeLetters); }},
        {"Find window: 2 words", [](World& w) { return refresh(w, TwoWords); }},
        {"Find window: 4 digits", [](World& w) { return refresh(w, FourDigits); }},
        {"Save: with the word index (floor: without)", [base](World& w) { return saveWithWords(w, base, 1); }},
        {"Save: 256 in a row with the word index (floor: without)",
            [base](World& w) { return saveWithWords(w, base, 256); }},
    };
}

WordIndexFigures measureWordIndex(const QString& base, int records)
{
    WordIndexFigures figures;
    const QString path = Directory::dataHome(base, records) + QStringLiteral("/kalvora/Kalvora.db");
    {
        // dbstat is there only in an SQLite built with it; it gives the pages of each table, so
        // the sum is space on disk and not the length of the texts.
        Floor floor(path);
        const Rows index
            = floor.prepare("SELECT sum(pgsize) FROM dbstat WHERE name IN ('MstRecoWords', 'MstRecoWordsTail')").rows();
        const Rows pages
            = floor.prepare("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size").rows();
        figures.indexBytes = index.front()[0].toLongLong();
        figures.fileBytes = pages.front()[0].toLongLong();
    }
    const QString source = withoutWordIndex(base, path, records);
    const QString ours = base + QStringLiteral("/upgrade-ours.db");
    const QString bare = base + QStringLiteral("/upgrade-floor.db");
    for (const QString& copy : {ours, bare}) {
        QFile::remove(copy);
        if (!QFile::copy(source, copy))
            qFatal("cannot copy %s", qPrintable(source));
    }
    // Opening the connection runs the upgrade, so the time covers the steps from the word index's
    // to the latest, as buildBare does.
    figures.oursSeconds = secondsOf([&] {
        Migrations::StandardErrorObserver told;
        Connection connection;
        connection.open(ours, &told);
    });
    figures.floorSeconds = secondsOf([&] { buildBare(bare); });
    const QString oursDigest = indexDigest(*std::make_unique<Floor>(ours));
    const QString bareDigest = indexDigest(*std::make_unique<Floor>(bare));
    if (oursDigest != bareDigest)
        figures.failure
            = QStringLiteral("the upgrade's index (%1) differs from the bare one (%2)").arg(oursDigest, bareDigest);
    QFile::remove(ours);
    QFile::remove(bare);
    return figures;
}
