#include "commands/ManPage.h"

#include "commands/Commands.h"

#include <QStringList>

#include <algorithm>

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
        const QString heading = QStringLiteral("kalvora %1 %2").arg(command->name(), command->usage());
        text += QStringLiteral(".SS \"%1\"\n").arg(roff(heading).replace(u'"', QStringLiteral("\\(dq")));
        text += roff(command->description()) + QStringLiteral(".\n");
        // The details' paragraphs are kept, their lines filled to the reader's width; a paragraph
        // indented in --help (a table, an example) keeps its lines.
        for (const QString& paragraph : command->details().split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
            const QStringList lines = paragraph.split(u'\n');
            if (std::all_of(lines.cbegin(), lines.cend(), [](const QString& line) { return line.startsWith(u' '); }))
                text += QStringLiteral(".PP\n.nf\n") + roff(paragraph) + QStringLiteral("\n.fi\n");
            else
                text += QStringLiteral(".PP\n") + roff(paragraph) + u'\n';
        }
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
