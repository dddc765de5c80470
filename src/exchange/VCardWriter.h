#pragma once

#include "exchange/ExportFields.h"

#include <QByteArrayView>
#include <QUuid>

namespace exchange {

// Records as vCards (RFC 6350, or RFC 2426 for 3.0) in one file: CRLF line ends, lines folded
// at 75 octets between UTF-8 characters, the standard's text escapes.
class VCardWriter {
public:
    enum class Version { V3, V4 };

    // A card's UID is made from the directory's identity and the record's serial number, so that
    // it stays the same across exports.
    VCardWriter(Version version, const QUuid& directory);
    // Appends the record's card to out; photo: the JPEG bytes, or none.
    void write(QByteArray& out, const ExportedRecord& record, const QByteArray& photo = {});

    // The UID of a record's card.
    static QString uid(const QUuid& directory, qint64 serialNumber);

private:
    // Appends one content line, folded.
    static void line(QByteArray& out, QByteArrayView content);

    Version m_version;
    QUuid m_directory;
    QString m_card;
};

} // namespace exchange
