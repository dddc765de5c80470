#pragma once

#include "data/Selection.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <stdexcept>

class Connection;
class QCommandLineParser;

// The options that choose records, for every command that takes a selection: --state, --city
// (with --state), --category and --sub-category, any of them together, none for every record.
// Each names a value as the directory stores it (Kruti Dev 010 text, as the Search and Update
// window shows it), as its Unicode Devanagari, or, for a Latin value, in any letter case;
// a category or sub-category also by its number.
namespace SelectionOptions {

QList<QCommandLineOption> options();

// The lines a command's --help gives the options.
QString details();

// A value the directory does not hold, or --city without --state.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Checks the options before the directory is opened. Throws Refused.
void check(const QCommandLineParser& parser);

// The selection the options name, found among the directory's own values. Throws Refused and
// RecordError.
Selection read(const QCommandLineParser& parser, Connection& connection);

// The stored values that a given value names: those equal to it (trailing spaces aside), else
// those whose Unicode is it, else, for a Latin value, those equal to it in another letter case.
QStringList matching(const QString& given, const QStringList& stored);

} // namespace SelectionOptions
