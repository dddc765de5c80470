#pragma once

#include <QString>

namespace hindi {

// A name or a city as records are compared for looking the same: Kruti Dev 010 text in Unicode,
// then without spaces (any white space) and dots, Latin letters in capitals. Kruti Dev letters
// keep their case up to the conversion, since there k and K are different letters.
QString foldedForLooks(const QString& text, bool krutiDev);

// The name and city of a record folded, a tab between them: two records with the same key look
// the same. The record's script decides whether its texts are Kruti Dev; empty when the name
// folds to nothing, which matches no record.
QString lookAlikeKey(const QString& salutation, const QString& name, const QString& address, const QString& city,
    const QString& district, const QString& state);

} // namespace hindi
