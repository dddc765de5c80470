#include "exchange/ExportFields.h"

#include "data/Connection.h"
#include "data/Queries.h"
#include "data/Recordset.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

#include <QLocale>

#include <cmath>

namespace exchange {

namespace {

// Cut in place: a text of its own is not copied.
QString withoutTrailingSpaces(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

void readSalutations(Connection& connection, const Query& query, std::unordered_map<qint64, QString>& into)
{
    for (Recordset rows = connection.execute(query); !rows.eof(); rows.moveNext())
        into.try_emplace(rows.value(QStringLiteral("Id")).toLongLong(),
            withoutTrailingSpaces(rows.value(QStringLiteral("Name")).toString()));
}

bool readsAsKrutiDev(const QString& text)
{
    hindi::RecordTexts texts;
    texts.name = text;
    return hindi::recordScript(texts) == hindi::Script::KrutiDev;
}

} // namespace

QString numberDigits(std::optional<double> value)
{
    if (!value || !std::isfinite(*value) || *value == 0)
        return {};
    if (std::fabs(*value) < 1e15 && *value == std::trunc(*value))
        return QString::number(qint64(*value));
    // The shortest decimals that read back as the same number, in fixed notation.
    return QString::number(*value, 'f', QLocale::FloatingPointShortest);
}

ExportFields::ExportFields(Connection& connection, bool keepAsStored)
    : m_keepAsStored(keepAsStored)
{
    readSalutations(connection, Queries::latinSalutations(), m_latinSalutations);
    readSalutations(connection, Queries::hindiSalutations(), m_hindiSalutations);
}

const hindi::Converted& ExportFields::converted(const QString& text) const
{
    // Bounded: a directory of a million different cities does not keep them all.
    constexpr std::size_t Most = 20000;
    if (const auto found = m_converted.constFind(text); found != m_converted.cend())
        return *found;
    if (std::size_t(m_converted.size()) >= Most)
        m_converted.clear();
    return *m_converted.emplace(text, hindi::toUnicode(text));
}

bool ExportFields::categoryIsKruti(const QString& text) const
{
    if (text.isEmpty())
        return false;
    // The categories are a short table's texts.
    if (const auto found = m_krutiCategories.find(text); found != m_krutiCategories.end())
        return found->second;
    return m_krutiCategories.emplace(text, readsAsKrutiDev(text)).first->second;
}

ExportedRecord ExportFields::convert(SelectedRecord record, std::vector<ConversionProblem>& problems) const
{
    // The script is told from the texts as stored, which are then moved into what is exported.
    const bool kruti = !m_keepAsStored
        && m_scripts.of({record.salutation, record.name, record.address, record.city, record.district, record.state})
            == hindi::Script::KrutiDev;
    ExportedRecord out;
    out.serialNumber = record.serialNumber;
    out.salutation = withoutTrailingSpaces(std::move(record.salutation));
    out.name = withoutTrailingSpaces(std::move(record.name));
    out.address = withoutTrailingSpaces(std::move(record.address));
    out.city = withoutTrailingSpaces(std::move(record.city));
    out.district = withoutTrailingSpaces(std::move(record.district));
    out.state = withoutTrailingSpaces(std::move(record.state));
    out.pin = numberDigits(record.pin);
    out.std = numberDigits(record.std);
    out.phone = numberDigits(record.phone);
    out.mobile = numberDigits(record.mobile);
    out.category = withoutTrailingSpaces(std::move(record.category));
    out.subCategory = withoutTrailingSpaces(std::move(record.subCategory));
    out.email = withoutTrailingSpaces(std::move(record.email));
    out.webSite = withoutTrailingSpaces(std::move(record.webSite));
    if (m_keepAsStored)
        return out;

    // Either window may have written the salutation of its own script over the record's: the same
    // salutation number stands for the record's own text.
    const auto& own = kruti ? m_hindiSalutations : m_latinSalutations;
    const auto& other = kruti ? m_latinSalutations : m_hindiSalutations;
    if (const auto found = other.find(record.salutationNumber);
        found != other.end() && found->second == out.salutation && !found->second.isEmpty()) {
        if (const auto mine = own.find(record.salutationNumber); mine != own.end() && !mine->second.isEmpty())
            out.salutation = mine->second;
    }

    auto toUnicode = [&](QString& text, const char* field, bool repeats) {
        if (text.isEmpty())
            return;
        const hindi::Converted once = repeats ? hindi::Converted{} : hindi::toUnicode(text);
        const hindi::Converted& done = repeats ? converted(text) : once;
        for (const hindi::Problem& problem : done.problems)
            problems.push_back({record.serialNumber, QString::fromLatin1(field), hindi::describe(problem, text)});
        text = done.text;
    };
    if (kruti) {
        toUnicode(out.salutation, "salutation", true);
        toUnicode(out.name, "name", false);
        toUnicode(out.address, "address", false);
        toUnicode(out.city, "city", true);
        toUnicode(out.district, "district", true);
        toUnicode(out.state, "state", true);
    }
    // The categories are Kruti Dev text whatever the record's script, as the Search and Update
    // window shows them; a Latin one is kept.
    if (kruti || categoryIsKruti(out.category))
        toUnicode(out.category, "category", true);
    if (kruti || categoryIsKruti(out.subCategory))
        toUnicode(out.subCategory, "sub-category", true);
    return out;
}

} // namespace exchange
