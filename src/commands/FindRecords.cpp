/*
 * Looks up records by words and prints them one a line. The arguments are joined, brought by
 * asTyped to the form the directory stores, split into words and then searched in one of two ways:
 * Latin words in several spellings, Kruti Dev words letter for letter. The exit status tells
 * found, nothing found and trouble apart.
 */
#include "commands/FindRecords.h"

#include "commands/DirectoryFile.h"

#include "data/Connection.h"
#include "data/Find.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

#include <QCommandLineParser>
#include <QIODevice>

#include <algorithm>
#include <cstdlib>

namespace {

const QCommandLineOption Hindi(
    QStringLiteral("hindi"), QStringLiteral("Takes the words as Kruti Dev 010 text, letter case and all"));

constexpr int NothingFound = 1;
constexpr int Trouble = 2;

// The small letters of the code page the Entry window types as capitals.
bool typedAsCapital(QChar c)
{
    // The letters a to z and 0xE0 to 0xFE have their capitals in the same code page, as do the
    // four single ones; 0xF7 is the division sign and has none. Calling toUpper on everything
    // would also change the micro sign 0xB5, whose capital lies outside the code page.
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7) || u == 0x161 || u == 0x153 || u == 0x17E
        || u == 0xFF;
}

QString asTyped(QString words, bool hindi)
{
    // Unicode Devanagari is looked for as the directory stores it.
    if (hindi::hasDevanagari(words))
        return hindi::toKrutiDev(words).text;
    // Kruti Dev gives the two cases of a letter different glyphs, so capitals would make it
    // another text.
    if (!hindi) {
        for (QChar& c : words) {
            if (typedAsCapital(c))
                c = c.toUpper();
        }
    }
    return words;
}

} // namespace

FindRecords::FindRecords()
    : Command(QStringLiteral("find"), QStringLiteral("Lists the records that the words find"),
        QStringLiteral("[--hindi] WORDS..."), {Hindi},
        QStringLiteral("Every word must begin a word of the name, address, city, district or state, in any order;\n"
                       "a word of digits the PIN, phone or mobile number, or be the serial number. Letters are\n"
                       "put in capitals as the Entry window types them, and also find the words written in small\n"
                       "letters or with capitals first (ram finds RAM, Ram and ram); --hindi takes them letter\n"
                       "for letter as Kruti Dev 010 text. Unicode Devanagari is looked for as its Kruti Dev 010\n"
                       "text. Prints the records newest first, at most 200, one a line, tab-separated: serial\n"
                       "number, salutation, name, city, state, mobile; the count on standard error. Exit status\n"
                       "0 when something was found, 1 when nothing, 2 when the directory file could not be\n"
                       "read.\n\n"
                       "Example: kalvora find ram jaipur"))
{
}

int FindRecords::execute(const QCommandLineParser& parser, Streams& streams) const
{
    const QString typed = parser.positionalArguments().join(u' ');
    const QStringList words = Find::wordsOf(asTyped(typed, parser.isSet(Hindi)));
    // Kruti Dev text, typed or converted, compares letter for letter.
    const bool latin = !parser.isSet(Hindi) && !hindi::hasDevanagari(typed);
    // An empty search answers Trouble, since 1 would tell a script that the search ran and found
    // nothing.
    if (words.isEmpty()) {
        fail(streams, QStringLiteral("say what to find: kalvora find WORDS..."));
        return Trouble;
    }
    Find::Result result;
    if (!onDirectory(streams, [&](Connection& connection) {
            result = latin ? Find::run(connection, hindi::latinSpellings(words)) : Find::run(connection, words);
        }))
        return Trouble;
    for (const Find::Line& line : result.lines) {
        // One arg call fills the five texts, so that a %3 inside a name is left alone.
        print(streams.out,
            QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                .arg(line.serialNumber)
                .arg(line.salutation, line.name, line.city, line.state, line.mobile));
    }
    print(streams.err, Find::totalText(result) + u'\n');
    return result.lines.empty() ? NothingFound : EXIT_SUCCESS;
}
