#include "ServerActions.h"

#include "FindActions.h"
#include "Floor.h"
#include "LabelActions.h"
#include "Server.h"

#include "data/ServerStatements.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

// Every run on the server the same: the floor replays the statements of one run of ours.
constexpr int Sample = 7;

enum class Kind {
    Reads, // what the window shows is checked against the directory file of the same records
    Writes, // what it stored is checked against what the floor's replay stores
    Draws, // a drawing floor of its own, which the replayed statements join
};

// Why, on one line: a message's last line names the cause.
QString notYetText(const QString& why)
{
    QStringList lines = why.split(u'\n', Qt::SkipEmptyParts);
    // The server's pointer under a quoted line says nothing here.
    lines.removeIf(
        [](const QString& line) { return line.trimmed().startsWith(u'^') || line.startsWith(QLatin1String("LINE ")); });
    return QStringLiteral("%1: %2").arg(QLatin1String(NotOnServerYet), lines.join(u' ').simplified());
}

Action notYet(const QString& why)
{
    Action a;
    a.ours = [](int) {};
    a.floor = [](int) {};
    a.check = [why] { return notYetText(why); };
    return a;
}

std::string addedRows(World& w, const std::string& table)
{
    const std::string key = table == "MstPic" ? "Code" : "Id";
    std::string rows;
    for (const std::string& row : w.serverFloor->column("SELECT " + table + "::text FROM " + table + " WHERE " + key
             + " > " + std::to_string(w.records) + " ORDER BY " + key))
        rows += row + '\n';
    return rows;
}

// One untimed run of the action's plain widgets, the file floor's texts() answered by textsFrom.
void bareOnce(World& w, const Action& a, decltype(Floor::textsFrom) textsFrom)
{
    w.floor->textsFrom = std::move(textsFrom);
    if (a.barePrepare)
        a.barePrepare(Sample);
    a.bare(Sample);
    w.floor->textsFrom = nullptr;
    if (a.tidy)
        a.tidy();
}

// Whether the action's plain widgets read the file's floor through Floor::Statement::texts alone,
// so that the server floor's rows can take the place of the file's.
bool readsThroughTexts(World& w, const Action& a)
{
    if (!a.bare)
        return false;
    int handed = 0;
    const int before = w.floor->fileRuns;
    bareOnce(w, a, [&handed](Floor::Statement& statement, const std::vector<Floor::Value>& binds) {
        ++handed;
        return statement.fileTexts(binds);
    });
    return handed > 0 && w.floor->fileRuns - before == handed;
}

// A record read to be changed comes with its key first on a server (Recordset): the plain widgets
// show the columns after it.
std::vector<QStringList> withoutKey(std::vector<QStringList> rows)
{
    for (QStringList& row : rows) {
        if (!row.isEmpty())
            row.removeFirst();
    }
    return rows;
}

// Which replayed statement gives the rows of each call of Floor::Statement::texts, and whether
// its key comes first.
using Shown = std::vector<std::pair<std::size_t, bool>>;

// Finds, for each of the rows the plain widgets show, the replayed statement that gives the same
// rows on the server; tells which it cannot find.
QString matchShownRows(World& w, const Action& a, const std::vector<ServerFloor::Statement*>& replay, Shown& shown)
{
    std::vector<std::optional<std::vector<QStringList>>> results;
    for (ServerFloor::Statement* statement : replay)
        results.push_back(statement->texts());
    std::vector<bool> used(results.size(), false);
    shown.clear();
    QString missing;
    bareOnce(w, a, [&](Floor::Statement& statement, const std::vector<Floor::Value>& binds) {
        std::vector<QStringList> file = statement.fileTexts(binds);
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (used[i] || !results[i])
                continue;
            const bool keyFirst = *results[i] != file;
            if (keyFirst && (file.empty() || withoutKey(*results[i]) != file))
                continue;
            used[i] = true;
            shown.push_back({i, keyFirst});
            return file;
        }
        if (missing.isEmpty())
            missing = QStringLiteral("the plain widgets' rows %1 are none the server's floor gave")
                          .arg(file.empty() ? QString() : file.front().join(u'|'));
        return file;
    });
    return missing;
}

