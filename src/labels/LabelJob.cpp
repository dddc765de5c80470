/*
 * Turns a selection of stored records into printed texts, and those into a PDF or a print job.
 * read fetches the records in chunks, passes each through printed on worker threads, and sorts the
 * whole list. writePdf and print both start from that list, so nothing is drawn until the reading
 * and sorting are done. A cancel during reading leaves as an exception before the PDF's path is
 * used.
 */
#include "labels/LabelJob.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

#include <QPagedPaintDevice>
#include <QtConcurrent/QtConcurrentMap>

namespace Labels {

namespace {

// Zero counts as no value, just as null does, so neither prints a "0".
QString number(const std::optional<double>& value)
{
    return value && *value != 0 ? NumberText(*value) : QString();
}

} // namespace

Printed printed(const SelectedRecord& record)
{
    // The script is decided once from six texts together, so all the fields of a record are
    // converted, or left alone, alike.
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
    const QString address = text(record.address);
    for (QStringView line : QStringView(address).tokenize(u'\n')) {
        // Lines ended with CR LF, and those of spaces alone, count as the text they hold.
        if (const QStringView kept = line.trimmed(); !kept.isEmpty())
            p.addressLines.append(kept.toString());
    }
    p.city = text(record.city);
    p.district = text(record.district);
    p.state = text(record.state);
    p.pin = number(record.pin);
    p.pinNumber = record.pin.value_or(0);
    p.mobile = number(record.mobile);
    const QString phone = number(record.phone);
    const QString std = number(record.std);
    // The code is stored as a number and so has no leading zero: 141 and 2345678 give
    // "0141-2345678". Without a phone number the code alone is not printed.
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
        // Each value is judged by itself, in the state field whatever its kind, so one value's
        // script does not decide another's.
        texts.state = trimmed;
        const bool kruti = hindi::recordScript(texts) == hindi::Script::KrutiDev;
        parts.append(QLatin1String(what) + u' ' + (kruti ? hindi::toUnicode(trimmed).text : trimmed));
    };
    // parts is looked at before each call, so the first value kept gets the capital: a blank
    // state, then a city and a category, give "City ..., category ...".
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
    // Each chunk is converted on every core while the next one is read.
    std::vector<SelectedRecord> held;
    QFuture<Printed> converting;
    auto collect = [&] {
        if (!converting.isValid())
            return;
        for (Printed& record : converting.results())
            records.push_back(std::move(record));
        converting = {};
    };
    for (;;) {
        const std::vector<SelectedRecord>& chunk = reader.next();
        // Gathering after the next read lets the previous chunk convert meanwhile, and gathering
        // before the test for the end keeps the last chunk. results() waits for the workers, so
        // held is free to be overwritten below.
        collect();
        if (chunk.empty())
            break;
        held = chunk;
        // printed runs on several threads at once here, so it must not change shared state. The
        // results come back in the order of held.
        converting = QtConcurrent::mapped(held, [](const SelectedRecord& record) { return printed(record); });
        // The chunk just started is not counted yet: 1200 records in chunks of 500 would report 0,
        // 500 and 1000 in this loop.
        if (progress && !progress({Step::Reading, qint64(records.size()), total})) {
            converting.waitForFinished();
            throw Cancelled{};
        }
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
