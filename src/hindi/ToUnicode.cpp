#include "hindi/Conversion.h"

#include "hindi/Devanagari.h"
#include "hindi/Output.h"
#include "hindi/Pieces.h"

namespace hindi {

using namespace devanagari;

namespace {

// Reads Kruti Dev text syllable by syllable, in one pass: the short i waits until its cluster
// is complete, the reph goes back to where the syllable's letters began.
class Reader {
public:
    explicit Reader(QStringView kruti)
        : m_in(kruti)
        , m_pieces(Pieces::instance())
        // No code of the layout stands for more than four UTF-16 units, the reph included.
        , m_out(4 * kruti.size() + 8)
    {
    }

    Converted run()
    {
        for (qsizetype at = 0; at < m_in.size(); ++at) {
            const char16_t c = m_in[at].unicode();
            const Piece* piece = m_pieces.ofCode(c);
            const bool danda = m_lastDanda;
            m_lastDanda = false;
            if (!piece)
                other(c, at);
            else
                read(*piece, at, danda);
        }
        endSyllable();
        // What reads without a problem is written in NFC already; a stray sign or a character from
        // outside the layout may need Unicode's reordering.
        QString text = m_out.take();
        if (!m_problems.isEmpty())
            text = text.normalized(QString::NormalizationForm_C);
        return {std::move(text), std::move(m_problems)};
    }

private:
    enum class Phase {
        Outside, // no syllable open
        Vowel, // after a vowel letter
        Open, // after a half form or a virama: a letter may follow
        Letter, // the letters are complete: a nukta, rakar, virama or sign may follow
        Signed, // after the vowel sign
        Marked, // after the anusvara or candrabindu
    };

    void read(const Piece& piece, qsizetype at, bool afterDanda)
    {
        switch (piece.kind) {
        case PieceKind::Text:
            endSyllable();
            if (piece.letters.size() == 1 && piece.letters[0] == Danda) {
                if (afterDanda) {
                    m_out.back() = QChar(DoubleDanda);
                } else {
                    m_out.append(piece.letters);
                    m_lastDanda = true;
                }
            } else {
                m_out.append(piece.letters);
            }
            break;
        case PieceKind::Colon:
            if (m_phase == Phase::Outside) {
                endSyllable();
                m_out.append(u':');
            } else {
                closeLetters();
                m_out.append(QChar(Visarga));
                endSyllable();
            }
            break;
        case PieceKind::Vowel:
            endSyllable();
            beginSyllable();
            m_out.append(piece.letters);
            m_vowel = piece.letters[0].unicode();
            m_phase = Phase::Vowel;
            m_last = PieceKind::Vowel;
            break;
        case PieceKind::Consonant:
        case PieceKind::Half:
            letter(piece, at);
            break;
        case PieceKind::Sign:
            vowelSign(piece.letters[0].unicode(), at);
            if (piece.anusvara)
                mark(Anusvara, at);
            if (piece.reph)
                reph(at);
            break;
        case PieceKind::ShortI:
            if (m_phase != Phase::Open)
                endSyllable();
            if (m_iAt >= 0)
                strayShortI();
            m_iAt = at;
            m_iPiece = &piece;
            break;
        case PieceKind::Reph:
            reph(at);
            if (piece.anusvara)
                mark(Anusvara, at);
            break;
        case PieceKind::PostBase:
            if (m_phase == Phase::Letter && m_last != PieceKind::Virama) {
                m_out.append(piece.letters);
                m_last = PieceKind::PostBase;
            } else {
                stray(piece.letters, at);
            }
            break;
        case PieceKind::Virama:
            if (m_phase == Phase::Letter) {
                m_out.append(QChar(Virama));
                m_phase = Phase::Open;
                m_openedBy = nullptr;
                m_last = PieceKind::Virama;
            } else {
                stray(piece.letters, at);
            }
            break;
        case PieceKind::Nukta:
            if (m_phase == Phase::Letter && m_last == PieceKind::Consonant) {
                m_out.insertNukta(m_out.size());
                m_last = PieceKind::Nukta;
            } else if (m_phase == Phase::Signed && m_last == PieceKind::Sign && m_signAt == m_out.size() - 1
                && m_signAt > 0 && isConsonant(m_out[m_signAt - 1].unicode())) {
                // Typed after the letter's vowel sign, it is still the letter's.
                m_signAt += m_out.insertNukta(m_signAt);
                m_last = PieceKind::Sign;
            } else if (m_phase == Phase::Open && m_openedBy && m_last == PieceKind::Half) {
                // Under a half form: the nukta belongs before its virama.
                m_out.insertNukta(m_out.size() - 1);
                m_last = PieceKind::Nukta;
            } else {
                stray(piece.letters, at);
            }
            break;
        case PieceKind::Mark:
            mark(piece.letters[0].unicode(), at);
            break;
        }
    }

