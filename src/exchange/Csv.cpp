/*
 * Turns the bytes of a delimited text file into records. Constructing a Reader runs through the
 * whole file to tell UTF-8 from Windows-1252, rewinds it, and picks the separator from the first
 * decoded text. After that next() parses out of m_buffer and calls fill() when it runs dry; fill()
 * reads one chunk and has decode() append its text. m_buffer, m_position and m_line carry over
 * between calls, so a record may span chunks.
 */
#include "exchange/Csv.h"

#include "hindi/Cp1252.h"

#include <array>
#include <stdexcept>

namespace Csv {

namespace {

constexpr qint64 ChunkSize = 1 << 20;

// Whether the bytes are UTF-8 throughout; a sequence cut at the end of a chunk is carried over.
class Utf8Check {
public:
    // Takes the bytes in file order; the members keep an unfinished sequence between calls. E2 82
    // AC builds 0x2, 0x82 and then 0x20AC, which passes because three bytes must reach at least
    // 0x800.
    bool take(const QByteArray& bytes)
    {
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (m_pending > 0) {
                if ((b & 0xC0) != 0x80)
                    return false;
                m_value = (m_value << 6) | (b & 0x3F);
                // With the last byte in, overlong forms, surrogates and values past the Unicode
                // range are turned down: C0 80 gives 0, below the 0x80 that two bytes must reach.
                if (--m_pending == 0
                    && (m_value < m_least || m_value > 0x10FFFF || (m_value >= 0xD800 && m_value <= 0xDFFF)))
                    return false;
                continue;
            }
            if (b < 0x80)
                continue;
            if ((b & 0xE0) == 0xC0) {
                m_pending = 1, m_value = b & 0x1F, m_least = 0x80;
            } else if ((b & 0xF0) == 0xE0) {
                m_pending = 2, m_value = b & 0x0F, m_least = 0x800;
            } else if ((b & 0xF8) == 0xF0) {
                m_pending = 3, m_value = b & 0x07, m_least = 0x10000;
            } else {
                return false;
            }
        }
        return true;
    }
    // A file that ends in the middle of a sequence passes take() and is caught only here.
    bool complete() const { return m_pending == 0; }

private:
    int m_pending = 0;
    char32_t m_value = 0;
    char32_t m_least = 0;
};

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

} // namespace

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8WithBom:
        return QStringLiteral("UTF-8 with a byte-order mark");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    return {};
}

Reader::Reader(const QString& path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, m_file.errorString()).toStdString());
    m_size = m_file.size();
    // The whole file is looked at once for its encoding: a Windows-1252 letter may come late.
    Utf8Check check;
    bool utf8 = true;
    const QByteArray start = m_file.peek(3);
    while (utf8 && !m_file.atEnd())
        utf8 = check.take(m_file.read(ChunkSize));
    utf8 = utf8 && check.complete();
    // Tested before the verdict is used, since a failed read says nothing about the encoding.
    if (m_file.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, m_file.errorString()).toStdString());
    m_file.seek(0);
    if (!utf8) {
        m_encoding = Encoding::Windows1252;
    } else if (start.startsWith("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8WithBom;
        m_file.read(3);
    }

    // The separator is the one the header uses most outside quotes; a tie is a comma.
    while (!m_atEnd && !m_buffer.contains(u'\n') && !m_buffer.contains(u'\r'))
        fill();
    std::array<int, 3> counts{};
    bool inQuotes = false;
    for (qsizetype i = 0; i < m_buffer.size(); ++i) {
        const QChar c = m_buffer[i];
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && isLineEnd(c))
            break;
        else if (!inQuotes && c == u',')
            ++counts[0];
        else if (!inQuotes && c == u';')
            ++counts[1];
        else if (!inQuotes && c == u'\t')
            ++counts[2];
    }
    // A semicolon also wins a tie with the tab: 1 comma, 3 semicolons and 3 tabs give the
    // semicolon.
    if (counts[1] > counts[0] && counts[1] >= counts[2])
        m_separator = u';';
    else if (counts[2] > counts[0] && counts[2] > counts[1])
        m_separator = u'\t';
}

