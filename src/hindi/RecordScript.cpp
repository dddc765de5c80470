#include "hindi/RecordScript.h"

#include "hindi/Conversion.h"
#include "hindi/Devanagari.h"

#include <algorithm>
#include <array>
#include <string_view>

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

// A set of ASCII characters as a table, since every character of every record's words is asked
// about.
class CharSet {
public:
    constexpr explicit CharSet(std::string_view set)
    {
        for (const char c : set)
            m_has[std::size_t(uchar(c))] = true;
    }
    constexpr bool has(char16_t c) const { return c < 0x80 && m_has[c]; }

private:
    std::array<bool, 128> m_has{};
};

bool isOneOf(QChar c, const CharSet& set)
{
    return set.has(c.unicode());
}

constexpr CharSet NoAaAfter("cnrlsk");
constexpr CharSet NoUAfter("uab");

bool isLatinVowel(QChar c)
{
    switch (c.unicode()) {
    case u'a':
    case u'e':
    case u'i':
    case u'o':
    case u'u':
    case u'A':
    case u'E':
    case u'I':
    case u'O':
    case u'U':
        return true;
    default:
        return false;
    }
}

bool isConsonantLetter(QChar c)
{
    return (isSmall(c) || isCapital(c)) && !isLatinVowel(c) && c != u'y' && c != u'Y';
}

// Codes that Kruti Dev text types for letters and signs, and Latin spelling has no use for next to
// a letter.
constexpr CharSet KrutiSymbols(";[]{}~`\"\\|^*=<>+");

bool isKrutiSymbol(QChar c)
{
    return isOneOf(c, KrutiSymbols);
}

// The half forms that the aa stem k completes: 'k is श, /k is ध, .k is ण.
bool isHalfBeforeStem(QChar c)
{
    static constexpr CharSet HalfForms("'\"/.?[{");
    return isOneOf(c, HalfForms);
}

// How strongly one word reads as Kruti Dev text (above 0) or as Latin (below 0); syllables(word)
// tells whether it converts without a problem.
template <typename Syllables> int wordScore(QStringView word, Syllables syllables)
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
        else if (c == u'k' && (isCapital(before) || (isConsonantLetter(before) && !isOneOf(before, NoAaAfter))))
            score += 2; // the aa sign after a letter: jk, dk, xk, Hk
        else if ((c == u'v' || c == u'f') && isConsonantLetter(after)
            && !(c == u'f' && (after == u'l' || after == u'r')))
            score += 2; // अ before the aa sign (vk), the short i before its letter (fn)
        else if (c == u'q' && isSmall(after) && !isOneOf(after, NoUAfter))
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
    // Latin spelling seldom reads as whole Kruti Dev syllables; a score of 3 stays Kruti Dev anyway.
    if (score < 3 && !syllables(word))
        score -= 2;
    return score;
}

// Each word of the text, between spaces and line feeds, counted; without splitting into lists,
// since every text of every record is read so.
template <typename Syllables> void vote(QStringView text, ScriptVotes& votes, Syllables syllables)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u' ' && text[i] != u'\n')
            continue;
        if (i > start) {
            const int score = wordScore(text.sliced(start, i - start).trimmed(), syllables);
            votes.kruti += score > 0;
            votes.latin += score < 0;
        }
        start = i + 1;
    }
}

bool convertsWhole(QStringView word)
{
    return toUnicode(word).problems.isEmpty();
}

template <typename Syllables = bool (*)(QStringView)>
ScriptVotes votesOf(const QString& text, Syllables syllables = convertsWhole)
{
    ScriptVotes votes;
    vote(text, votes, syllables);
    return votes;
}

template <typename Votes> Script scriptOf(const RecordTexts& record, Votes votesOf)
{
    const QString* texts[] = {&record.name, &record.address, &record.city, &record.district, &record.state};
    for (const QString* text : texts) {
        if (hasDevanagari(*text))
            return Script::Devanagari;
    }
    ScriptVotes votes;
    for (const QString* text : texts) {
        const ScriptVotes& more
            = votesOf(*text, text == &record.city || text == &record.district || text == &record.state);
        votes.kruti += more.kruti;
        votes.latin += more.latin;
    }
    if (votes.kruti != votes.latin)
        return votes.kruti > votes.latin ? Script::KrutiDev : Script::Latin;
    if (hasDevanagari(record.salutation))
        return Script::Devanagari;
    const ScriptVotes& salutation = votesOf(record.salutation, true);
    return salutation.kruti > salutation.latin ? Script::KrutiDev : Script::Latin;
}

} // namespace

Script recordScript(const RecordTexts& record)
{
    return scriptOf(record, [](const QString& text, bool) { return votesOf(text); });
}

Script RecordScripts::of(const RecordTexts& record)
{
    // Bounded: a directory of a million different cities does not keep them all.
    constexpr std::size_t Most = 20000;
    // The words of names and addresses repeat where the texts do not.
    auto syllables = [this](QStringView word) {
        if (const auto found = m_syllables.constFind(QString::fromRawData(word.data(), word.size()));
            found != m_syllables.cend())
            return *found;
        if (std::size_t(m_syllables.size()) >= Most)
            m_syllables.clear();
        return *m_syllables.emplace(word.toString(), convertsWhole(word));
    };
    return scriptOf(record, [&](const QString& text, bool repeats) {
        if (!repeats)
            return votesOf(text, syllables);
        if (const auto found = m_votes.constFind(text); found != m_votes.cend())
            return *found;
        if (std::size_t(m_votes.size()) >= Most)
            m_votes.clear();
        return *m_votes.emplace(text, votesOf(text, syllables));
    });
}

} // namespace hindi

bool hindi::votesLatinOnly(QByteArrayView utf8)
{
    // Below 0x80, with no small letter and none of isKrutiSymbol's characters, a word scores 0: it
    // votes Latin (its letters are all capitals) or not at all.
    static constexpr auto Safe = [] {
        std::array<bool, 128> safe{};
        for (char16_t c = 0; c < 128; ++c)
            safe[c] = !(c >= 'a' && c <= 'z') && !KrutiSymbols.has(c);
        return safe;
    }();
    for (const char c : utf8) {
        if (uchar(c) >= 0x80 || !Safe[uchar(c)])
            return false;
    }
    return true;
}

QList<QStringList> hindi::latinSpellings(const QStringList& words)
{
    QList<QStringList> all;
    for (const QString& word : words) {
        QStringList spellings{word};
        QString parts = word;
        QString small = word;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (!isCapital(word[i]))
                continue;
            small[i] = word[i].toLower();
            if (i > 0 && (isCapital(word[i - 1]) || isSmall(word[i - 1])))
                parts[i] = small[i];
        }
        for (const QString& spelling : {parts, small}) {
            if (!spellings.contains(spelling) && wordScore(spelling, convertsWhole) <= 0)
                spellings.append(spelling);
        }
        all.append(spellings);
    }
    return all;
}

bool hindi::hasDevanagari(const QString& text)
{
    for (const QChar c : text) {
        if (devanagari::isDevanagari(c.unicode()))
            return true;
    }
    return false;
}
