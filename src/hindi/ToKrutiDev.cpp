#include "hindi/Conversion.h"

#include "hindi/Devanagari.h"
#include "hindi/Output.h"
#include "hindi/Pieces.h"

#include <array>
#include <limits>

namespace hindi {

using namespace devanagari;

namespace {

// How the letter before a virama joins the next one: as the font's shaping would, as a half form
// (ZWJ asks for it), or with the virama shown (ZWNJ).
enum class Join : quint8 { Auto, Half, Explicit };

struct Letter {
    char16_t base = 0;
    bool nukta = false;
    Join joinAfter = Join::Auto;
};

// Longer clusters are written as several, joined by the virama code.
constexpr int MaxLetters = 8;
constexpr int Impossible = std::numeric_limits<int>::max() / 4;

// How a run of letters is drawn in full: its own code, or its half form completed by the aa stem.
struct Full {
    const Piece* piece;
    bool nukta; // the code is the letter's without its nukta, written after it
    bool stem; // the code is a half form that the aa stem completes
    int cost;
};
constexpr Full NoFull = {nullptr, false, false, Impossible};

struct Half {
    const Piece* piece;
    bool nukta;
    int cost;
};
constexpr Half NoHalf = {nullptr, false, Impossible};

// One way to draw letters i..j of a cluster, and what follows it.
struct Step {
    enum Kind { FullLast, WithSign, PostBase, HalfForm, FullVirama } kind;
    int to;
    Full full;
    Half half;
    const Piece* post;
};

// Writes Unicode as Kruti Dev text: a syllable at a time, each cluster in the fewest codes.
class Writer {
public:
    explicit Writer(QStringView unicode)
        : m_in(unicode)
        , m_pieces(Pieces::instance())
        , m_shortI(m_pieces.typed(u"\u093F"))
        , m_reph(m_pieces.typed(u"\u0930\u094D"))
        , m_stem(m_pieces.typed(u"\u093E"))
        , m_nukta(m_pieces.typed(u"\u093C"))
        , m_virama(m_pieces.typed(u"\u094D"))
        , m_colon(m_pieces.typed(u":"))
        , m_danda(m_pieces.typed(u"\u0964"))
        // Nothing takes more than three codes a UTF-16 unit: ओ is vks, ख़ is [+k.
        , m_out(3 * unicode.size() + 8)
    {
    }

    Converted run()
    {
        qsizetype at = 0;
        while (at < m_in.size())
            at = step(at);
        return {m_out.take(), std::move(m_problems)};
    }

private:
    qsizetype step(qsizetype at)
    {
        const char16_t c = m_in[at].unicode();
        const bool afterLetter = m_afterLetter;
        const bool afterDanda = m_afterDanda;
        m_afterLetter = m_afterDanda = false;
        if (isConsonant(c))
            return syllable(at);
        if (isIndependentVowel(c))
            return vowel(at);
        if (c == Visarga || c == Anusvara || c == Candrabindu || c == Nukta || c == Virama || isVowelSign(c)) {
            // A sign that no letter carries: written where it stands.
            const qsizetype problems = m_problems.size();
            writeSign(c, at);
            if (m_problems.size() == problems)
                m_problems.append({Problem::Kind::NoLetter, at});
            return at + 1;
        }
        if (c == u':') {
            if (afterLetter)
                m_problems.append({Problem::Kind::ReadsAsVisarga, at});
            write(m_colon);
            return at + 1;
        }
        if (c == Danda || c == DoubleDanda) {
            if (afterDanda)
                m_problems.append({Problem::Kind::ReadsAsDoubleDanda, at});
            write(m_danda);
            if (c == DoubleDanda)
                write(m_danda);
            m_afterDanda = c == Danda;
            return at + 1;
        }
        const Piece* piece = m_pieces.typed(QStringView(&c, 1));
        if (piece && piece->kind == PieceKind::Text) {
            write(piece);
            return at + 1;
        }
        return passThrough(at);
    }