// Finds the replayed statement that gives the rows the plain widgets show at once.
QString matchRowsAtOnce(const Action& a, const std::vector<ServerFloor::Statement*>& replay,
    std::pair<std::size_t, Action::ShownAtOnce>& atOnce)
{
    atOnce.second = a.shownAtOnce();
    // Every statement run, so that a transaction the replay opens is closed.
    std::vector<std::optional<std::vector<QStringList>>> results;
    for (ServerFloor::Statement* statement : replay)
        results.push_back(statement->texts());
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i] == atOnce.second.rows) {
            atOnce.first = i;
            return {};
        }
    }
    return QStringLiteral("the plain widgets' %1 rows are none the server's floor gave").arg(atOnce.second.rows.size());
}

// picture: a file the action reads, which the floor reads too.
Action onServer(World& w, const std::function<Action(World&)>& make, Kind kind, const std::string& table,
    const std::string& picture)
{
    Action a;
    try {
        a = make(w);
    } catch (const std::exception& e) {
        return notYet(QString::fromLocal8Bit(e.what()));
    }
    auto replay = std::make_shared<std::vector<ServerFloor::Statement*>>();
    Action server;
    if (a.prepare)
        server.prepare = [prepare = a.prepare](int) { prepare(Sample); };
    server.ours = [ours = a.ours](int) { ours(Sample); };
    server.floor = [replay, draw = kind == Kind::Draws ? a.floor : nullptr, picture](int) {
        if (!picture.empty())
            benchmark::DoNotOptimize(pictureBytes(picture).size());
        for (ServerFloor::Statement* statement : *replay)
            statement->run();
        if (draw)
            draw(Sample);
    };
    server.tidy = a.tidy;
    // Which replayed statement gives the rows of each the plain widgets show, found in the check.
    auto shown = std::make_shared<Shown>();
    const bool throughTexts = kind == Kind::Reads && readsThroughTexts(w, a);
    const bool rowsAtOnce = kind == Kind::Reads && !throughTexts && a.bare && a.shownAtOnce;
    if ((throughTexts || rowsAtOnce) && a.barePrepare)
        server.barePrepare = [prepare = a.barePrepare](int) { prepare(Sample); };
    if (throughTexts) {
        server.bare = [&w, replay, shown, bare = a.bare](int) {
            std::vector<std::vector<QStringList>> results(replay->size());
            std::vector<bool> wanted(replay->size(), false);
            for (const auto& [i, keyFirst] : *shown)
                wanted[i] = true;
            for (std::size_t i = 0; i < replay->size(); ++i) {
                if (wanted[i])
                    results[i] = *(*replay)[i]->texts();
                else
                    (*replay)[i]->run();
            }
            std::size_t next = 0;
            w.floor->textsFrom = [&](Floor::Statement&, const std::vector<Floor::Value>&) {
                const auto [i, keyFirst] = (*shown)[next++];
                return keyFirst ? withoutKey(std::move(results[i])) : std::move(results[i]);
            };
            bare(Sample);
            w.floor->textsFrom = nullptr;
        };
    }
    // Or, for rows shown at once, the replayed statement that gives them and how they are shown.
    auto atOnce = std::make_shared<std::pair<std::size_t, Action::ShownAtOnce>>();
    if (rowsAtOnce) {
        server.bare = [replay, atOnce](int) {
            std::vector<QStringList> rows;
            for (std::size_t i = 0; i < replay->size(); ++i) {
                if (i == atOnce->first)
                    rows = *(*replay)[i]->texts();
                else
                    (*replay)[i]->run();
            }
            atOnce->second.show(rows);
        };
    }
    server.check = [&w, a, replay, kind, table, shown, atOnce, throughTexts, rowsAtOnce]() -> QString {
        Answers& answers = *Answers::current();
        const int told = answers.failuresTold;
        std::vector<ServerStatements::Logged> logged;
        // The statements of a run after the first, as the timed runs send them: what the
        // connection asks once and keeps (a table's key) is no part of an action.
        try {
            if (a.prepare)
                a.prepare(Sample);
            a.ours(Sample);
        } catch (const std::exception& e) {
            return notYetText(QString::fromLocal8Bit(e.what()));
        }
        QCoreApplication::processEvents();
        if (a.tidy)
            a.tidy();
        if (a.prepare)
            a.prepare(Sample);
        try {
            const ServerStatements::Log log(
                [&logged](ServerStatements::Logged statement) { logged.push_back(std::move(statement)); });
            a.ours(Sample);
        } catch (const std::exception& e) {
            return notYetText(QString::fromLocal8Bit(e.what()));
        }
        QCoreApplication::processEvents();
        if (const QString failure = answers.takeFailure(); !failure.isEmpty())
            return notYetText(failure);
        if (answers.failuresTold != told)
            return notYetText(answers.lastFailureTold);
        const std::string ours = kind == Kind::Writes ? addedRows(w, table) : std::string();
        if (a.tidy)
            a.tidy();
        if (logged.empty())
            return QStringLiteral("%1: it sent nothing to the server").arg(QLatin1String(NotOnServerYet));

        replay->clear();
        for (ServerStatements::Logged& statement : logged)
            replay->push_back(&w.serverFloor->prepare(std::move(statement)));
        for (ServerFloor::Statement* statement : *replay) {
            std::vector<QByteArray> cells;
            statement->run(&cells);
            if (cells != statement->logged().cells)
                return QStringLiteral("the floor's rows of %1 differ from ours (%2 values against %3)")
                    .arg(QString::fromUtf8(statement->logged().text))
                    .arg(cells.size())
                    .arg(statement->logged().cells.size());
        }
        if (rowsAtOnce) {
            if (const QString failure = matchRowsAtOnce(a, *replay, *atOnce); !failure.isEmpty())
                return failure;
        }
        if (throughTexts) {
            if (const QString failure = matchShownRows(w, a, *replay, *shown); !failure.isEmpty())
                return failure;
        }
        const std::string floor = kind == Kind::Writes ? addedRows(w, table) : std::string();
        if (a.tidy)
            a.tidy();
        if (kind == Kind::Writes) {
            if (ours.empty())
                return QStringLiteral("nothing stored in %1").arg(QString::fromStdString(table));
            return ours == floor ? QString()
                                 : QStringLiteral("stored %1 against the floor's %2")
                                       .arg(QString::fromStdString(ours), QString::fromStdString(floor));
        }
        // The windows on the server must show what they show on a file of the same records;
        // until they do, the server's part is not done.
        const QString shown = a.check ? a.check() : QString();
        return shown.isEmpty() ? QString() : notYetText(QStringLiteral("it shows other than the file: ") + shown);
    };
    return server;
}

} // namespace

