/*
 * Reads each layout row's Unicode text into a piece, then indexes the pieces by code for reading
 * Kruti Dev and by text for writing it. The constructor fills the piece list before any index,
 * because the indexes hold pointers into that list. The two sorts at its end are what the header's
 * binary searches rely on.
 */
#include "hindi/Pieces.h"

#include "hindi/Devanagari.h"

#include <algorithm>

namespace hindi {

using namespace devanagari;

namespace {

// Strips the reph and ि from the front and the anusvara from the end, then picks the kind from
// what is left. र्ं sets reph and anusvara, leaves no letters and is a Reph.
Piece pieceOf(const LayoutRow& row)
{
    Piece piece;
    piece.row = &row;
    QStringView text(row.reads);
    // र् with no letter after it is the reph; a half ra would be followed by the letter it joins.
    if (text.size() >= 2 && text[0] == Ra && text[1] == Virama
        && (text.size() == 2 || !isConsonant(text[2].unicode()))) {
        piece.reph = true;
        text = text.mid(2);
    }
    if (!text.isEmpty() && text[0] == ISign) {
        piece.shortI = true;
        text = text.mid(1);
    }
    // An anusvara standing alone stays in the text, so that it becomes a Mark rather than an empty
    // piece.
    if (!text.isEmpty() && text.back() == Anusvara && (text.size() > 1 || piece.reph || piece.shortI)) {
        piece.anusvara = true;
        text.chop(1);
    }
    piece.letters = text;
    const char16_t first = text.isEmpty() ? 0 : text[0].unicode();
    // Tested before emptiness, since a bare ि leaves no letters either and would pass for a reph.
    if (piece.shortI)
        piece.kind = PieceKind::ShortI;
    else if (text.isEmpty())
        piece.kind = PieceKind::Reph;
    else if (isConsonant(first)) {
        if (text.back() == Virama) {
            piece.kind = PieceKind::Half;
            // A conjunct's half form is the conjunct less its stem; a letter's, when it has one.
            const qsizetype letters
                = std::count_if(text.begin(), text.end(), [](QChar c) { return isConsonant(c.unicode()); });
            piece.stemCompletes = letters > 1 || stemCompletes(first);
        } else {
            piece.kind = PieceKind::Consonant;
            if (isVowelSign(text.back().unicode())) {
                piece.sign = text.back().unicode();
                piece.letters.chop(1);
            }
        }
    } else if (first == Virama)
        piece.kind = text.size() == 1 ? PieceKind::Virama : PieceKind::PostBase;
    else if (first == Nukta)
        piece.kind = PieceKind::Nukta;
    else if (isVowelSign(first))
        piece.kind = PieceKind::Sign;
    else if (first == Anusvara || first == Candrabindu)
        piece.kind = PieceKind::Mark;
    else if (first == u':')
        piece.kind = PieceKind::Colon;
    else if (isIndependentVowel(first))
        piece.kind = PieceKind::Vowel;
    else
        piece.kind = PieceKind::Text;
    return piece;
}

} // namespace

const Pieces& Pieces::instance()
{
    static const Pieces pieces;
    return pieces;
}

Pieces::Pieces()
{
    // Pieces keep pointers and views into these rows, so the layout must outlive them.
    const std::span<const LayoutRow> rows = krutiDevLayout();
    m_pieces.reserve(rows.size());
    for (const LayoutRow& row : rows)
        m_pieces.push_back(pieceOf(row));
    for (const Piece& piece : m_pieces) {
        const char16_t code = piece.row->code;
        if (code < 0x100)
            m_byCode[code] = &piece;
        else
            m_upperCodes.emplace_back(code, &piece);
        // The byte read as Latin-1 gives the control of the same number.
        if (piece.row->byte >= 0x80 && piece.row->byte <= 0x9F)
            m_byCode[piece.row->byte] = &piece;
        if (!piece.row->typed)
            continue;
        const QStringView reads(piece.row->reads);
        if (piece.kind == PieceKind::PostBase) {
            m_postBases.push_back(&piece);
            continue;
        }
        // The first typed row for a text wins; later ones can still be read by their code.
        if (typed(reads))
            continue;
        // These ranges must match those in typed(), or a piece is stored where the lookup does not
        // go. क् (U+0915 and virama) takes slot 0x15.
        if (reads.size() == 1 && reads[0].unicode() < Units)
            m_typedUnits[reads[0].unicode()] = &piece;
        else if (reads.size() == 2 && reads[1] == Virama && reads[0].unicode() >= 0x0900 && reads[0].unicode() < Units)
            m_typedHalves[reads[0].unicode() - 0x0900] = &piece;
        else
            m_typed.insert(reads, &piece);
        // Both letters share one key: क्ष gives 0x09150937. Its half form repeats the key, which
        // the search tolerates.
        if (reads.size() >= 3 && isConsonant(reads[0].unicode()) && reads[1] == Virama)
            m_conjunctStarts.push_back(quint32(reads[0].unicode()) << 16 | reads[2].unicode());
    }
    std::sort(m_conjunctStarts.begin(), m_conjunctStarts.end());
    std::sort(m_upperCodes.begin(), m_upperCodes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The first piece in layout order whose source letter agrees with after on having a stem or not.
// An empty cutFrom never matches.
const Piece* Pieces::postBase(QStringView letters, char16_t after) const
{
    for (const Piece* piece : m_postBases) {
        const std::u16string_view cut = piece->row->cutFrom;
        if (piece->letters == letters && !cut.empty() && hasNoStem(cut.back()) == hasNoStem(after))
            return piece;
    }
    return nullptr;
}

} // namespace hindi
