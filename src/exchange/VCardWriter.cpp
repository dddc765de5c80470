#include "exchange/VCardWriter.h"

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
        const qsizetype space = spaceAt(text, at);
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

// Appends text with the text escapes: a backslash, a comma, a semicolon and a line break. The
// runs between them go in whole.
void appendEscaped(std::string& out, QByteArrayView text)
{
    static constexpr auto Escaped = [] {
        std::array<bool, 256> escaped{};
        escaped['\\'] = escaped[','] = escaped[';'] = escaped['\r'] = escaped['\n'] = true;
        return escaped;
    }();
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!Escaped[uchar(c)])
            continue;
        out.append(text.data() + run, std::size_t(i - run));
        if (c == '\r' || c == '\n') {
            out.append("\\n", 2);
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            const char escaped[] = {'\\', c};
            out.append(escaped, 2);
        }
        run = i + 1;
    }
    out.append(text.data() + run, std::size_t(text.size() - run));
}

// The words with one space between them, escaped.
void appendSimplified(std::string& out, const QByteArrayView* words, const QByteArrayView* end)
{
    for (const QByteArrayView* word = words; word != end; ++word) {
        if (word != words)
            out += ' ';
        appendEscaped(out, *word);
    }
}

void appendBase64(std::string& out, QByteArrayView bytes)
{
    static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t start = out.size();
    out.resize(start + std::size_t(bytes.size() + 2) / 3 * 4);
    char* to = out.data() + start;
    const auto* from = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype left = bytes.size();
    for (; left >= 3; left -= 3, from += 3) {
        const unsigned triple = unsigned(from[0]) << 16 | unsigned(from[1]) << 8 | from[2];
        *to++ = Digits[triple >> 18];
        *to++ = Digits[(triple >> 12) & 63];
        *to++ = Digits[(triple >> 6) & 63];
        *to++ = Digits[triple & 63];
    }
    if (left > 0) {
        const unsigned triple = unsigned(from[0]) << 16 | (left > 1 ? unsigned(from[1]) << 8 : 0);
        *to++ = Digits[triple >> 18];
        *to++ = Digits[(triple >> 12) & 63];
        *to++ = left > 1 ? Digits[(triple >> 6) & 63] : '=';
        *to++ = '=';
    }
}

} // namespace

VCardWriter::VCardWriter(Version version, const QUuid& directory)
    : m_version(version)
    , m_namespace(directory.toRfc4122())
{
}

void VCardWriter::fold(QByteArray& out, std::string_view card)
{
    // Room for every line's CR and, at most, a fold every 74 octets.
    const qsizetype at = out.size();
    out.resize(at + 2 * qsizetype(card.size()) + 16);
    char* to = out.data() + at;
    auto put = [&to](const char* from, std::size_t size) {
        std::memcpy(to, from, size);
        to += size;
    };
    for (std::size_t start = 0, end = card.find('\n'); end != std::string_view::npos;
         start = end + 1, end = card.find('\n', start)) {
        const std::string_view content = card.substr(start, end - start);
        std::size_t from = 0;
        std::size_t room = LineOctets;
        while (content.size() - from > room) {
            std::size_t cut = from + room;
            // Never inside a UTF-8 character: back to the first byte of the one that would be cut.
            while (cut > from && (uchar(content[cut]) & 0xC0) == 0x80)
                --cut;
            put(content.data() + from, cut - from);
            put("\r\n ", 3);
            from = cut;
            room = LineOctets - 1; // the space that begins the next line counts
        }
        put(content.data() + from, content.size() - from);
        put("\r\n", 2);
    }
    out.resize(to - out.data());
}

void VCardWriter::appendUid(qint64 serialNumber)
{
    char digits[24];
    m_hash.reset();
    m_hash.addData(m_namespace);
    m_hash.addData(QByteArrayView(digits, std::to_chars(digits, digits + sizeof digits, serialNumber).ptr - digits));
    const QByteArrayView hash = m_hash.resultView();
    static constexpr char Hex[] = "0123456789abcdef";
    char text[36];
    char* to = text;
    for (int i = 0; i < 16; ++i) {
        uchar byte = uchar(hash[i]);
        if (i == 6)
            byte = (byte & 0x0F) | 0x50; // version 5
        else if (i == 8)
            byte = (byte & 0x3F) | 0x80; // the RFC 4122 variant
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *to++ = '-';
        *to++ = Hex[byte >> 4];
        *to++ = Hex[byte & 15];
    }
    m_card.append(text, sizeof text);
}

