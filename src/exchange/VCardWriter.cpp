#include "exchange/VCardWriter.h"

#include <QStringList>

#include <algorithm>

namespace exchange {

namespace {

constexpr qsizetype LineOctets = 75;

// Appends text with the text escapes: a backslash, a comma, a semicolon and a line break.
void appendEscaped(QString& out, const QString& text)
{
    // Most texts have nothing to escape: they go in whole.
    const bool plain = std::none_of(text.cbegin(), text.cend(),
        [](QChar c) { return c == u'\\' || c == u',' || c == u';' || c == u'\r' || c == u'\n'; });
    if (plain) {
        out += text;
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u',' || c == u';') {
            out += u'\\';
            out += c;
        } else if (c == u'\r') {
            out += QLatin1String("\\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QLatin1String("\\n");
        } else {
            out += c;
        }
    }
}

// A URI value takes no escapes, but a line break or control character must not end the line.
QString uriText(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    return out.trimmed();
}

QStringList wordsOf(const QString& name)
{
    return name.simplified().split(u' ', Qt::SkipEmptyParts);
}

} // namespace

VCardWriter::VCardWriter(Version version, const QUuid& directory)
    : m_version(version)
    , m_directory(directory)
{
}

QString VCardWriter::uid(const QUuid& directory, qint64 serialNumber)
{
    return QStringLiteral("urn:uuid:")
        + QUuid::createUuidV5(directory, QByteArray::number(serialNumber)).toString(QUuid::WithoutBraces);
}

void VCardWriter::line(QByteArray& out, QByteArrayView content)
{
    qsizetype start = 0;
    qsizetype room = LineOctets;
    while (content.size() - start > room) {
        qsizetype cut = start + room;
        // Never inside a UTF-8 character: back to the first byte of the one that would be cut.
        while (cut > start && (uchar(content[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(content.constData() + start, cut - start);
        out.append("\r\n ", 3);
        start = cut;
        room = LineOctets - 1; // the space that begins the next line counts
    }
    out.append(content.constData() + start, content.size() - start);
    out.append("\r\n", 2);
}

// The card is made as one text, its lines parted by line feeds (which escaped values never hold),
// and then folded line by line as UTF-8: one buffer for every card, not a text for every line.
void VCardWriter::write(QByteArray& out, const ExportedRecord& r, const QByteArray& photo)
{
    const bool v4 = m_version == Version::V4;
    QString& card = m_card;
    card.clear();
    auto component = [&card](const QString& text, char after) {
        appendEscaped(card, text);
        card += QLatin1Char(after);
    };
    card += v4 ? QLatin1String("BEGIN:VCARD\nVERSION:4.0\nFN:") : QLatin1String("BEGIN:VCARD\nVERSION:3.0\nFN:");
    if (!r.salutation.isEmpty() || !r.name.isEmpty())
        appendEscaped(card, QStringList{r.salutation, r.name}.join(u' ').simplified());
    else
        card += QString::number(r.serialNumber);

    // The one name text: its first word the given name, its last the family name, those between
    // additional names.
    const QStringList words = wordsOf(r.name);
    card += QLatin1String("\nN:");
    component(words.size() > 1 ? words.back() : QString(), ';');
    component(words.isEmpty() ? QString() : words.front(), ';');
    component(words.size() > 2 ? words.mid(1, words.size() - 2).join(u' ') : QString(), ';');
    component(r.salutation, ';');
    card += u'\n';

    if (!(r.address.isEmpty() && r.city.isEmpty() && r.district.isEmpty() && r.state.isEmpty() && r.pin.isEmpty())) {
        card += v4 ? QLatin1String("ADR;TYPE=home:;") : QLatin1String("ADR;TYPE=HOME:;");
        component(r.district, ';');
        component(r.address, ';');
        component(r.city, ';');
        component(r.state, ';');
        component(r.pin, ';');
        card += QLatin1String("India\n");
    }
    if (!r.mobile.isEmpty()) {
        card += v4 ? QLatin1String("TEL;TYPE=cell:") : QLatin1String("TEL;TYPE=CELL:");
        component(r.mobile, '\n');
    }
    if (!r.phone.isEmpty()) {
        // The STD code with the trunk prefix 0 it is dialled with.
        card += v4 ? QLatin1String("TEL;TYPE=voice:") : QLatin1String("TEL;TYPE=VOICE:");
        if (!r.std.isEmpty())
            component(u'0' + r.std, ' ');
        component(r.phone, '\n');
    }
    if (!r.email.isEmpty()) {
        card += v4 ? QLatin1String("EMAIL:") : QLatin1String("EMAIL;TYPE=INTERNET:");
        component(r.email, '\n');
    }
    if (const QString url = uriText(r.webSite); !url.isEmpty())
        card += QLatin1String("URL:") + url + u'\n';
    if (!r.category.isEmpty() || !r.subCategory.isEmpty()) {
        card += QLatin1String("CATEGORIES:");
        if (!r.category.isEmpty())
            appendEscaped(card, r.category);
        if (!r.category.isEmpty() && !r.subCategory.isEmpty())
            card += u',';
        appendEscaped(card, r.subCategory);
        card += u'\n';
    }
    if (!photo.isEmpty()) {
        card += v4 ? QLatin1String("PHOTO:data:image/jpeg;base64,") : QLatin1String("PHOTO;ENCODING=b;TYPE=JPEG:");
        card += QLatin1String(photo.toBase64());
        card += u'\n';
    }
    card += QLatin1String("UID:") + uid(m_directory, r.serialNumber) + QLatin1String("\nEND:VCARD\n");

    const QByteArray bytes = card.toUtf8();
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; start = end + 1, end = bytes.indexOf('\n', start))
        line(out, QByteArrayView(bytes.constData() + start, end - start));
}

} // namespace exchange
