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
    // Writes the card's UID at to and returns its end.
    char* writeUid(char* to, qint64 serialNumber);

    Version m_version;
    QByteArray m_namespace;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    // Kept from card to card.
    std::string m_text;
    std::vector<QByteArrayView> m_words;
    std::vector<QByteArrayView> m_salutationWords;
    std::vector<std::size_t> m_cuts;
};

} // namespace exchange
