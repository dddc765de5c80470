#include "exchange/VCardWriter.h"

#include "exchange/ByteScan.h"

#include <array>
#include <charconv>
#include <cstring>

namespace exchange {

namespace {

constexpr qsizetype LineOctets = 75;

// The length of the white space that begins at in UTF-8 text, 0 where none does: what
// QChar::isSpace takes for white space, ASCII's and Unicode's separators.
qsizetype spaceAt(QByteArrayView text, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return at + i < text.size() ? uchar(text[at + i]) : 0; };
    const uchar c = byte(0);
    if (c > ' ' && c < 0x80)
        return 0;
    if (c == ' ' || (c >= 0x09 && c <= 0x0D))
        return 1;
    switch (c) {
    case 0xC2: // U+0085, U+00A0
        return byte(1) == 0x85 || byte(1) == 0xA0 ? 2 : 0;
    case 0xE1: // U+1680
        return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0;
    case 0xE2: // U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F
        if (byte(1) == 0x80)
            return (byte(2) >= 0x80 && byte(2) <= 0x8A) || byte(2) == 0xA8 || byte(2) == 0xA9 || byte(2) == 0xAF ? 3
                                                                                                                 : 0;
        return byte(1) == 0x81 && byte(2) == 0x9F ? 3 : 0;
    case 0xE3: // U+3000
        return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;
    default:
        return 0;
    }
}

// The words of the text, between runs of white space, as QString::simplified and a split at
// its spaces give them.
void wordsOf(QByteArrayView text, std::vector<QByteArrayView>& words)
{
    words.clear();
    qsizetype start = -1;
    for (qsizetype at = 0; at < text.size();) {
        // Most bytes are ASCII letters, told here without the call.
        const uchar c = uchar(text[at]);
        const qsizetype space = c > ' ' && c < 0x80 ? 0 : spaceAt(text, at);
        if (space > 0 && start >= 0) {
            words.push_back(text.sliced(start, at - start));
            start = -1;
        } else if (space == 0 && start < 0) {
            start = at;
        }
        at += space > 0 ? space : 1;
    }
    if (start >= 0)
        words.push_back(text.sliced(start));
}

// Writes text at to with the text escapes (a backslash, a comma, a semicolon and a line break)
// and returns its end; to has room for twice the text. The runs between them go in whole.
char* writeEscaped(char* to, QByteArrayView text)
{
    const char* from = text.data();
    const char* const end = from + text.size();
    for (;;) {
        const char* escaped = firstOf<'\\', ',', ';', '\r', '\n'>(from, end);
        if (escaped != from)
            std::memcpy(to, from, std::size_t(escaped - from));
        to += escaped - from;
        if (escaped == end)
            return to;
        const char c = *escaped;
        *to++ = '\\';
        if (c == '\r' || c == '\n') {
            *to++ = 'n';
            if (c == '\r' && escaped + 1 != end && escaped[1] == '\n')
                ++escaped;
        } else {
            *to++ = c;
        }
        from = escaped + 1;
    }
}

// The words with one space between them, escaped.
char* writeSimplified(char* to, const QByteArrayView* words, const QByteArrayView* end)
{
    for (const QByteArrayView* word = words; word != end; ++word) {
        if (word != words)
            *to++ = ' ';
        to = writeEscaped(to, *word);
    }
    return to;
}

constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The octets of bytes in base64.
qsizetype base64Size(QByteArrayView bytes)
{
    return (bytes.size() + 2) / 3 * 4;
}

} // namespace

VCardWriter::VCardWriter(Version version, const QUuid& directory)
    : m_version(version)
    , m_namespace(directory.toRfc4122())
{
}

namespace {

// The card's lines written in place into room sized for the card: each line is written whole and,
// when longer than 75 octets, folded where it stands, so that no byte is copied a second time
// but those after a fold.
class CardLines {
public:
    CardLines(char* to, std::vector<std::size_t>& cuts)
        : to(to)
        , m_line(to)
        , m_cuts(cuts)
    {
    }

    void put(std::string_view text)
    {
        std::memcpy(to, text.data(), text.size());
        to += text.size();
    }
    void put(char c) { *to++ = c; }
    // Whole lines, each ended with CRLF.
    void lines(std::string_view text)
    {
        put(text);
        m_line = to;
    }
    void escaped(QByteArrayView text) { to = writeEscaped(to, text); }
    void end()
    {
        const std::size_t length = std::size_t(to - m_line);
        if (length > std::size_t(LineOctets))
            fold(length);
        *to++ = '\r';
        *to++ = '\n';
        m_line = to;
    }

