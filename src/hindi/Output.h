#pragma once

#include "hindi/Devanagari.h"

#include <QString>
#include <QStringView>

#include <algorithm>

namespace hindi {

// A converted text, written straight into the one allocation made for the longest result.
class Output {
public:
    explicit Output(qsizetype capacity)
        : m_text(capacity, Qt::Uninitialized)
        , m_units(m_text.data())
    {
    }

    qsizetype size() const { return m_size; }
    QChar& operator[](qsizetype at) { return m_units[at]; }
    QChar& back() { return m_units[m_size - 1]; }
    void append(QChar c) { m_units[m_size++] = c; }
    void append(QStringView text)
    {
        std::copy(text.begin(), text.end(), m_units + m_size);
        m_size += text.size();
    }
    void insert(qsizetype at, QStringView text)
    {
        std::copy_backward(m_units + at, m_units + m_size, m_units + m_size + text.size());
        std::copy(text.begin(), text.end(), m_units + at);
        m_size += text.size();
    }
    void insert(qsizetype at, QChar c) { insert(at, QStringView(&c, 1)); }
    void chop(qsizetype n) { m_size -= n; }

    // The nukta after the letter before at: न, र and ळ take it into one letter, as NFC has them.
    // Says whether a unit was inserted.
    bool insertNukta(qsizetype at)
    {
        QChar& letter = m_units[at - 1];
        if (const char16_t composed = devanagari::withNukta(letter.unicode())) {
            letter = QChar(composed);
            return false;
        }
        insert(at, QChar(devanagari::Nukta));
        return true;
    }

    QString take()
    {
        m_text.truncate(m_size);
        if (m_text.capacity() > 2 * m_size + 64)
            m_text.squeeze();
        return std::move(m_text);
    }

private:
    QString m_text;
    QChar* m_units;
    qsizetype m_size = 0;
};

} // namespace hindi
