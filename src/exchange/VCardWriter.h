#pragma once

#include "exchange/ExportFields.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QUuid>

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// Records as vCards (RFC 6350, or RFC 2426 for 3.0) in one file: CRLF line ends, lines folded
// at 75 octets between UTF-8 characters, the standard's text escapes.
class VCardWriter {
public:
    enum class Version { V3, V4 };

    // A card's UID is made from the directory's identity and the record's serial number, so that
    // it stays the same across exports: the name-based UUID (version 5) of the serial number's
    // digits in the directory's namespace.
    VCardWriter(Version version, const QUuid& directory);
    // Appends the record's card to out; photo: the JPEG bytes, or none.
    void write(QByteArray& out, const ExportedBytes& record, QByteArrayView photo = {});
    void write(QByteArray& out, const ExportedRecord& record, const QByteArray& photo = {});

private:
    // Appends the card's lines, parted by line feeds, each folded and ended with CRLF.
    static void fold(QByteArray& out, std::string_view card);
    void appendUid(qint64 serialNumber);

    Version m_version;
    QByteArray m_namespace;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    // Kept from card to card.
    std::string m_card;
    std::string m_text;
    std::vector<QByteArrayView> m_words;
};

} // namespace exchange
