#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Connection;
class QCommandLineParser;
class QIODevice;

// The standard streams a command reads and writes.
struct Streams {
    QIODevice& in;
    QIODevice& out;
    QIODevice& err;
};

// The exit status of a job done as far as it could go, what it could not do told on standard
// error; EXIT_SUCCESS and EXIT_FAILURE are the others.
constexpr int ExitIncomplete = 2;

// One command of `kalvora COMMAND ...`: its name, what --help says of it, its options, and what
// it does with them.
class Command {
public:
    // The description is the line --help gives it among the commands; the details, when there are
    // any, follow it in the command's own --help.
    Command(QString name, QString description, QString usage, QList<QCommandLineOption> options, QString details = {});
    virtual ~Command() = default;

    const QString& name() const { return m_name; }
    const QString& description() const { return m_description; }
    const QString& usage() const { return m_usage; }
    const QString& details() const { return m_details; }
    const QList<QCommandLineOption>& options() const { return m_options; }

    // What `kalvora COMMAND --help` prints: the usage, the description and each option.
    QString help() const;

    // An option's names as --help shows them ("-o, --out").
    static QString optionNames(const QCommandLineOption& option);

    // Writes text as UTF-8.
    static void print(QIODevice& device, const QString& text);

    // Runs the command; the arguments begin with its name. Returns the exit status.
    int run(const QStringList& arguments, Streams& streams) const;

protected:
    // Does the command's work, once its options are read and --help is answered.
    virtual int execute(const QCommandLineParser& parser, Streams& streams) const = 0;

    // Whether the command takes arguments besides its options; one that does not refuses them.
    virtual bool takesArguments() const { return false; }

    // Runs job on the directory file, which a command never makes: false, told on standard error
    // after the command's name, when there is none or it cannot be opened or read.
    bool onDirectory(Streams& streams, const std::function<void(Connection&)>& job) const;

    // Names the command before a message on standard error and returns the status for it.
    int fail(Streams& streams, const QString& message) const;

private:
    QString m_name;
    QString m_description;
    QString m_usage;
    QList<QCommandLineOption> m_options;
    QString m_details;
};
