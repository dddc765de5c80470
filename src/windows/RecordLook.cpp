/*
 * Decides whether stored texts are Kruti Dev by handing them to hindi::recordScript in a fixed
 * order: salutation, name, address, city, district, state. RecordLook answers for a record already
 * in hand, while RecordScripts fetches one by serial number and keeps the answer in m_known until
 * clear. An empty result there means the script is unknown, not that it is Latin.
 */
#include "windows/RecordLook.h"

#include "data/Conversions.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "hindi/RecordScript.h"
#include "module1/Module1.h"
#include "windows/FontModes.h"

QFont RecordLook::hindiLook(QFont font)
{
    font.setFamily(FontModes::Hindi);
    font.setPointSizeF(12);
    return font;
}

bool RecordLook::isHindi(const Recordset& record)
{
    auto text = [&record](const char* column) { return ValueText(record.value(QLatin1String(column))); };
    return hindi::recordScript({text("Init"), text("Nm"), text("Addres"), text("City"), text("Dist"), text("State")})
        == hindi::Script::KrutiDev;
}

bool RecordLook::isHindiText(const QString& text)
{
    // The text stands in the name's place and the other five are empty, so it alone decides.
    return hindi::recordScript({{}, text, {}, {}, {}, {}}) == hindi::Script::KrutiDev;
}

std::optional<bool> RecordScripts::isHindi(qint64 serialNumber)
{
    if (const auto known = m_known.constFind(serialNumber); known != m_known.cend())
        return *known;
    try {
        // Read while a line is drawn: no message box, and no query text left behind in SqlText.
        const Recordset record = Module1::DbConnection().execute(Queries::scriptTextsOf(serialNumber));
        if (record.recordCount() <= 0)
            return std::nullopt;
        const bool hindi = RecordLook::isHindi(record);
        m_known.insert(serialNumber, hindi);
        return hindi;
    } catch (const RecordError&) {
        return std::nullopt;
    }
}
