#pragma once

#include "Floor.h"

#include "ui/MessageBox.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class BareQt;
class FrmEntry;
class ServerFloor;
class FrmSearchUpdate;
namespace ui {
class ComboBox;
}

// Answers every message box at once, as an operator would: OK, No to "Are You Want To Sure ?"
// for the photo, and Yes to a record that looks like a stored one (counted). Ending the program and unhandled errors
// are recorded, not obeyed.
class Answers final : public ui::MessageBoxBackend {
public:
    Answers();
    ~Answers() override;
    ui::Answer show(const ui::Message& message) override;
    // The one that answers now, if any.
    static Answers* current();

    QString lastText;
    int lookAlikeQuestions = 0;
    // The messages that told of a failure or a refusal, and the last of them.
    int failuresTold = 0;
    QString lastFailureTold;
    // What went wrong inside the program since the last take(): empty when nothing.
    QString takeFailure();

private:
    QString m_failure;
};

// The program on one directory: its Entry and Search windows loaded and shown, and the floor's
// own connection to the same file. With a server's address the windows work on that database,
// which holds the same records; the floor's connection to it is serverFloor, and the file still
// answers the checks of what the windows show.
struct World {
    World(const QString& base, int records, const QString& server = {});
    ~World();

    int records;
    QString server;
    QString home;
    QString path;
    std::unique_ptr<Floor> floor;
    std::unique_ptr<ServerFloor> serverFloor;
    std::unique_ptr<ServerFloor> serverTidy; // removes what the runs added
    std::unique_ptr<FrmEntry> entry;
    std::unique_ptr<FrmSearchUpdate> search;
    std::unique_ptr<BareQt> bare;

    // Removes every record and photo the measurements added, so that the file holds its
    // records records again.
    void tidy();
};

// What one operator action is to the benchmark.
struct Action {
    // Puts the window in the state the action starts from; before each of our runs, untimed.
    std::function<void(int sample)> prepare;
    std::function<void(int sample)> ours;
    std::function<void(int sample)> floor;
    // For an action that fills a window: the floor's rows shown in plain Qt widgets (BareQt),
    // after its own untimed preparation.
    std::function<void(int sample)> barePrepare;
    std::function<void(int sample)> bare;
    // For an action whose plain widgets show at once rows that the file's floor reads a row at a
    // time (the Find window's lines): those rows, and how bare shows such rows after its key, so
    // that a floor + bare Qt can be made of a server statement that gives them all.
    struct ShownAtOnce {
        std::vector<QStringList> rows;
        std::function<void(const std::vector<QStringList>& rows)> show;
    };
    std::function<ShownAtOnce()> shownAtOnce;
    // After each run of any side, untimed.
    std::function<void()> tidy;
    // Runs both once and tells what differs between their results: empty when nothing.
    std::function<QString()> check;
};

template <typename T> T& control(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s in %s", name, qPrintable(window.objectName()));
    return *found;
}

// The position of the item that shows text, its spaces aside; there must be one.
int indexOf(const ui::ComboBox& list, const QString& text);

// Runs one of our handlers under the program's guard, as an event would.
void asEvent(const std::function<void()>& handler);
