#include "exchange/VCardWriter.h"

#include <QStringList>

namespace exchange {

namespace {

constexpr qsizetype LineOctets = 75;

// The text escapes: a backslash, a comma, a semicolon and a line break.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u',' || c == u';') {
            out += u'\\';
            out += c;
        } else if (c == u'\r') {
            out += QStringLiteral("\\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else {
            out += c;
        }
    }
    return out;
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

QString joined(const QStringList& components)
{
    QStringList parts;
    for (const QString& component : components)
        parts.append(escaped(component));
    return parts.join(u';');
}

QStringList wordsOf(const QString& name)
{
    return name.simplified().split(u' ', Qt::SkipEmptyParts);
}

} // namespace

VCardWriter::VCardWriter(QIODevice& device, Version version, const QUuid& directory)
    : m_out(device)
    , m_version(version)
    , m_directory(directory)
{
}

QString VCardWriter::uid(const QUuid& directory, qint64 serialNumber)
{
    return QStringLiteral("urn:uuid:")
        + QUuid::createUuidV5(directory, QByteArray::number(serialNumber)).toString(QUuid::WithoutBraces);
}

void VCardWriter::line(const QByteArray& content)
{
    qsizetype start = 0;
    qsizetype room = LineOctets;
    while (content.size() - start > room) {
        qsizetype cut = start + room;
        // Never inside a UTF-8 character: back to the first byte of the one that would be cut.
        while (cut > start && (uchar(content[cut]) & 0xC0) == 0x80)
            --cut;
        m_out.append(content.constData() + start, cut - start);
        m_out.append("\r\n ", 3);
        start = cut;
        room = LineOctets - 1; // the space that begins the next line counts
    }
    m_out.append(content.constData() + start, content.size() - start);
    m_out.append("\r\n", 2);
}

void VCardWriter::write(const ExportedRecord& r, const QByteArray& photo)
{
    const bool v4 = m_version == Version::V4;
    line("BEGIN:VCARD");
    line(v4 ? "VERSION:4.0" : "VERSION:3.0");

    QString full = QStringList{r.salutation, r.name}.join(u' ').simplified();
    if (full.isEmpty())
        full = QString::number(r.serialNumber);
    line("FN:" + escaped(full).toUtf8());

    // The one name text: its first word the given name, its last the family name, those between
    // additional names.
    const QStringList words = wordsOf(r.name);
    QString family;
    QString given;
    QString additional;
    if (words.size() == 1) {
        given = words.front();
    } else if (words.size() > 1) {
        given = words.front();
        family = words.back();
        additional = words.mid(1, words.size() - 2).join(u' ');
    }
    line("N:" + joined({family, given, additional, r.salutation, QString()}).toUtf8());

    if (!(r.address.isEmpty() && r.city.isEmpty() && r.district.isEmpty() && r.state.isEmpty() && r.pin.isEmpty())) {
        line((v4 ? "ADR;TYPE=home:" : "ADR;TYPE=HOME:")
            + joined({QString(), r.district, r.address, r.city, r.state, r.pin, QStringLiteral("India")}).toUtf8());
    }
    if (!r.mobile.isEmpty())
        line((v4 ? "TEL;TYPE=cell:" : "TEL;TYPE=CELL:") + escaped(r.mobile).toUtf8());
    if (!r.phone.isEmpty()) {
        // The STD code with the trunk prefix 0 it is dialled with.
        const QString number = r.std.isEmpty() ? r.phone : u'0' + r.std + u' ' + r.phone;
        line((v4 ? "TEL;TYPE=voice:" : "TEL;TYPE=VOICE:") + escaped(number).toUtf8());
    }
    if (!r.email.isEmpty())
        line((v4 ? "EMAIL:" : "EMAIL;TYPE=INTERNET:") + escaped(r.email).toUtf8());
    if (const QString url = uriText(r.webSite); !url.isEmpty())
        line("URL:" + url.toUtf8());
    QStringList categories;
    for (const QString& category : {r.category, r.subCategory}) {
        if (!category.isEmpty())
            categories.append(escaped(category));
    }
    if (!categories.isEmpty())
        line("CATEGORIES:" + categories.join(u',').toUtf8());
    if (!photo.isEmpty()) {
        line((v4 ? QByteArray("PHOTO:data:image/jpeg;base64,") : QByteArray("PHOTO;ENCODING=b;TYPE=JPEG:"))
            + photo.toBase64());
    }
    line("UID:" + uid(m_directory, r.serialNumber).toUtf8());
    line("END:VCARD");
}

} // namespace exchange