    // The rest of the line in base64, folded as it is written: its digits are single octets.
    void base64(QByteArrayView bytes)
    {
        std::size_t room = std::size_t(LineOctets) - std::size_t(to - m_line);
        auto digit = [&](char c) {
            if (room == 0) {
                put("\r\n ");
                room = LineOctets - 1;
            }
            *to++ = c;
            --room;
        };
        const auto* from = reinterpret_cast<const uchar*>(bytes.data());
        qsizetype left = bytes.size();
        for (; left >= 3; left -= 3, from += 3) {
            const unsigned triple = unsigned(from[0]) << 16 | unsigned(from[1]) << 8 | from[2];
            const char quad[] = {Base64Digits[triple >> 18], Base64Digits[(triple >> 12) & 63],
                Base64Digits[(triple >> 6) & 63], Base64Digits[triple & 63]};
            if (room >= 4) {
                std::memcpy(to, quad, 4);
                to += 4;
                room -= 4;
            } else {
                for (const char c : quad)
                    digit(c);
            }
        }
        if (left > 0) {
            const unsigned triple = unsigned(from[0]) << 16 | (left > 1 ? unsigned(from[1]) << 8 : 0);
            digit(Base64Digits[triple >> 18]);
            digit(Base64Digits[(triple >> 12) & 63]);
            digit(left > 1 ? Base64Digits[(triple >> 6) & 63] : '=');
            digit('=');
        }
        *to++ = '\r';
        *to++ = '\n';
        m_line = to;
    }

    char* to;

private:
    // A fold after the first 75 octets and then every 74 (the space that begins a line counts),
    // never inside a UTF-8 character: back to the first byte of the one that would be cut.
    void fold(std::size_t length)
    {
        m_cuts.clear();
        std::size_t from = 0;
        std::size_t room = LineOctets;
        while (length - from > room) {
            std::size_t cut = from + room;
            while (cut > from && (uchar(m_line[cut]) & 0xC0) == 0x80)
                --cut;
            if (cut == from)
                cut = from + room; // not UTF-8: cut where the octets run out
            m_cuts.push_back(cut);
            from = cut;
            room = LineOctets - 1;
        }
        // From the last piece back, each moved past the folds before it.
        std::size_t end = length;
        for (std::size_t i = m_cuts.size(); i-- > 0;) {
            const std::size_t cut = m_cuts[i];
            std::memmove(m_line + cut + 3 * (i + 1), m_line + cut, end - cut);
            std::memcpy(m_line + cut + 3 * i, "\r\n ", 3);
            end = cut;
        }
        to = m_line + length + 3 * m_cuts.size();
    }

    char* m_line;
    std::vector<std::size_t>& m_cuts;
};

} // namespace

char* VCardWriter::writeUid(char* to, qint64 serialNumber)
{
    char digits[24];
    m_hash.reset();
    m_hash.addData(m_namespace);
    m_hash.addData(QByteArrayView(digits, std::to_chars(digits, digits + sizeof digits, serialNumber).ptr - digits));
    const QByteArrayView hash = m_hash.resultView();
    // Each byte's two hex digits at once.
    static constexpr auto Hex = [] {
        std::array<std::array<char, 2>, 256> hex{};
        for (int i = 0; i < 256; ++i)
            hex[i] = {"0123456789abcdef"[i >> 4], "0123456789abcdef"[i & 15]};
        return hex;
    }();
    for (int i = 0; i < 16; ++i) {
        uchar byte = uchar(hash[i]);
        if (i == 6)
            byte = (byte & 0x0F) | 0x50; // version 5
        else if (i == 8)
            byte = (byte & 0x3F) | 0x80; // the RFC 4122 variant
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *to++ = '-';
        std::memcpy(to, Hex[byte].data(), 2);
        to += 2;
    }
    return to;
}