    qsizetype passThrough(qsizetype at)
    {
        const char16_t c = m_in[at].unicode();
        const qsizetype length
            = QChar::isHighSurrogate(c) && at + 1 < m_in.size() && m_in[at + 1].isLowSurrogate() ? 2 : 1;
        m_out.append(m_in.mid(at, length));
        // Line ends and tabs are no text of the layout; anything else would show as something else.
        if (c >= 0x20 && c != 0x7F)
            m_problems.append({Problem::Kind::CannotWrite, at, length});
        return at + length;
    }

    qsizetype vowel(qsizetype at)
    {
        const char16_t c = m_in[at].unicode();
        const Piece* piece = m_pieces.typed(QStringView(&c, 1));
        const VowelParts* parts = partsOfVowel(c);
        if (piece && piece->kind == PieceKind::Vowel) {
            write(piece);
        } else if (const Piece* base = parts ? m_pieces.typed(QStringView(&parts->base, 1)) : nullptr) {
            write(base);
            if (parts->sign)
                writeSign(parts->sign, at);
            else
                write(m_reph);
        } else {
            return passThrough(at);
        }
        const qsizetype end = marks(at + 1);
        m_afterLetter = true;
        return end;
    }

    qsizetype syllable(qsizetype at)
    {
        std::array<Letter, MaxLetters> letters;
        int count = 0;
        bool dead = false;
        qsizetype pos = at;
        for (;;) {
            pos = readLetter(pos, letters[count++]);
            if (pos >= m_in.size() || m_in[pos] != Virama)
                break;
            qsizetype next = pos + 1;
            Join join = Join::Auto;
            if (next < m_in.size() && (m_in[next] == Zwj || m_in[next] == Zwnj)) {
                join = m_in[next] == Zwj ? Join::Half : Join::Explicit;
                ++next;
            }
            if (next < m_in.size() && isConsonant(m_in[next].unicode()) && count < MaxLetters) {
                letters[count - 1].joinAfter = join;
                pos = next;
                continue;
            }
            dead = true;
            ++pos;
            break;
        }
        char16_t vowel = 0;
        qsizetype vowelAt = pos;
        if (!dead && pos < m_in.size() && isVowelSign(m_in[pos].unicode()))
            vowel = m_in[pos++].unicode();

        // र् before another letter is the reph, drawn over the syllable and typed after it.
        int first = 0;
        const bool reph
            = count >= 2 && letters[0].base == Ra && !letters[0].nukta && letters[0].joinAfter != Join::Explicit;
        if (reph)
            first = 1;

        if (vowel == ISign)
            write(m_shortI);
        const bool signWritten = cluster(letters, first, count, dead, vowel == ISign ? 0 : vowel, at);
        if (vowel && vowel != ISign && !signWritten)
            writeSign(vowel, vowelAt);
        if (reph)
            write(m_reph);
        const qsizetype end = marks(pos);
        m_afterLetter = true;
        return end;
    }

    qsizetype readLetter(qsizetype pos, Letter& letter) const
    {
        const char16_t c = m_in[pos++].unicode();
        if (const char16_t base = withoutNukta(c)) {
            letter = {base, true};
            return pos;
        }
        letter = {c, false};
        if (pos < m_in.size() && m_in[pos] == Nukta) {
            letter.nukta = true;
            ++pos;
        }
        return pos;
    }

    qsizetype marks(qsizetype pos)
    {
        while (pos < m_in.size()) {
            const char16_t c = m_in[pos].unicode();
            if (c == Visarga)
                write(m_colon);
            else if (c == Anusvara || c == Candrabindu)
                write(m_pieces.typed(QStringView(&c, 1)));
            else
                break;
            ++pos;
        }
        return pos;
    }

