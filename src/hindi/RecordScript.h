#pragma once

#include <QString>

namespace hindi {

// The script a record's texts are in: Latin (the Entry window, imports), Kruti Dev 010 text
// (the Search and Update window) or Unicode Devanagari (imports).
enum class Script { Latin, KrutiDev, Devanagari };

// The texts of a record as stored.
struct RecordTexts {
    QString salutation;
    QString name;
    QString address;
    QString city;
    QString district;
    QString state;
};

// Decided by the name, address, city, district and state together; the salutation settles only
// a record they leave undecided, since the Search and Update window writes its Kruti Dev
// salutation over a Latin record it updates.
Script recordScript(const RecordTexts& record);

// Whether the text holds a Unicode Devanagari character.
bool hasDevanagari(const QString& text);

} // namespace hindi