// The card is written straight into out, in room sized once for the most it can take.
void VCardWriter::write(QByteArray& out, const ExportedBytes& r, QByteArrayView photo)
{
    using Field = ExportedBytes::Field;
    const bool v4 = m_version == Version::V4;
    const QByteArrayView salutation = r[Field::Salutation];
    const QByteArrayView name = r[Field::Name];

    // The name and the salutation go out twice (FN and N); an escape at most doubles a text; a
    // fold adds 3 octets to 74; the fixed texts, the UID and the line ends take less than 512.
    qsizetype texts = salutation.size() + name.size();
    for (const QByteArrayView field : r.fields)
        texts += field.size();
    const qsizetype photoDigits = photo.isEmpty() ? 0 : base64Size(photo);
    const qsizetype most = 6 * texts + 512 + photoDigits + 3 * (photoDigits / 74 + 2);
    const qsizetype at = out.size();
    out.resize(at + most);
    CardLines card(out.data() + at, m_cuts);
    auto component = [&card](QByteArrayView text, char after) {
        card.escaped(text);
        card.put(after);
    };

    card.lines(v4 ? "BEGIN:VCARD\r\nVERSION:4.0\r\n" : "BEGIN:VCARD\r\nVERSION:3.0\r\n");
    card.put("FN:");
    // The words of the salutation, a space and the name are the salutation's words and the name's.
    wordsOf(name, m_words);
    if (!salutation.isEmpty() || !name.isEmpty()) {
        wordsOf(salutation, m_salutationWords);
        card.to
            = writeSimplified(card.to, m_salutationWords.data(), m_salutationWords.data() + m_salutationWords.size());
        if (!m_salutationWords.empty() && !m_words.empty())
            card.put(' ');
        card.to = writeSimplified(card.to, m_words.data(), m_words.data() + m_words.size());
    } else {
        card.to = std::to_chars(card.to, card.to + 24, r.serialNumber).ptr;
    }
    card.end();

    // The one name text: its first word the given name, its last the family name, those between
    // additional names.
    const std::size_t words = m_words.size();
    card.put("N:");
    component(words > 1 ? m_words.back() : QByteArrayView(), ';');
    component(words > 0 ? m_words.front() : QByteArrayView(), ';');
    if (words > 2)
        card.to = writeSimplified(card.to, m_words.data() + 1, m_words.data() + words - 1);
    card.put(';');
    component(salutation, ';');
    card.end();

    if (!(r[Field::Address].isEmpty() && r[Field::City].isEmpty() && r[Field::District].isEmpty()
            && r[Field::State].isEmpty() && r[Field::Pin].isEmpty())) {
        card.put(v4 ? "ADR;TYPE=home:;" : "ADR;TYPE=HOME:;");
        component(r[Field::District], ';');
        component(r[Field::Address], ';');
        component(r[Field::City], ';');
        component(r[Field::State], ';');
        component(r[Field::Pin], ';');
        card.put("India");
        card.end();
    }
    if (!r[Field::Mobile].isEmpty()) {
        card.put(v4 ? "TEL;TYPE=cell:" : "TEL;TYPE=CELL:");
        card.escaped(r[Field::Mobile]);
        card.end();
    }
    if (!r[Field::Phone].isEmpty()) {
        // The STD code with the trunk prefix 0 it is dialled with.
        card.put(v4 ? "TEL;TYPE=voice:" : "TEL;TYPE=VOICE:");
        if (!r[Field::Std].isEmpty()) {
            card.put('0');
            component(r[Field::Std], ' ');
        }
        card.escaped(r[Field::Phone]);
        card.end();
    }
    if (!r[Field::Email].isEmpty()) {
        card.put(v4 ? "EMAIL:" : "EMAIL;TYPE=INTERNET:");
        card.escaped(r[Field::Email]);
        card.end();
    }
    // A URI value takes no escapes, but a line break or control character must not end the line.
    const QByteArrayView site = r[Field::WebSite];
    m_text.assign(site.data(), std::size_t(site.size()));
    for (char& c : m_text) {
        if (uchar(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    const QByteArrayView url(m_text.data(), qsizetype(m_text.size()));
    qsizetype from = 0;
    while (from < url.size() && spaceAt(url, from) > 0)
        from += spaceAt(url, from);
    qsizetype to = from;
    for (qsizetype i = from; i < url.size();) {
        const qsizetype space = spaceAt(url, i);
        i += space > 0 ? space : 1;
        if (space == 0)
            to = i;
    }
    if (to > from) {
        card.put("URL:");
        card.put(std::string_view(url.data() + from, std::size_t(to - from)));
        card.end();
    }
    const QByteArrayView category = r[Field::Category];
    const QByteArrayView subCategory = r[Field::SubCategory];
    if (!category.isEmpty() || !subCategory.isEmpty()) {
        card.put("CATEGORIES:");
        card.escaped(category);
        if (!category.isEmpty() && !subCategory.isEmpty())
            card.put(',');
        card.escaped(subCategory);
        card.end();
    }
    if (!photo.isEmpty()) {
        card.put(v4 ? "PHOTO:data:image/jpeg;base64," : "PHOTO;ENCODING=b;TYPE=JPEG:");
        card.base64(photo);
    }
    card.put("UID:urn:uuid:");
    card.to = writeUid(card.to, r.serialNumber);
    card.end();
    card.lines("END:VCARD\r\n");
    out.resize(card.to - out.data());
}

void VCardWriter::write(QByteArray& out, const ExportedRecord& record, const QByteArray& photo)
{
    write(out, ExportedBytes::of(record), photo);
}

} // namespace exchange