    // Writes letters first..count-1; says whether a code of them carried the vowel sign too.
    bool cluster(
        const std::array<Letter, MaxLetters>& letters, int first, int count, bool dead, char16_t vowel, qsizetype at)
    {
        const int vowelCost = signCost(vowel);
        // Filled from the end: the way to draw letters i.. and what it costs in codes. The steps are
        // set before they are read; only the costs need a start.
        std::array<Step, MaxLetters> best;
        std::array<int, MaxLetters> costs;
        costs.fill(Impossible);
        for (int i = count - 1; i >= first; --i) {
            Step& choice = best[i];
            int& cost = costs[i];
            auto consider = [&choice, &cost](const Step& step, int stepCost) {
                if (stepCost < cost) {
                    choice = step;
                    cost = stepCost;
                }
            };
            const bool conjunct = i + 1 < count && m_pieces.beginsConjunct(letters[i].base, letters[i + 1].base);
            for (int j = count - 1; j >= i; --j) {
                if (j > i && (!conjunct || !joinsFreely(letters, i, j)))
                    continue;
                const Full full = fullForm(letters, i, j);
                if (j == count - 1) {
                    if (vowel && !dead) {
                        if (const Piece* piece = withSign(letters, i, j, vowel))
                            consider({Step::WithSign, j, {piece, false, false, 1}, NoHalf, nullptr}, 1);
                    }
                    consider({Step::FullLast, j, full, NoHalf, nullptr}, full.cost + (dead ? 1 : vowelCost));
                    continue;
                }
                const int rest = costs[j + 1];
                const Letter& next = letters[j + 1];
                // Rakar and ya-phala follow one letter, whose shape picks the piece.
                if (i == j && j + 1 == count - 1 && !dead && !next.nukta && letters[j].joinAfter == Join::Auto) {
                    const char16_t* post = next.base == Ra ? u"\u094D\u0930"
                        : next.base == 0x092F              ? u"\u094D\u092F"
                                                           : nullptr;
                    if (const Piece* piece = post ? m_pieces.postBase(post, letters[j].base) : nullptr)
                        consider({Step::PostBase, j, full, NoHalf, piece}, full.cost + 1 + vowelCost);
                }
                // A plain ra last is the rakar, not a ra after a half form, unless ZWJ asks for that.
                const bool rakar = j + 1 == count - 1 && !dead && next.base == Ra && !next.nukta
                    && letters[j].joinAfter == Join::Auto;
                if (letters[j].joinAfter != Join::Explicit && !rakar) {
                    const Half half = halfForm(letters, i, j);
                    consider({Step::HalfForm, j, NoFull, half, nullptr}, half.cost + rest);
                }
                consider({Step::FullVirama, j, full, NoHalf, nullptr}, full.cost + 1 + rest);
            }
        }
        // Only a table without some letter leaves no way.
        if (costs[first] >= Impossible) {
            for (int i = first; i < count; ++i)
                m_out.append(QChar(letters[i].base));
            m_problems.append({Problem::Kind::CannotWrite, at});
            return false;
        }
        bool signWritten = false;
        for (int i = first; i < count;) {
            const Step& step = best[i];
            switch (step.kind) {
            case Step::FullLast:
                write(step.full);
                if (dead)
                    write(m_virama);
                break;
            case Step::WithSign:
                write(step.full.piece);
                signWritten = true;
                break;
            case Step::PostBase:
                write(step.full);
                write(step.post);
                i = count;
                continue;
            case Step::HalfForm:
                write(step.half.piece);
                if (step.half.nukta)
                    write(m_nukta);
                break;
            case Step::FullVirama:
                write(step.full);
                write(m_virama);
                break;
            }
            i = step.to + 1;
        }
        return signWritten;
    }

    // A code for letters i..j together may not span a join that ZWJ or ZWNJ asks for.
    static bool joinsFreely(const std::array<Letter, MaxLetters>& letters, int i, int j)
    {
        for (int k = i; k < j; ++k) {
            if (letters[k].joinAfter != Join::Auto)
                return false;
        }
        return true;
    }

    // Letters i..j as Unicode: with the virama between them (and after them for a half form),
    // and the last one's nukta left off when asked.
    struct Spelling {
        std::array<char16_t, 3 * MaxLetters + 2> units;
        qsizetype size = 0;
        QStringView view() const { return QStringView(units.data(), size); }
        void add(char16_t c) { units[size++] = c; }
    };

