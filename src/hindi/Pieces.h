#pragma once

#include "hindi/KrutiDevLayout.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace hindi {

// What a code of the layout does in a syllable, read from the Unicode text it stands for.
enum class PieceKind : quint8 {
    Text, // digits, punctuation, spaces
    Vowel, // a vowel letter
    Consonant, // a letter or conjunct in full, perhaps with its vowel sign (कृ, रु)
    Half, // a half form: it joins the letter after it
    Sign, // a vowel sign after its letter
    ShortI, // ि, typed before its letter
    Reph, // र् over the syllable, typed after it
    PostBase, // rakar or ya-phala after a letter
    Virama,
    Nukta,
    Mark, // anusvara or candrabindu
    Colon, // the visarga after a letter, else a colon
};

struct Piece {
    const LayoutRow* row = nullptr;
    PieceKind kind = PieceKind::Text;
    // The Unicode text, less the reph, the ि and the anusvara that the piece may carry besides.
    QStringView letters;
    char16_t sign = 0; // the vowel sign a consonant piece carries
    bool reph = false;
    bool shortI = false;
    bool anusvara = false;
    // A half form that the aa stem completes into its letter: the letter less its stem.
    bool stemCompletes = false;

    QChar code() const { return QChar(row->code); }
};

// The layout table, indexed for reading Kruti Dev text and for writing it. Built once.
class Pieces {
public:
    static const Pieces& instance();

    // The piece a character of a Kruti Dev text is; null for one outside the layout. The Latin-1
    // controls 0x80-0x9F, which Windows-1252 bytes become when read as Latin-1, are their characters.
    const Piece* ofCode(char16_t c) const
    {
        if (c < 0x100)
            return m_byCode[c];
        const auto found = std::lower_bound(m_upperCodes.begin(), m_upperCodes.end(), c,
            [](const std::pair<char16_t, const Piece*>& entry, char16_t code) { return entry.first < code; });
        return found != m_upperCodes.end() && found->first == c ? found->second : nullptr;
    }

    // The typed piece that stands for exactly this Unicode text (rakar and ya-phala aside). One
    // character, or a letter and the virama, is looked up without hashing.
    const Piece* typed(QStringView unicode) const
    {
        if (unicode.size() == 1 && unicode[0].unicode() < Units)
            return m_typedUnits[unicode[0].unicode()];
        if (unicode.size() == 2 && unicode[1] == u'\u094D' && unicode[0] >= u'\u0900' && unicode[0] < QChar(Units))
            return m_typedHalves[unicode[0].unicode() - 0x0900];
        return m_typed.value(unicode);
    }

    // Whether a typed piece begins with the two letters joined, as क्ष begins with क and ष: when
    // none does, a cluster is written a letter at a time.
    bool beginsConjunct(char16_t first, char16_t second) const
    {
        return std::binary_search(m_conjunctStarts.begin(), m_conjunctStarts.end(), quint32(first) << 16 | second);
    }

    // The typed rakar or ya-phala (letters ्र or ्य) for after the letter, cut from a letter of
    // its shape; null when the layout has none for it.
    const Piece* postBase(QStringView letters, char16_t after) const;

private:
    Pieces();

    // Up to the end of the Devanagari block.
    static constexpr char16_t Units = 0x0980;

    std::vector<Piece> m_pieces;
    std::array<const Piece*, 256> m_byCode{};
    std::array<const Piece*, Units> m_typedUnits{};
    std::array<const Piece*, Units - 0x0900> m_typedHalves{};
    std::vector<quint32> m_conjunctStarts;
    std::vector<std::pair<char16_t, const Piece*>> m_upperCodes;
    QHash<QStringView, const Piece*> m_typed;
    std::vector<const Piece*> m_postBases;
};

} // namespace hindi
