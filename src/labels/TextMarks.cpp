#include "labels/TextMarks.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QRgba64>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace Labels {

namespace {

// Qt writes a text's colour as three fractions before the text object; a mark is the blue part
// alone, in steps of 1/65535, which no print can tell from black.
constexpr int MaxMarks = 65535;

[[noreturn]] void malformed(const char* what)
{
    throw std::runtime_error(std::string("the PDF written is not as expected: ") + what);
}

QByteArrayView lineAt(QByteArrayView text, qsizetype& at)
{
    const qsizetype end = text.indexOf('\n', at);
    const qsizetype stop = end < 0 ? text.size() : end;
    const QByteArrayView line = text.sliced(at, stop - at);
    at = end < 0 ? text.size() : end + 1;
    return line;
}

// The ActualText of a marked-content span: UTF-16BE with its byte-order mark, in hexadecimal.
QByteArray actualText(const QString& text)
{
    QByteArray hex = "FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return "/Span <</ActualText <" + hex + ">>> BDC\n";
}

// The page's content with each marked text object inside a span that carries its words; a text
// drawn in several runs (a Latin letter among Devanagari ones) has its words on the first.
QByteArray markedContent(QByteArrayView content, const std::vector<QString>& marks)
{
    QByteArray result;
    result.reserve(content.size() + qsizetype(marks.size()) * 64);
    int current = -1;
    int previous = -1;
    qsizetype at = 0;
    while (at < content.size()) {
        const QByteArrayView line = lineAt(content, at);
        if (line.startsWith("/CSp cs ") && line.endsWith(" scn")) {
            const QList<QByteArray> parts = line.toByteArray().split(' ');
            // "/CSp cs R G B scn"
            if (parts.size() == 6 && parts[2].toDouble() == 0 && parts[3].toDouble() == 0) {
                const int mark = qRound(parts[4].toDouble() * MaxMarks);
                if (mark >= 1 && mark <= int(marks.size())) {
                    current = mark;
                    result += "/CSp cs 0 0 0 scn\n";
                    continue;
                }
            }
            current = -1;
        } else if (line == "BT" && current > 0) {
            result += actualText(current == previous ? QString() : marks[current - 1]);
            previous = current;
            result += "BT\n";
            continue;
        } else if (line == "ET" && current > 0) {
            result += "ET\nEMC\n";
            continue;
        }
        result += line;
        result += '\n';
    }
    return result;
}

// An object as it is to be written: null bytes to copy it as it came.
struct Rewritten {
    QByteArray bytes;
    const char* error = nullptr;
};

qsizetype numberAfter(QByteArrayView text, QByteArrayView key, qsizetype from = 0)
{
    const qsizetype at = text.indexOf(key, from);
    if (at < 0)
        return -1;
    qsizetype i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    qsizetype value = 0;
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        any = true;
        ++i;
    }
    return any ? value : -1;
}

} // namespace

QColor TextMarks::mark(const QString& text)
{
    std::vector<QString>& page = m_pages.back();
    if (int(page.size()) >= MaxMarks)
        return Qt::black;
    page.push_back(text);
    ++m_marked;
    return QColor::fromRgba64(0, 0, quint16(page.size()));
}

void TextMarks::newPage()
{
    m_pages.emplace_back();
}