    void letter(const Piece& piece, qsizetype at)
    {
        if (m_phase != Phase::Open) {
            // Outside a syllable, a short i typed before the letter waits for it.
            if (m_phase != Phase::Outside)
                endSyllable();
            beginSyllable();
        }
        m_out.append(piece.letters);
        m_last = piece.kind;
        if (piece.kind == PieceKind::Half) {
            m_phase = Phase::Open;
            m_openedBy = &piece;
            m_openedAt = at;
            return;
        }
        m_phase = Phase::Letter;
        if (piece.sign) {
            closeLetters();
            addSign(piece.sign, at);
        }
    }

    void vowelSign(char16_t sign, qsizetype at)
    {
        switch (m_phase) {
        case Phase::Open:
            // The aa stem after a half form completes its letter: [k is ख, and [ks is खे.
            if (m_openedBy && m_openedBy->stemCompletes && m_last != PieceKind::Virama
                && (sign == AaSign || signOverStem(sign))) {
                m_out.chop(1);
                m_phase = Phase::Letter;
                m_last = PieceKind::Consonant;
                if (sign != AaSign) {
                    closeLetters();
                    addSign(signOverStem(sign), at);
                }
                return;
            }
            closeLetters();
            break;
        case Phase::Letter:
            closeLetters();
            addSign(sign, at);
            return;
        case Phase::Signed:
        case Phase::Marked:
            if (m_vowel)
                break;
            // ा and then े over its stem make ो, though a reph or an anusvara came between.
            if (m_sign == AaSign && signOnStem(sign)) {
                m_sign = signOnStem(sign);
                m_out[m_signAt] = QChar(m_sign);
                m_last = PieceKind::Sign;
                return;
            }
            // A sign typed after the anusvara goes before it.
            if (m_sign == 0) {
                addSign(sign, at, m_markAt);
                m_phase = Phase::Marked;
                return;
            }
            m_problems.append({Problem::Kind::SecondVowelSign, at});
            m_out.append(QChar(sign));
            return;
        case Phase::Vowel:
            if (m_last == PieceKind::Vowel || m_last == PieceKind::Sign) {
                const char16_t combined = m_vowelSign == AaSign && signOnStem(sign) ? signOnStem(sign)
                    : m_vowelSign == 0                                              ? sign
                                                                                    : 0;
                if (const char16_t vowel = combined ? composedVowel(m_vowel, combined) : 0) {
                    m_out.back() = QChar(vowel);
                    m_vowelSign = combined;
                    m_last = PieceKind::Sign;
                    return;
                }
            }
            break;
        case Phase::Outside:
            break;
        }
        stray(QStringView(&sign, 1), at);
    }

    void addSign(char16_t sign, qsizetype at, qsizetype where = -1)
    {
        if (m_hasI)
            m_problems.append({Problem::Kind::SecondVowelSign, at});
        m_signAt = where < 0 ? m_out.size() : where;
        m_out.insert(m_signAt, QChar(sign));
        if (m_hasMark && m_markAt >= m_signAt)
            ++m_markAt;
        m_sign = sign;
        m_phase = Phase::Signed;
        m_last = PieceKind::Sign;
    }

    void reph(qsizetype at)
    {
        switch (m_phase) {
        case Phase::Vowel:
            // b with the reph is ई.
            if (m_last == PieceKind::Vowel && composedVowel(m_vowel, 0)) {
                m_out.back() = QChar(composedVowel(m_vowel, 0));
                m_last = PieceKind::Sign;
                return;
            }
            break;
        case Phase::Open:
        case Phase::Letter:
        case Phase::Signed:
        case Phase::Marked:
            if (m_vowel)
                break;
            closeLetters();
            // The second reph is left out: the problem names it.
            if (m_hasReph) {
                m_problems.append({Problem::Kind::SignRepeated, at});
                return;
            }
            insertReph();
            m_last = PieceKind::Reph;
            return;
        case Phase::Outside:
            break;
        }
        stray(u"\u0930\u094D", at);
    }

