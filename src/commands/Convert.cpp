#include "commands/Convert.h"

#include "hindi/Conversion.h"

#include <QCommandLineParser>
#include <QIODevice>
#include <QStringDecoder>

#include <cstdlib>

namespace {

const QCommandLineOption ToUnicode(
    QStringLiteral("to-unicode"), QStringLiteral("Reads Kruti Dev 010 text, writes Unicode"));
const QCommandLineOption ToKruti(
    QStringLiteral("to-kruti"), QStringLiteral("Reads Unicode, writes Kruti Dev 010 text"));

} // namespace

Convert::Convert()
    : Command(QStringLiteral("convert"), QStringLiteral("Converts Hindi text between Kruti Dev 010 and Unicode"),
        QStringLiteral("--to-unicode | --to-kruti"), {ToUnicode, ToKruti},
        QStringLiteral("Reads standard input and writes standard output line by line, UTF-8 on both sides: Kruti\n"
                       "Dev 010 text as its Windows-1252 characters, the way the directory file stores them.\n"
                       "A line that cannot be converted in full is written as far as it goes and named on\n"
                       "standard error with its line number; the exit status is then 2.\n\n"
                       "Example: printf 'Hkkjr\\n' | kalvora convert --to-unicode     prints \u092D\u093E\u0930\u0924"))
{
}

int Convert::execute(const QCommandLineParser& parser, Streams& streams) const
{
    if (parser.isSet(ToUnicode) == parser.isSet(ToKruti))
        return fail(streams, QStringLiteral("say which way: --to-unicode or --to-kruti"));
    const auto convert = parser.isSet(ToUnicode) ? hindi::toUnicode : hindi::toKrutiDev;

    int status = EXIT_SUCCESS;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    for (qint64 number = 1;; ++number) {
        QByteArray line = streams.in.readLine();
        if (line.isEmpty())
            break;
        // The line's end is written back as it came.
        qsizetype end = line.size();
        if (line.endsWith('\n'))
            --end;
        if (end > 0 && line[end - 1] == '\r')
            --end;
        const QByteArray ending = line.mid(end);
        line.truncate(end);

        const QString text = decoder.decode(line);
        if (decoder.hasError()) {
            decoder.resetState();
            print(streams.err,
                QStringLiteral("kalvora convert: line %1 is no UTF-8 text; it is written as it came\n").arg(number));
            streams.out.write(line + ending);
            status = ExitIncomplete;
            continue;
        }
        const hindi::Converted converted = convert(text);
        streams.out.write(converted.text.toUtf8() + ending);
        for (const hindi::Problem& problem : converted.problems) {
            print(streams.err,
                QStringLiteral("kalvora convert: line %1, column %2: %3\n")
                    .arg(number)
                    .arg(problem.position + 1)
                    .arg(hindi::describe(problem, text)));
            status = ExitIncomplete;
        }
    }
    return status;
}
