#pragma once

#include <QFont>
#include <QHash>
#include <QtGlobal>

#include <optional>

class QString;
class Recordset;

// Which texts are drawn in the Kruti Dev font: Kruti Dev 010 text is, Latin text and Unicode
// Devanagari are drawn in a Latin font (with its own fallback for Devanagari). The stored bytes
// say nothing of their script; hindi::recordScript decides it from the texts.
namespace RecordLook {

// The look the Hindi font mode gives a control: the Kruti Dev family at 12 points, its weight kept.
QFont hindiLook(QFont font);

// By the record's name, address, city, district and state, the salutation settling a tie; the
// recordset's current row needs those columns.
bool isHindi(const Recordset& record);
// One stored text alone, such as a city or a state.
bool isHindiText(const QString& text);

} // namespace RecordLook

// The scripts of records looked up by serial number as their lines are drawn, each record read
// once. A record that could not be read (another program holds the file, or it is gone) is
// tried again at its next drawing.
class RecordScripts {
public:
    std::optional<bool> isHindi(qint64 serialNumber);
    // The records may have changed: each is read again.
    void clear() { m_known.clear(); }

private:
    QHash<qint64, bool> m_known;
};
