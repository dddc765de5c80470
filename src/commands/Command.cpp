#include "commands/Command.h"

#include "commands/DirectoryFile.h"
#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/RecordError.h"

#include <QCommandLineParser>
#include <QIODevice>

#include <cstdlib>

bool Command::onDirectory(Streams& streams, const std::function<void(Connection&)>& job) const
{
    const QString path = DatabaseLocation::database();
    if (!DatabaseLocation::exists(path)) {
        print(streams.err, QStringLiteral("kalvora %1: there is no directory file at %2\n").arg(m_name, path));
        return false;
    }
    try {
        Connection connection;
        DirectoryFile::open(connection, path);
        job(connection);
    } catch (const RecordError& error) {
        print(streams.err, QStringLiteral("kalvora %1: %2\n").arg(m_name, DirectoryFile::failure(error)));
        return false;
    }
    return true;
}

void Command::print(QIODevice& device, const QString& text)
{
    device.write(text.toUtf8());
}

Command::Command(QString name, QString description, QString usage, QList<QCommandLineOption> options, QString details)
    : m_name(std::move(name))
    , m_description(std::move(description))
    , m_usage(std::move(usage))
    , m_options(std::move(options))
    , m_details(std::move(details))
{
}

QString Command::optionNames(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    return names.join(QStringLiteral(", "));
}

QString Command::help() const
{
    QString text = QStringLiteral("Usage: kalvora %1 %2\n\n%3.\n").arg(m_name, m_usage, m_description);
    if (!m_details.isEmpty())
        text += u'\n' + m_details + u'\n';
    text += QStringLiteral("\nOptions:\n");
    QList<std::pair<QString, QString>> lines;
    qsizetype width = 0;
    for (const QCommandLineOption& option : m_options) {
        lines.append({optionNames(option), option.description()});
        width = std::max(width, lines.last().first.size());
    }
    lines.append({QStringLiteral("-h, --help"), QStringLiteral("Shows this help")});
    width = std::max(width, lines.last().first.size());
    for (const auto& [names, description] : lines)
        text += QStringLiteral("  %1  %2\n").arg(names.leftJustified(width), description);
    return text;
}

int Command::run(const QStringList& arguments, Streams& streams) const
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(m_options);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QString());
    parser.addOption(helpOption);
    if (!parser.parse(arguments))
        return fail(streams, parser.errorText());
    if (parser.isSet(helpOption)) {
        print(streams.out, help());
        return EXIT_SUCCESS;
    }
    if (!takesArguments() && !parser.positionalArguments().isEmpty())
        return fail(
            streams, QStringLiteral("'%1' is no option of %2").arg(parser.positionalArguments().first(), m_name));
    return execute(parser, streams);
}

int Command::fail(Streams& streams, const QString& message) const
{
    print(streams.err, QStringLiteral("kalvora %1: %2\nkalvora %1 --help lists its options.\n").arg(m_name, message));
    return EXIT_FAILURE;
}
