#include "labels/LabelJob.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

#include <QPagedPaintDevice>
#include <QRegularExpression>

namespace Labels {

namespace {

QString number(const std::optional<double>& value)
{
    return value && *value != 0 ? NumberText(*value) : QString();
}

} // namespace

Printed printed(const SelectedRecord& record)
{
    const hindi::Script script = hindi::recordScript(
        {record.salutation, record.name, record.address, record.city, record.district, record.state});
    auto text = [script](const QString& stored) {
        const QString trimmed = stored.trimmed();
        return script == hindi::Script::KrutiDev ? hindi::toUnicode(trimmed).text : trimmed;
    };
    Printed p;
    p.serialNumber = record.serialNumber;
    p.devanagari = script != hindi::Script::Latin;
    p.salutation = text(record.salutation);
    p.name = text(record.name);
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    for (const QString& line : text(record.address).split(lineBreaks, Qt::SkipEmptyParts))
        p.addressLines.append(line);
    p.city = text(record.city);
    p.district = text(record.district);
    p.state = text(record.state);
    p.pin = number(record.pin);
    p.pinNumber = record.pin.value_or(0);
    p.mobile = number(record.mobile);
    const QString phone = number(record.phone);
    const QString std = number(record.std);
    p.phone = phone.isEmpty() || std.isEmpty() ? phone : QStringLiteral("0%1-%2").arg(std, phone);
    return p;
}

QString selectionText(const QString& state, const QString& city, const QString& category, const QString& subCategory)
{
    QStringList parts;
    auto add = [&parts](const char* what, const QString& value) {
        const QString trimmed = value.trimmed();
        if (trimmed.isEmpty())
            return;
        hindi::RecordTexts texts;
        texts.state = trimmed;
        const bool kruti = hindi::recordScript(texts) == hindi::Script::KrutiDev;
        parts.append(QLatin1String(what) + u' ' + (kruti ? hindi::toUnicode(trimmed).text : trimmed));
    };
    add(parts.isEmpty() ? "State" : "state", state);
    add(parts.isEmpty() ? "City" : "city", city);
    add(parts.isEmpty() ? "Category" : "category", category);
    add(parts.isEmpty() ? "Sub-category" : "sub-category", subCategory);
    return parts.isEmpty() ? QStringLiteral("All records") : parts.join(QStringLiteral(", "));
}

std::vector<Printed> read(Connection& connection, const Options& options, const Progress& progress)
{
    SelectionReader reader(connection, options.selection);
    const qint64 total = reader.count();
    std::vector<Printed> records;
    records.reserve(std::size_t(total));
    if (progress && !progress({Step::Reading, 0, total}))
        throw Cancelled{};
    for (;;) {
        const std::vector<SelectedRecord>& chunk = reader.next();
        if (chunk.empty())
            break;
        for (const SelectedRecord& record : chunk)
            records.push_back(printed(record));
        if (progress && !progress({Step::Reading, qint64(records.size()), total}))
            throw Cancelled{};
    }
    sort(records, options.sort);
    return records;
}

Outcome writePdf(Connection& connection, const Options& options, const QString& path, const Progress& progress)
{
    return writePdf(read(connection, options, progress), options.layout, path, progress);
}

Outcome print(Connection& connection, const Options& options, QPagedPaintDevice& device, QPainter& painter,
    const Progress& progress)
{
    const std::vector<Printed> records = read(connection, options, progress);
    return draw(
        painter, [&device] { device.newPage(); }, records, options.layout, nullptr, progress);
}

} // namespace Labels