std::vector<NamedAction> serverActions(const QString& base)
{
    // What needs no database, and the saves measured against a file without the word index,
    // which a server does not keep, are the file's alone.
    const std::set<std::string> fileOnly = {"Hindi: names and addresses to Unicode",
        "Save: with the word index (floor: without)", "Save: 256 in a row with the word index (floor: without)"};
    const std::set<std::string> records
        = {"Entry window: save", "Search window: save", "Entry window: save of a look-alike"};
    std::vector<NamedAction> all = actions(base);
    for (NamedAction& named : findActions(base))
        all.push_back(std::move(named));
    for (NamedAction& named : labelActions(base))
        all.push_back(std::move(named));
    std::vector<NamedAction> server;
    for (NamedAction& named : all) {
        const std::string name = named.name;
        if (fileOnly.count(name))
            continue;
        Kind kind = Kind::Reads;
        std::string table;
        std::string picture;
        if (records.count(name)) {
            kind = Kind::Writes;
            table = "MstReco";
        } else if (name.rfind("Photo:", 0) == 0) {
            kind = Kind::Writes;
            table = "MstPic";
            picture = QFile::encodeName(largestPicture(base)).toStdString();
        } else if (name.rfind("Labels:", 0) == 0) {
            kind = Kind::Draws;
        }
        server.push_back({named.name,
            [make = named.make, kind, table, picture](World& w) { return onServer(w, make, kind, table, picture); },
            named.repetitions});
    }
    return server;
}
