#include "hindi/RecordScript.h"

#include "hindi/Conversion.h"
#include "hindi/Devanagari.h"

#include <algorithm>

namespace hindi {

namespace {

bool isSmall(QChar c)
{
    return c >= u'a' && c <= u'z';
}

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isLatinVowel(QChar c)
{
    return QStringView(u"aeiouAEIOU").contains(c);
}

bool isConsonantLetter(QChar c)
{
    return (isSmall(c) || isCapital(c)) && !isLatinVowel(c) && c != u'y' && c != u'Y';
}

// Codes that Kruti Dev text types for letters and signs, and Latin spelling has no use for next to
// a letter.
bool isKrutiSymbol(QChar c)
{
    return QStringView(u";[]{}~`\"\\|^*=<>+").contains(c);
}

// The half forms that the aa stem k completes: 'k is श, /k is ध, .k is ण.
bool isHalfBeforeStem(QChar c)
{
    return QStringView(u"'\"/.?[{").contains(c);
}

// How strongly one word reads as Kruti Dev text (above 0) or as Latin (below 0).
int wordScore(QStringView word)
{
    int letters = 0;
    int capitals = 0;
    int vowels = 0;
    int run = 0;
    int longestRun = 0;
    int score = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        const QChar before = i > 0 ? word[i - 1] : QChar();
        const QChar after = i + 1 < word.size() ? word[i + 1] : QChar();
        if (isSmall(c) || isCapital(c)) {
            ++letters;
            capitals += isCapital(c);
            vowels += isLatinVowel(c);
        }
        run = isConsonantLetter(c) ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
        if (c.unicode() >= 0x80)
            score += 3; // the Windows-1252 upper half: Kruti Dev's vowels, conjuncts and signs
        else if (isKrutiSymbol(c) && (before.isLetter() || after.isLetter()))
            score += 3;
        else if (c == u'k' && isHalfBeforeStem(before))
            score += 3;
        else if (isCapital(c) && isSmall(before))
            score += 2; // a half form inside a word, as in mRrj
        else if (c == u'k'
            && (isCapital(before) || (isConsonantLetter(before) && !QStringView(u"cnrlsk").contains(before))))
            score += 2; // the aa sign after a letter: jk, dk, xk, Hk
        else if ((c == u'v' || c == u'f') && isConsonantLetter(after)
            && !(c == u'f' && (after == u'l' || after == u'r')))
            score += 2; // अ before the aa sign (vk), the short i before its letter (fn)
        else if (c == u'q' && isSmall(after) && !QStringView(u"uab").contains(after))
            score += 1; // the u sign, as in dqekj; Latin has Iqbal and Qazi
    }
    if (letters < 2)
        return score;
    if (capitals == letters && score == 0)
        return -4; // the Entry window types names, addresses and cities in capitals
    if (longestRun >= 4)
        score += 2;
    if (vowels == 0)
        score += 1;
    // Latin spelling seldom reads as whole Kruti Dev syllables.
    if (!toUnicode(word).problems.isEmpty())
        score -= 2;
    return score;
}

struct Votes {
    int kruti = 0;
    int latin = 0;
};

void vote(QStringView text, Votes& votes)
{
    for (const QStringView word : text.split(u' ', Qt::SkipEmptyParts)) {
        for (const QStringView line : word.split(u'\n', Qt::SkipEmptyParts)) {
            const int score = wordScore(line.trimmed());
            votes.kruti += score > 0;
            votes.latin += score < 0;
        }
    }
}

} // namespace

Script recordScript(const RecordTexts& record)
{
    const QString* texts[] = {&record.name, &record.address, &record.city, &record.district, &record.state};
    for (const QString* text : texts) {
        if (hasDevanagari(*text))
            return Script::Devanagari;
    }
    Votes votes;
    for (const QString* text : texts)
        vote(*text, votes);
    if (votes.kruti != votes.latin)
        return votes.kruti > votes.latin ? Script::KrutiDev : Script::Latin;
    if (hasDevanagari(record.salutation))
        return Script::Devanagari;
    Votes salutation;
    vote(record.salutation, salutation);
    return salutation.kruti > salutation.latin ? Script::KrutiDev : Script::Latin;
}

} // namespace hindi

bool hindi::hasDevanagari(const QString& text)
{
    for (const QChar c : text) {
        if (devanagari::isDevanagari(c.unicode()))
            return true;
    }
    return false;
}