// The card is made as one text, its lines parted by line feeds (which escaped values never hold),
// and then folded line by line: one buffer for every card, not a text for every line.
void VCardWriter::write(QByteArray& out, const ExportedBytes& r, QByteArrayView photo)
{
    using Field = ExportedBytes::Field;
    const bool v4 = m_version == Version::V4;
    std::string& card = m_card;
    card.clear();
    auto component = [&card](QByteArrayView text, char after) {
        appendEscaped(card, text);
        card += after;
    };
    card += v4 ? "BEGIN:VCARD\nVERSION:4.0\nFN:" : "BEGIN:VCARD\nVERSION:3.0\nFN:";
    const QByteArrayView salutation = r[Field::Salutation];
    const QByteArrayView name = r[Field::Name];
    if (!salutation.isEmpty() || !name.isEmpty()) {
        m_text.assign(salutation.data(), std::size_t(salutation.size()));
        m_text += ' ';
        m_text.append(name.data(), std::size_t(name.size()));
        wordsOf(QByteArrayView(m_text.data(), qsizetype(m_text.size())), m_words);
        appendSimplified(card, m_words.data(), m_words.data() + m_words.size());
    } else {
        char serial[24];
        card.append(serial, std::size_t(std::to_chars(serial, serial + sizeof serial, r.serialNumber).ptr - serial));
    }

    // The one name text: its first word the given name, its last the family name, those between
    // additional names.
    wordsOf(name, m_words);
    const std::size_t words = m_words.size();
    card += "\nN:";
    component(words > 1 ? m_words.back() : QByteArrayView(), ';');
    component(words > 0 ? m_words.front() : QByteArrayView(), ';');
    if (words > 2)
        appendSimplified(card, m_words.data() + 1, m_words.data() + words - 1);
    card += ';';
    component(salutation, ';');
    card += '\n';

    if (!(r[Field::Address].isEmpty() && r[Field::City].isEmpty() && r[Field::District].isEmpty()
            && r[Field::State].isEmpty() && r[Field::Pin].isEmpty())) {
        card += v4 ? "ADR;TYPE=home:;" : "ADR;TYPE=HOME:;";
        component(r[Field::District], ';');
        component(r[Field::Address], ';');
        component(r[Field::City], ';');
        component(r[Field::State], ';');
        component(r[Field::Pin], ';');
        card += "India\n";
    }
    if (!r[Field::Mobile].isEmpty()) {
        card += v4 ? "TEL;TYPE=cell:" : "TEL;TYPE=CELL:";
        component(r[Field::Mobile], '\n');
    }
    if (!r[Field::Phone].isEmpty()) {
        // The STD code with the trunk prefix 0 it is dialled with.
        card += v4 ? "TEL;TYPE=voice:" : "TEL;TYPE=VOICE:";
        if (!r[Field::Std].isEmpty()) {
            card += '0';
            component(r[Field::Std], ' ');
        }
        component(r[Field::Phone], '\n');
    }
    if (!r[Field::Email].isEmpty()) {
        card += v4 ? "EMAIL:" : "EMAIL;TYPE=INTERNET:";
        component(r[Field::Email], '\n');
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
    for (qsizetype at = from; at < url.size();) {
        const qsizetype space = spaceAt(url, at);
        at += space > 0 ? space : 1;
        if (space == 0)
            to = at;
    }
    if (to > from) {
        card += "URL:";
        card.append(url.data() + from, std::size_t(to - from));
        card += '\n';
    }
    const QByteArrayView category = r[Field::Category];
    const QByteArrayView subCategory = r[Field::SubCategory];
    if (!category.isEmpty() || !subCategory.isEmpty()) {
        card += "CATEGORIES:";
        appendEscaped(card, category);
        if (!category.isEmpty() && !subCategory.isEmpty())
            card += ',';
        appendEscaped(card, subCategory);
        card += '\n';
    }
    if (!photo.isEmpty()) {
        card += v4 ? "PHOTO:data:image/jpeg;base64," : "PHOTO;ENCODING=b;TYPE=JPEG:";
        appendBase64(card, photo);
        card += '\n';
    }
    card += "UID:urn:uuid:";
    appendUid(r.serialNumber);
    card += "\nEND:VCARD\n";

    fold(out, card);
}

void VCardWriter::write(QByteArray& out, const ExportedRecord& record, const QByteArray& photo)
{
    write(out, ExportedBytes::of(record), photo);
}

} // namespace exchange