// Qt writes each object once, numbered, and a cross-reference table at the end; the objects are
// copied as they are but for the pages' contents, and the table is written anew.
void TextMarks::rewrite(const char* pdf, qint64 size, QIODevice& out) const
{
    const QByteArrayView file(pdf, size);
    const qsizetype xref = file.lastIndexOf("\nxref\n");
    if (xref < 0)
        malformed("no cross-reference table");
    const qsizetype trailer = file.indexOf("trailer", xref);
    if (trailer < 0)
        malformed("no trailer");

    // Each object's place, from the table: "0 N", then N lines "OFFSET GENERATION n|f".
    qsizetype at = xref + 6;
    lineAt(file, at);
    std::map<qsizetype, int> objectAt; // offset to number
    int number = 0;
    while (at < trailer) {
        const QByteArrayView line = lineAt(file, at).trimmed();
        if (line.size() >= 18 && line.endsWith('n'))
            objectAt.emplace(line.first(10).toByteArray().toLongLong(), number);
        ++number;
    }
    if (objectAt.empty())
        malformed("no objects");
    std::map<int, QByteArrayView> objects;
    for (auto it = objectAt.begin(); it != objectAt.end(); ++it) {
        const auto next = std::next(it);
        const qsizetype end = next == objectAt.end() ? xref + 1 : next->first;
        if (it->first < 0 || end > size || it->first >= end)
            malformed("an object out of place");
        objects.emplace(it->second, file.sliced(it->first, end - it->first));
    }

    // The pages' contents in the order the pages were written.
    std::vector<int> contents;
    for (const auto& [offset, object] : objectAt) {
        const QByteArrayView body = objects[object];
        if (body.indexOf("/Type /Page\n") >= 0) {
            const qsizetype content = numberAfter(body, "/Contents");
            if (content < 0)
                malformed("a page without contents");
            contents.push_back(int(content));
        }
    }
    std::map<int, std::size_t> pageOfContent;
    for (std::size_t page = 0; page < contents.size(); ++page)
        pageOfContent.emplace(contents[page], page);

    // A page's contents rewritten: its stream inflated, marked and deflated again.
    auto rewritten = [&](int number, QByteArrayView body, const std::vector<QString>& marks) -> Rewritten {
        const qsizetype streamAt = body.indexOf("stream\n");
        const qsizetype lengthRef = streamAt < 0 ? -1 : numberAfter(body.first(streamAt), "/Length");
        if (lengthRef < 0 || body.indexOf("/FlateDecode") < 0)
            return {{}, "page contents that are no compressed stream"};
        const auto lengthObject = objects.find(int(lengthRef));
        const qsizetype length = lengthObject == objects.end() ? -1 : numberAfter(lengthObject->second, "obj");
        const qsizetype dataAt = streamAt + 7;
        if (length < 0 || dataAt + length > body.size())
            return {{}, "a stream's length"};
        // qUncompress wants the size ahead; a guess that is too small is grown.
        QByteArray compressed(4, '\0');
        const quint32 guess = quint32(std::min<qsizetype>(length * 16, 1 << 30));
        compressed[0] = char(guess >> 24);
        compressed[1] = char(guess >> 16);
        compressed[2] = char(guess >> 8);
        compressed[3] = char(guess);
        compressed.append(body.sliced(dataAt, length));
        const QByteArray content = qUncompress(compressed);
        if (content.isEmpty())
            return {{}, "page contents that do not inflate"};
        // The fastest compression: the words add little, and Qt has compressed the page once already.
        const QByteArray stream = qCompress(markedContent(content, marks), 1).sliced(4);
        return {QByteArray::number(number) + " 0 obj\n<<\n/Length " + QByteArray::number(stream.size())
                + "\n/Filter /FlateDecode\n>>\nstream\n" + stream + "\nendstream\nendobj\n",
            nullptr};
    };

    QByteArray written = file.first(objectAt.begin()->first).toByteArray();
    out.write(written);
    qint64 offset = written.size();
    std::map<int, qint64> newOffsets;
    // The pages are rewritten on every core, a batch at a time, and written in their order.
    constexpr std::size_t Batch = 64;
    std::vector<std::pair<int, QByteArrayView>> all(objects.begin(), objects.end());
    for (std::size_t first = 0; first < all.size(); first += Batch) {
        std::vector<std::size_t> batch;
        for (std::size_t i = first; i < std::min(all.size(), first + Batch); ++i)
            batch.push_back(i);
        const std::vector<Rewritten> done
            = QtConcurrent::blockingMapped<std::vector<Rewritten>>(batch, [&](std::size_t i) -> Rewritten {
                  const auto page = pageOfContent.find(all[i].first);
                  if (page == pageOfContent.end() || page->second >= m_pages.size() || m_pages[page->second].empty())
                      return {{}, nullptr};
                  return rewritten(all[i].first, all[i].second, m_pages[page->second]);
              });
        for (std::size_t k = 0; k < batch.size(); ++k) {
            const auto& [number, body] = all[batch[k]];
            if (done[k].error)
                malformed(done[k].error);
            newOffsets[number] = offset;
            if (done[k].bytes.isNull()) {
                out.write(body.data(), body.size());
                offset += body.size();
            } else {
                out.write(done[k].bytes);
                offset += done[k].bytes.size();
            }
        }
    }

    // The table anew, then the trailer as it was.
    const int count = objects.rbegin()->first + 1;
    QByteArray table = "xref\n0 " + QByteArray::number(count) + "\n0000000000 65535 f \n";
    for (int n = 1; n < count; ++n) {
        const auto found = newOffsets.find(n);
        table += found == newOffsets.end() ? QByteArray("0000000000 65535 f \n")
                                           : QByteArray::number(found->second).rightJustified(10, '0') + " 00000 n \n";
    }
    const qsizetype startxref = file.indexOf("startxref", trailer);
    if (startxref < 0)
        malformed("no startxref");
    table += file.sliced(trailer, startxref - trailer).toByteArray();
    table += "startxref\n" + QByteArray::number(offset) + "\n%%EOF\n";
    out.write(table);
}

} // namespace Labels
