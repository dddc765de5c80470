#include "commands/ManPage.h"

#include "commands/Commands.h"

#include <QStringList>

namespace Commands {

namespace {

// Text as roff prints it: a backslash is an escape there, a dot or an apostrophe beginning a line a
// request, and a hyphen may become a dash where an option needs the minus that a shell types.
QString roff(const QString& text)
{
    QString escaped;
    for (QChar c : text) {
        if (c == u'\\')
            escaped += QStringLiteral("\\e");
        else if (c == u'-')
            escaped += QStringLiteral("\\-");
        else
            escaped += c;
    }
    QStringList lines = escaped.split(u'\n');
    for (QString& line : lines) {
        if (line.startsWith(u'.') || line.startsWith(u'\''))
            line.prepend(QStringLiteral("\\&"));
    }
    return lines.join(u'\n');
}

} // namespace

QString manPageCommands()
{
    QString text;
    for (const std::unique_ptr<Command>& command : all()) {
        text += QStringLiteral(".SS \"%1\"\n")
                    .arg(roff(QStringLiteral("kalvora %1 %2").arg(command->name(), command->usage())));
        text += roff(command->description()) + QStringLiteral(".\n");
        // The details' paragraphs are kept; their lines are filled to the reader's width.
        for (const QString& paragraph : command->details().split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
            text += QStringLiteral(".PP\n") + roff(paragraph) + u'\n';
        for (const QCommandLineOption& option : command->options())
            text += QStringLiteral(".TP\n.B %1\n%2\n")
                        .arg(roff(Command::optionNames(option)), roff(option.description()));
    }
    return text;
}

QString manPage(QString page, const QString& version, const QString& date)
{
    page.replace(QStringLiteral("@VERSION@"), version).replace(QStringLiteral("@DATE@"), date);
    return page.replace(QStringLiteral("@COMMANDS@\n"), manPageCommands());
}

} // namespace Commands
