/*
 * Sets up what a benchmark needs to drive the program: a World brings it up on one directory, and
 * an Answers takes the operator's place at its message boxes. Answers hooks itself into the ui
 * layer and keeps errors as text until takeFailure collects them. World chooses the database,
 * opens the floor's connections, removes leftover rows, then loads the windows. Those hooks, the
 * home folder and the database choice belong to the whole process, so one of each lives at a time,
 * Answers first.
 */
#include "World.h"

#include "BareQt.h"

#include "Directory.h"
#include "Server.h"

#include "data/Conversions.h"
#include "data/DatabaseLocation.h"
#include "module1/Module1.h"
#include "ui/Application.h"
#include "ui/ComboBox.h"
#include "windows/FrmEntry.h"
#include "windows/FrmSearchUpdate.h"

#include <QFile>

#include <stdexcept>

namespace {

Answers* g_answers = nullptr;

} // namespace

Answers::Answers()
{
    g_answers = this;
    ui::setMessageBoxBackend(this);
    ui::setEnder([](int code) {
        if (g_answers)
            g_answers->m_failure = QStringLiteral("the program ended itself (exit code %1) after: %2")
                                       .arg(code)
                                       .arg(g_answers->lastText);
    });
    // The exception is rethrown to read its message. A later failure replaces an earlier one, so
    // takeFailure gives the last.
    ui::setUnhandledErrorHandler([](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            if (g_answers)
                g_answers->m_failure = QStringLiteral("unhandled error: %1").arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            if (g_answers)
                g_answers->m_failure = QStringLiteral("unhandled error");
        }
    });
}

Answers::~Answers()
{
    ui::setMessageBoxBackend(nullptr);
    ui::setEnder({});
    ui::setUnhandledErrorHandler({});
    g_answers = nullptr;
}

ui::Answer Answers::show(const ui::Message& message)
{
    lastText = message.text;
    if (message.icon == ui::Icon::Critical || message.icon == ui::Icon::Exclamation) {
        ++failuresTold;
        lastFailureTold = message.text;
    }
    // Tested before the buttons: a YesNo box would otherwise get No below.
    if (message.text.endsWith(QStringLiteral(" Save anyway?"))) {
        ++lookAlikeQuestions;
        return ui::Answer::Yes;
    }
    return message.buttons == ui::Buttons::YesNo ? ui::Answer::No : ui::Answer::Ok;
}

Answers* Answers::current()
{
    return g_answers;
}

QString Answers::takeFailure()
{
    QString failure;
    // The swap also clears the member, so each failure is handed out once.
    std::swap(failure, m_failure);
    return failure;
}

int indexOf(const ui::ComboBox& list, const QString& text)
{
    for (int i = 0; i < list.listCount(); ++i) {
        if (TrimSpaces(list.itemText(i)) == text)
            return i;
    }
    qFatal("%s is not in %s", qPrintable(text), qPrintable(list.objectName()));
}

void asEvent(const std::function<void()>& handler)
{
    ui::runEvent(handler);
}

World::World(const QString& base, int records, const QString& server)
    : records(records)
    , server(server)
{
    home = Directory::ensure(base, records);
    path = home + QStringLiteral("/kalvora/Kalvora.db");
    // Whatever is still open is closed before the home folder and the database change.
    Module1::CloseDatabase();
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    DatabaseLocation::chooseDatabase(server);
    floor = std::make_unique<Floor>(path);
    if (!server.isEmpty()) {
        serverFloor = std::make_unique<ServerFloor>(server);
        // The rows a run added go through a session of its own: a tidy on the floor's session
        // would have that session awake and its caches warm for the floor's next run, not ours.
        serverTidy = std::make_unique<ServerFloor>(server);
    }
    // Rows left by a run that was cut short go before the windows load.
    tidy();

    entry = std::make_unique<FrmEntry>();
    asEvent([this] { entry->Form_Load(); });
    entry->show();
    search = std::make_unique<FrmSearchUpdate>();
    asEvent([this] { search->Form_Load(); });
    search->show();
    bare = std::make_unique<BareQt>();
}

World::~World()
{
    // The windows go before the database they work on is closed.
    bare.reset();
    search.reset();
    entry.reset();
    Module1::CloseDatabase();
    DatabaseLocation::chooseDatabase({});
}

void World::tidy()
{
    // The directory's own keys end at records: with 10000, rows from 10001 on are deleted.
    const std::string records = std::to_string(this->records);
    if (serverFloor) {
        serverTidy->exec("DELETE FROM MstReco WHERE Id > " + records);
        serverTidy->exec("DELETE FROM MstPic WHERE Code > " + records);
        return;
    }
    floor->exec(("DELETE FROM MstReco WHERE Id > " + records).c_str());
    floor->exec(("DELETE FROM MstPic WHERE Code > " + records).c_str());
}
