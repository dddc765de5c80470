#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <vector>

// Comma-separated values as spreadsheets, address books and our own export write them.
namespace Csv {

enum class Encoding { Utf8, Utf8WithBom, Windows1252 };
QString encodingName(Encoding encoding);

// Reads a file record by record, never the whole file at once. The encoding is found before the
// first record: UTF-8 with or without a byte-order mark, Windows-1252 when the bytes are no valid
// UTF-8. The separator (comma, semicolon or tab) is the one the first line uses most outside
// quotes. A field in double quotes may hold separators, line breaks and doubled quotes; lines end
// in CR LF, LF or CR. Blank lines are skipped.
class Reader {
public:
    // Throws std::runtime_error with a reason when the file cannot be read.
    explicit Reader(const QString& path);

    Encoding encoding() const { return m_encoding; }
    QChar separator() const { return m_separator; }

    // The next record's fields and the line of the file it begins on; false at the end. quoted,
    // when given, tells of each field whether it was in quotes (an empty field in quotes is an
    // empty text, one without quotes nothing at all).
    bool next(QStringList& fields, qint64& line, std::vector<bool>* quoted = nullptr);

    // How much of the file has been read, from 0 to 1.
    double fractionRead() const;

private:
    bool fill();
    void decode(const QByteArray& bytes);

    QFile m_file;
    qint64 m_size = 0;
    Encoding m_encoding = Encoding::Utf8;
    QChar m_separator = u',';
    QStringDecoder m_utf8{QStringDecoder::Utf8};
    QString m_buffer;
    qsizetype m_position = 0;
    bool m_atEnd = false;
    qint64 m_line = 1;
};

} // namespace Csv