    static Spelling spell(const std::array<Letter, MaxLetters>& letters, int i, int j, bool half, bool withoutLastNukta)
    {
        Spelling s;
        for (int k = i; k <= j; ++k) {
            s.add(letters[k].base);
            if (letters[k].nukta && !(k == j && withoutLastNukta))
                s.add(Nukta);
            if (k < j || half)
                s.add(Virama);
        }
        return s;
    }

    const Piece* typedOf(const Spelling& spelling, PieceKind kind) const
    {
        const Piece* piece = m_pieces.typed(spelling.view());
        return piece && piece->kind == kind && !piece->sign ? piece : nullptr;
    }

    Full fullForm(const std::array<Letter, MaxLetters>& letters, int i, int j) const
    {
        const bool nukta = letters[j].nukta;
        if (const Piece* piece = typedOf(spell(letters, i, j, false, false), PieceKind::Consonant))
            return {piece, false, false, 1};
        if (nukta) {
            if (const Piece* piece = typedOf(spell(letters, i, j, false, true), PieceKind::Consonant))
                return {piece, true, false, 2};
        }
        // No code of its own: the half form and the stem, as ख is [k.
        for (const bool drop : {false, true}) {
            if (drop && !nukta)
                break;
            const Piece* half = typedOf(spell(letters, i, j, true, drop), PieceKind::Half);
            if (half && half->stemCompletes)
                return {half, drop, true, drop ? 3 : 2};
        }
        return NoFull;
    }

    Half halfForm(const std::array<Letter, MaxLetters>& letters, int i, int j) const
    {
        if (const Piece* piece = typedOf(spell(letters, i, j, true, false), PieceKind::Half))
            return {piece, false, 1};
        if (letters[j].nukta) {
            if (const Piece* piece = typedOf(spell(letters, i, j, true, true), PieceKind::Half))
                return {piece, true, 2};
        }
        return NoHalf;
    }

    // A code that draws the letters and their vowel sign together, as — is कृ.
    const Piece* withSign(const std::array<Letter, MaxLetters>& letters, int i, int j, char16_t vowel) const
    {
        Spelling s = spell(letters, i, j, false, false);
        s.add(vowel);
        const Piece* piece = m_pieces.typed(s.view());
        return piece && piece->kind == PieceKind::Consonant && piece->sign == vowel ? piece : nullptr;
    }

    int signCost(char16_t sign) const
    {
        if (!sign)
            return 0;
        if (m_pieces.typed(QStringView(&sign, 1)))
            return 1;
        return signOverStem(sign) ? 2 : 0;
    }

    void writeSign(char16_t sign, qsizetype at)
    {
        if (sign == Visarga) {
            write(m_colon);
            return;
        }
        if (const Piece* piece = m_pieces.typed(QStringView(&sign, 1))) {
            write(piece);
            return;
        }
        // ो is the stem and े over it.
        if (const char16_t over = signOverStem(sign)) {
            write(m_stem);
            writeSign(over, at);
            return;
        }
        m_out.append(QChar(sign));
        m_problems.append({Problem::Kind::CannotWrite, at});
    }

    void write(const Full& full)
    {
        write(full.piece);
        if (full.nukta)
            write(m_nukta);
        if (full.stem)
            write(m_stem);
    }

    void write(const Piece* piece) { m_out.append(piece->code()); }

    QStringView m_in;
    const Pieces& m_pieces;
    const Piece* m_shortI;
    const Piece* m_reph;
    const Piece* m_stem;
    const Piece* m_nukta;
    const Piece* m_virama;
    const Piece* m_colon;
    const Piece* m_danda;
    Output m_out;
    QList<Problem> m_problems;
    bool m_afterLetter = false;
    bool m_afterDanda = false;
};

} // namespace

Converted toKrutiDev(QStringView unicode)
{
    return Writer(unicode).run();
}

} // namespace hindi