    void mark(char16_t mark, qsizetype at)
    {
        if (m_phase == Phase::Outside) {
            stray(QStringView(&mark, 1), at);
            return;
        }
        closeLetters();
        if (m_hasMark)
            m_problems.append({Problem::Kind::SignRepeated, at});
        else
            m_markAt = m_out.size();
        m_out.append(QChar(mark));
        m_hasMark = true;
        m_phase = Phase::Marked;
        m_last = PieceKind::Mark;
    }

    void other(char16_t c, qsizetype at)
    {
        endSyllable();
        m_out.append(QChar(c));
        // Line ends and tabs belong to no layout and pass as they are.
        if (c >= 0x20 && c != 0x7F)
            m_problems.append({Problem::Kind::NotInLayout, at});
    }

    void beginSyllable()
    {
        m_start = m_out.size();
        m_iDone = m_hasI = m_hasReph = m_hasMark = false;
        m_sign = m_vowel = m_vowelSign = 0;
        m_openedBy = nullptr;
    }

    // The letters of the syllable are complete: the short i typed before them goes after them.
    void closeLetters()
    {
        if (m_iDone || (m_phase != Phase::Open && m_phase != Phase::Letter))
            return;
        m_iDone = true;
        if (m_phase == Phase::Open && m_openedBy)
            m_problems.append({Problem::Kind::NoLetter, m_openedAt});
        if (m_iAt < 0)
            return;
        // After a virama that ends the syllable the i has no letter to follow.
        if (m_phase == Phase::Open && !m_openedBy)
            m_problems.append({Problem::Kind::NoLetter, m_iAt});
        m_out.append(QChar(ISign));
        m_hasI = true;
        const Piece& piece = *m_iPiece;
        m_iAt = -1;
        if (piece.reph)
            insertReph();
        if (piece.anusvara) {
            m_markAt = m_out.size();
            m_out.append(QChar(Anusvara));
            m_hasMark = true;
        }
    }

    void insertReph()
    {
        m_out.insert(m_start, u"\u0930\u094D");
        if (m_signAt >= m_start)
            m_signAt += 2;
        if (m_hasMark && m_markAt >= m_start)
            m_markAt += 2;
        m_hasReph = true;
    }

    void endSyllable()
    {
        closeLetters();
        if (m_iAt >= 0)
            strayShortI();
        m_phase = Phase::Outside;
        m_last = PieceKind::Text;
    }

    // A short i that found no letter stays where it was typed, as the table reads it.
    void strayShortI()
    {
        m_problems.append({Problem::Kind::NoLetter, m_iAt});
        m_out.append(m_iPiece->row->reads);
        m_iAt = -1;
    }

    void stray(QStringView text, qsizetype at)
    {
        m_problems.append({Problem::Kind::NoLetter, at});
        m_out.append(text);
    }

    QStringView m_in;
    const Pieces& m_pieces;
    Output m_out;
    QList<Problem> m_problems;

    Phase m_phase = Phase::Outside;
    PieceKind m_last = PieceKind::Text;
    qsizetype m_start = 0; // where the syllable's letters begin in the output
    const Piece* m_openedBy = nullptr; // the half form that left the cluster open, null after a virama
    qsizetype m_openedAt = -1;
    qsizetype m_iAt = -1; // a short i waiting for its letters
    const Piece* m_iPiece = nullptr;
    bool m_iDone = false;
    bool m_hasI = false;
    bool m_hasReph = false;
    bool m_hasMark = false;
    char16_t m_sign = 0;
    qsizetype m_signAt = -1;
    qsizetype m_markAt = -1;
    char16_t m_vowel = 0;
    char16_t m_vowelSign = 0;
    bool m_lastDanda = false;
};

} // namespace

Converted toUnicode(QStringView kruti)
{
    return Reader(kruti).run();
}

} // namespace hindi
