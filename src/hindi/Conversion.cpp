/*
 * Puts a conversion problem into words for a person, and sends typed text to the converter only
 * when it holds Devanagari.
 */
#include "hindi/Conversion.h"

#include "hindi/Devanagari.h"

#include <algorithm>

namespace hindi {

// converted is the text that went into the conversion, not its result, since the problem's
// position counts in it.
QString describe(const Problem& problem, QStringView converted)
{
    const QStringView piece = converted.mid(problem.position, problem.length);
    // A surrogate pair is read as one code point; a position past the end leaves the piece empty
    // and gives 0.
    const uint code = piece.isEmpty() ? 0 : piece.toUcs4().value(0);
    // Both places are filled in one pass, so a piece that itself holds %2 stays intact; × gives
    // D7, padded to 00D7.
    const QString named = QStringLiteral("'%1' (U+%2)")
                              .arg(piece.toString(), QString::number(code, 16).toUpper().rightJustified(4, u'0'));
    switch (problem.kind) {
    case Problem::Kind::NotInLayout:
        return named + QStringLiteral(" is no code of the Kruti Dev 010 layout");
    case Problem::Kind::CannotWrite:
        return named + QStringLiteral(" has no code in the Kruti Dev 010 layout");
    case Problem::Kind::NoLetter:
        return named + QStringLiteral(" has no letter to go with");
    case Problem::Kind::SecondVowelSign:
        return named + QStringLiteral(" is a second vowel sign on one letter");
    case Problem::Kind::SignRepeated:
        return named + QStringLiteral(" comes twice over one letter");
    case Problem::Kind::ReadsAsVisarga:
        return QStringLiteral("the colon after a letter would read back as the visarga \u0903");
    case Problem::Kind::ReadsAsDoubleDanda:
        return QStringLiteral("a danda after a danda would read back as \u0965");
    }
    return named;
}

Converted asKrutiDev(const QString& typed)
{
    if (std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return devanagari::isDevanagari(c.unicode()); }))
        return toKrutiDev(typed);
    return {typed, {}};
}

} // namespace hindi
