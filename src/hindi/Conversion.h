#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Hindi between the Kruti Dev 010 encoding, in which the directory stores it, and Unicode.
namespace hindi {

// A place where a conversion could not be made in full. The text is converted all the same:
// what could not be converted stands in the result as it came.
struct Problem {
    enum class Kind {
        NotInLayout, // Kruti Dev: a character that is no code of the layout
        CannotWrite, // Unicode: a character that no code of the layout draws
        NoLetter, // a sign, a mark or a half form without the letter it goes with
        SecondVowelSign, // a vowel sign in a syllable that has one already
        SignRepeated, // a reph or anusvara twice over one syllable
        ReadsAsVisarga, // Unicode: a colon after a letter, which Kruti Dev text gives back as ः
        ReadsAsDoubleDanda, // Unicode: a danda before a danda, which Kruti Dev text gives back as ॥
    };
    Kind kind;
    qsizetype position; // in the text converted, in UTF-16 units
    qsizetype length = 1;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// One line for a person: "'×' (U+00D7) is no code of the Kruti Dev 010 layout".
QString describe(const Problem& problem, QStringView converted);

struct Converted {
    QString text;
    QList<Problem> problems;
};

// Kruti Dev 010 text (its Windows-1252 characters) to Unicode, in NFC. Codes that draw the same
// thing give the same text; the short i goes after its cluster and the reph before it; % is the
// visarga after a letter and a colon elsewhere; AA is ॥ and a lone A is ।.
Converted toUnicode(QStringView kruti);

// Unicode to Kruti Dev 010 text, each thing in the one way the operators' keyboard types it.
Converted toKrutiDev(QStringView unicode);

// Text typed or pasted where Kruti Dev 010 text is stored: with Unicode Devanagari in it, the
// whole text converted to Kruti Dev; else as it came (it is Kruti Dev already).
Converted asKrutiDev(const QString& typed);

} // namespace hindi