// Windows-1252 turns each byte into one character, so chunks can be cut anywhere. For UTF-8,
// m_utf8 keeps the start of a sequence cut at the chunk's end and finishes it with the next call.
void Reader::decode(const QByteArray& bytes)
{
    if (m_encoding == Encoding::Windows1252) {
        const qsizetype from = m_buffer.size();
        m_buffer.resize(from + bytes.size());
        QChar* out = m_buffer.data() + from;
        for (const char c : bytes)
            *out++ = QChar(char16_t(hindi::cp1252Character(static_cast<unsigned char>(c))));
    } else {
        m_buffer += m_utf8.decode(bytes);
    }
}

// Moves what is left of the buffer to its start and reads the next chunk behind it.
bool Reader::fill()
{
    if (m_atEnd)
        return false;
    // Positions and pointers into the buffer are void after this; callers go on from m_position,
    // which is 0 again.
    m_buffer.remove(0, m_position);
    m_position = 0;
    const QByteArray bytes = m_file.read(ChunkSize);
    if (bytes.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    decode(bytes);
    return true;
}

// Counts bytes taken from the file, which run ahead of the records returned by what is still in
// the buffer: a 4 MiB file stands at 0.25 after the first chunk.
double Reader::fractionRead() const
{
    return m_size > 0 ? double(m_file.pos()) / double(m_size) : 1.0;
}

bool Reader::next(QStringList& fields, qint64& line, std::vector<bool>* quoted)
{
    fields.clear();
    if (quoted)
        quoted->clear();
    // Blank lines between records are skipped.
    for (;;) {
        if (m_position >= m_buffer.size() && !fill())
            return false;
        const QChar c = m_buffer[m_position];
        if (!isLineEnd(c))
            break;
        ++m_position;
        // The CR may be the last character in the buffer with its LF in the next chunk; fill()
        // brings that in, so that the pair counts as one line.
        if (c == u'\r') {
            if (m_position >= m_buffer.size())
                fill();
            if (m_position < m_buffer.size() && m_buffer[m_position] == u'\n')
                ++m_position;
        }
        ++m_line;
    }
    // Taken before the fields are read, since line breaks in quotes move m_line on.
    line = m_line;

    QString field;
    bool inQuotes = false;
    bool wasQuoted = false;
    auto endField = [&] {
        fields.append(field);
        if (quoted)
            quoted->push_back(wasQuoted);
        field.clear();
        wasQuoted = false;
    };
    for (;;) {
        // The end of the file closes the last record, so one without a line end is still returned.
        if (m_position >= m_buffer.size() && !fill()) {
            endField();
            return true;
        }
        // The run of plain characters up to the next one that matters is taken in one piece.
        const QChar* data = m_buffer.constData();
        // Data and size are fetched anew on each pass because fill() changes the buffer.
        const qsizetype size = m_buffer.size();
        qsizetype run = m_position;
        if (inQuotes) {
            while (run < size && data[run] != u'"' && !isLineEnd(data[run]))
                ++run;
        } else {
            while (run < size && data[run] != m_separator && data[run] != u'"' && !isLineEnd(data[run]))
                ++run;
        }
        field.append(data + m_position, run - m_position);
        m_position = run;
        if (m_position >= size)
            continue;
        const QChar c = data[m_position++];
        if (c == u'"') {
            if (!inQuotes) {
                // A quote opens a quoted field only at its start; elsewhere it is a letter.
                if (field.isEmpty() && !wasQuoted)
                    inQuotes = wasQuoted = true;
                else
                    field.append(c);
                continue;
            }
            // Whether this quote closes the field depends on the next character, which may be in
            // the next chunk. The text "a""b" gives a"b.
            if (m_position >= m_buffer.size())
                fill();
            if (m_position < m_buffer.size() && m_buffer[m_position] == u'"') {
                field.append(u'"');
                ++m_position;
            } else {
                // wasQuoted stays set, so a later quote in the same field is a letter: "a"b" gives
                // ab".
                inQuotes = false;
            }
            continue;
        }
        if (isLineEnd(c)) {
            bool pair = false;
            if (c == u'\r') {
                if (m_position >= m_buffer.size())
                    fill();
                pair = m_position < m_buffer.size() && m_buffer[m_position] == u'\n';
                if (pair)
                    ++m_position;
            }
            // Breaks inside quotes count too, which keeps the line numbers true to the file.
            ++m_line;
            if (inQuotes) {
                // A line break inside quotes is part of the field, kept as it came.
                field.append(c);
                if (pair)
                    field.append(u'\n');
                continue;
            }
            endField();
            return true;
        }
        // The separator.
        endField();
    }
}

} // namespace Csv
