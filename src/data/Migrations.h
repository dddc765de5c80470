#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The numbered steps that bring a file from the schema it was made with to the one this program
// knows. A file's version (PRAGMA user_version) is the number of the last step it has had; files
// made before the first step have 0.
namespace Migrations {

struct Migration {
    int version;
    // What the step does, as the progress shows it.
    QString what;
    QStringList statements;
    // A file that cannot be written may be read without this step (it only adds speed, or its
    // stand-in below takes its place).
    bool optionalForReading;
    // Run instead of the step on a file that is read without it: temporary tables in place of
    // the step's, so that the queries find what they read.
    QStringList readingStandIn = {};
};

const std::vector<Migration>& all();

// Told of each step an upgrade runs; may end the upgrade while a step runs.
class Observer {
public:
    virtual ~Observer() = default;
    // Before each step: its place among the steps this upgrade runs (from 1), their count, and
    // what it does.
    virtual void starting(int step, int steps, const QString& what) = 0;
    // Asked again and again while a step runs: true ends the upgrade, the step rolled back.
    virtual bool cancelled() const { return false; }
};

// Tells each step on standard error, for a program without windows.
class StandardErrorObserver final : public Observer {
public:
    void starting(int step, int steps, const QString& what) override;
};

// The version this program makes and reads.
int latest();

} // namespace Migrations
