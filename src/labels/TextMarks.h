#pragma once

#include <QColor>
#include <QString>

#include <vector>

class QIODevice;

namespace Labels {

// Shaped Devanagari comes out of Qt's PDF writer as glyphs a reader cannot turn back into words:
// conjuncts have no character of their own and the short i stands before its consonant. Each
// such text is drawn in a black that names it, and the PDF is then rewritten with the text's
// words as the ActualText of what was drawn, so that it can be searched, copied and read aloud.
class TextMarks {
public:
    // The colour to draw a text in that gets its words: a black of its own on this page.
    QColor mark(const QString& text);
    // Marks on the next page start again.
    void newPage();
    bool empty() const { return m_marked == 0; }

    // Writes the PDF that Qt wrote (pdf, its bytes) to out, every marked text drawn in plain black
    // and given its words. Throws std::runtime_error when the PDF is not as Qt writes it.
    void rewrite(const char* pdf, qint64 size, QIODevice& out) const;

private:
    std::vector<std::vector<QString>> m_pages = {{}};
    qint64 m_marked = 0;
};

} // namespace Labels
