/*
 * Turns a stored record into its export texts, either as strings from a SelectedRecord or as UTF-8
 * byte views from a StoredChunk. Both paths drop trailing spaces, write numbers as digits, decide
 * whether the record is Kruti Dev, swap in the salutation of that script and only then convert to
 * Unicode; keeping texts as stored skips the script test, the swap and the conversion. The
 * constructor loads the salutation tables that both paths read. Repeating texts go through caches
 * that the const methods fill without a lock, so one ExportFields serves one thread at a time.
 */
#include "exchange/ExportFields.h"

#include "data/Connection.h"
#include "data/Queries.h"
#include "data/Recordset.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

#include <QLocale>

#include <QStringEncoder>

#include <charconv>
#include <cmath>

namespace exchange {

namespace {

// Cut in place: a text of its own is not copied.
QString withoutTrailingSpaces(QString text)
{
    // Only U+0020 is cut: "Delhi  " becomes "Delhi", a text of nothing but spaces becomes empty,
    // and a trailing tab or line break stays.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

// The first row wins when an Id comes twice, since try_emplace leaves an existing entry alone.
// Names are trimmed here because ownSalutation compares them with record texts that are trimmed
// too.
void readSalutations(Connection& connection, const Query& query, std::unordered_map<qint64, QString>& into)
{
    for (Recordset rows = connection.execute(query); !rows.eof(); rows.moveNext())
        into.try_emplace(rows.value(QStringLiteral("Id")).toLongLong(),
            withoutTrailingSpaces(rows.value(QStringLiteral("Name")).toString()));
}

// Judges a single text by the rules for a whole record: it stands as the name and the other texts
// stay empty.
bool readsAsKrutiDev(const QString& text)
{
    hindi::RecordTexts texts;
    texts.name = text;
    return hindi::recordScript(texts) == hindi::Script::KrutiDev;
}

} // namespace

namespace {

// numberDigits as bytes: a whole number's in room, any other's in fraction.
QByteArrayView numberDigits(std::optional<double> value, std::array<char, 24>& room, QByteArray& fraction)
{
    // NaN and infinity give the empty text as well, so neither is ever written out as a word.
    if (!value || !std::isfinite(*value) || *value == 0)
        return {};
    // Below 1e15 a whole double converts to qint64 exactly and needs at most 15 digits and a sign,
    // which fits the 24 bytes: 110001.0 gives "110001". The view points into room, so the caller
    // must keep room alive as long as the view.
    if (std::fabs(*value) < 1e15 && *value == std::trunc(*value))
        return {room.data(), std::to_chars(room.begin(), room.end(), qint64(*value)).ptr - room.data()};
    // The shortest decimals that read back as the same number, in fixed notation.
    fraction = QString::number(*value, 'f', QLocale::FloatingPointShortest).toLatin1();
    // The view is into the caller's buffer, not a temporary, so it lasts until fraction is changed
    // or destroyed.
    return fraction;
}

} // namespace

QString numberDigits(std::optional<double> value)
{
    // Both buffers are local, so the digits are copied into the QString before they go.
    std::array<char, 24> room;
    QByteArray fraction;
    return QString::fromLatin1(numberDigits(value, room, fraction));
}

// Numbers also go into the record's own byte arrays here, not into the digit room. Their data is
// on the heap and stays put when the result is moved, so the views still point at it.
ExportedBytes ExportedBytes::of(const ExportedRecord& r)
{
    ExportedBytes out;
    out.serialNumber = r.serialNumber;
    // The order must match ExportedBytes::Field entry for entry, because the loop below uses the
    // index as the field.
    const QString* texts[] = {&r.salutation, &r.name, &r.address, &r.city, &r.district, &r.state, &r.pin, &r.std,
        &r.phone, &r.mobile, &r.category, &r.subCategory, &r.email, &r.webSite};
    for (int field = 0; field < FieldCount; ++field) {
        out.own(Field(field)) = texts[field]->toUtf8();
        out.useOwn(Field(field));
    }
    return out;
}

// The connection is used only during construction. Both tables are read once, so a salutation
// changed afterwards is not seen by this object.
ExportFields::ExportFields(Connection& connection, bool keepAsStored)
    : m_keepAsStored(keepAsStored)
{
    readSalutations(connection, Queries::latinSalutations(), m_latinSalutations);
    readSalutations(connection, Queries::hindiSalutations(), m_hindiSalutations);
}

// The reference points into the cache, and a later call may empty or regrow it. Callers therefore
// take what they need from the result before they ask for another text.
const hindi::Converted& ExportFields::converted(const QString& text) const
{
    // Bounded: a directory of a million different cities does not keep them all.
    constexpr std::size_t Most = 20000;
    if (const auto found = m_converted.constFind(text); found != m_converted.cend())
        return *found;
    // The whole cache is dropped when full, before the new text goes in, so the entry returned is
    // always present.
    if (std::size_t(m_converted.size()) >= Most)
        m_converted.clear();
    return *m_converted.emplace(text, hindi::toUnicode(text));
}

// The answer depends on the category text alone, not on the record, which is why it can be
// remembered by text.
bool ExportFields::categoryIsKruti(const QString& text) const
{
    if (text.isEmpty())
        return false;
    // The categories are a short table's texts.
    if (const auto found = m_krutiCategories.find(text); found != m_krutiCategories.end())
        return found->second;
    return m_krutiCategories.emplace(text, readsAsKrutiDev(text)).first->second;
}

bool ExportFields::isKruti(const hindi::RecordTexts& texts) const
{
    // With texts kept as stored no record counts as Kruti Dev, and the script is not even worked
    // out.
    return !m_keepAsStored && m_scripts.of(texts) == hindi::Script::KrutiDev;
}

// Swaps only on an exact match. If number 3 is "Shri" in the Latin table and a Kruti Dev record
// holds number 3 with "Shri", the Kruti Dev table's text for 3 is returned. A salutation typed
// differently, an unknown number or an empty table text leaves the record's text as it is.
QString ExportFields::ownSalutation(qint64 number, QString salutation, bool kruti) const
{
    // Either window may have written the salutation of its own script over the record's: the same
    // salutation number stands for the record's own text.
    const auto& own = kruti ? m_hindiSalutations : m_latinSalutations;
    const auto& other = kruti ? m_latinSalutations : m_hindiSalutations;
    if (const auto found = other.find(number);
        found != other.end() && found->second == salutation && !found->second.isEmpty()) {
        if (const auto mine = own.find(number); mine != own.end() && !mine->second.isEmpty())
            return mine->second;
    }
    return salutation;
}

ExportedRecord ExportFields::convert(SelectedRecord record, std::vector<ConversionProblem>& problems) const
{
    // The script is told from the texts as stored, which are then moved into what is exported.
    const bool kruti
        = isKruti({record.salutation, record.name, record.address, record.city, record.district, record.state});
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

    // This comes before the conversion: for a Kruti Dev record the text swapped in is itself Kruti
    // Dev and still has to become Unicode.
    out.salutation = ownSalutation(record.salutationNumber, std::move(out.salutation), kruti);
    auto toUnicode = [&](QString& text, const char* field, bool repeats) {
        if (text.isEmpty())
            return;
        // A text that seldom repeats is converted into this local, which keeps the result alive
        // for the reference below; a repeating one is read from the cache.
        const hindi::Converted once = repeats ? hindi::Converted{} : hindi::toUnicode(text);
        const hindi::Converted& done = repeats ? converted(text) : once;
        for (const hindi::Problem& problem : done.problems)
            problems.push_back({record.serialNumber, QString::fromLatin1(field), hindi::describe(problem, text)});
        // Replaced last, because describe above needs the text as it was before conversion.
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
    if (convertsCategory(out.category, kruti))
        toUnicode(out.category, "category", true);
    if (convertsCategory(out.subCategory, kruti))
        toUnicode(out.subCategory, "sub-category", true);
    return out;
}

namespace {

// In UTF-8 the byte 0x20 is only ever a space, never part of a longer sequence, so cutting bytes
// cannot split a character.
QByteArrayView withoutTrailingSpaces(QByteArrayView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return text.first(end);
}

// Whether bytes are UTF-8 that decoding and encoding again gives back unchanged. Left to the
// decoder: malformed bytes, which it replaces, and the rare sequences beginning 0xEF or 0xF0 to
// 0xF4 (the byte order mark, noncharacters, the planes above the first).
bool isPlainUtf8(QByteArrayView bytes)
{
    // Read as unsigned, since char may be signed and comparisons such as c >= 0xC2 would then
    // fail.
    const auto* at = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* end = at + bytes.size();
    // Checks the count bytes after a lead byte and steps past the sequence. The first has its own
    // range, low to high; the rest need only the continuation pattern.
    auto continues = [&](int count, uchar low, uchar high) {
        // The length is tested first, so a sequence cut off by the end of the text is refused
        // without reading beyond it.
        if (end - at <= count || at[1] < low || at[1] > high)
            return false;
        for (int i = 2; i <= count; ++i) {
            if ((at[i] & 0xC0) != 0x80)
                return false;
        }
        at += count + 1;
        return true;
    };
    while (at < end) {
        // The narrowed ranges refuse overlong forms (0xC0, 0xC1, and 0xE0 followed by less than
        // 0xA0) and surrogates (0xED followed by more than 0x9F). The Devanagari letter E0 A4 95
        // passes: A4 lies within A0 to BF, 95 is a continuation byte, and the scan moves on by
        // three.
        const uchar c = *at;
        if (c < 0x80)
            ++at;
        else if (c >= 0xC2 && c <= 0xDF  ? !continues(1, 0x80, 0xBF)
                : c == 0xE0              ? !continues(2, 0xA0, 0xBF)
                : c == 0xED              ? !continues(2, 0x80, 0x9F)
                : c >= 0xE1 && c <= 0xEE ? !continues(2, 0x80, 0xBF)
                                         : true)
            return false;
    }
    return true;
}

// Into a buffer kept from record to record.
void utf8Into(QStringView text, QByteArray& into)
{
    // Three bytes for each UTF-16 unit is always enough: a single unit needs at most three, and a
    // surrogate pair needs four where six are reserved. The second resize cuts the buffer to what
    // was written.
    into.resize(3 * text.size());
    QStringEncoder encoder(QStringConverter::Utf8);
    into.resize(encoder.appendToBuffer(into.data(), text) - into.data());
}

} // namespace

// Cached texts are shared between records, so the serial number is added here, and each record
// that holds such a text gets its own entries.
void ExportFields::report(
    const Prepared& text, qint64 serialNumber, const char* field, std::vector<ConversionProblem>& problems)
{
    for (const hindi::Problem& problem : text.problems)
        problems.push_back({serialNumber, QString::fromLatin1(field), hindi::describe(problem, text.source)});
}

const ExportFields::Prepared& ExportFields::prepared(
    QHash<QByteArray, Prepared>& cache, QByteArrayView stored, bool convert) const
{
    constexpr qsizetype Most = 20000;
    // fromRawData wraps the stored bytes without copying them, which is enough for a lookup.
    if (const auto found = cache.constFind(QByteArray::fromRawData(stored.data(), stored.size()));
        found != cache.cend())
        return *found;
    if (cache.size() >= Most)
        cache.clear();
    Prepared text;
    text.source = QString::fromUtf8(stored);
    if (convert && !text.source.isEmpty()) {
        hindi::Converted done = hindi::toUnicode(text.source);
        text.bytes = done.text.toUtf8();
        text.problems = std::move(done.problems);
    } else {
        text.bytes = stored.toByteArray();
    }
    // The key is a deep copy, because the entry outlives the chunk that the stored bytes belong
    // to.
    return *cache.emplace(stored.toByteArray(), std::move(text));
}

// Sets the fields as stored first, then replaces those that need another text. A plain text that
// is not replaced remains a view into chunk, so the chunk must outlive the use of out.
void ExportFields::convert(const SelectionReader& reader, const StoredChunk& chunk, const StoredChunk::Record& record,
    ExportedBytes& out, std::vector<ConversionProblem>& problems) const
{
    using Field = ExportedBytes::Field;
    // A stored text as the decoder would give it back: the bytes themselves unless malformed.
    auto stored = [&](StoredChunk::Text text, Field field) {
        const QByteArrayView bytes = chunk.view(record.texts[text]);
        // Trimming moves only the end of the view, so a well-formed text costs no copy. Otherwise
        // the text is decoded and encoded again into the record's own buffer, and later steps see
        // that repaired form.
        if (isPlainUtf8(bytes)) {
            out.fields[field] = withoutTrailingSpaces(bytes);
        } else {
            utf8Into(withoutTrailingSpaces(QString::fromUtf8(bytes)), out.own(field));
            out.useOwn(field);
        }
        return out.fields[field];
    };
    const qint64 serial = record.serialNumber;
    out.serialNumber = serial;
    const QByteArrayView salutation = stored(StoredChunk::Salutation, Field::Salutation);
    const QByteArrayView name = stored(StoredChunk::Name, Field::Name);
    const QByteArrayView address = stored(StoredChunk::Address, Field::Address);
    const QByteArrayView places[] = {stored(StoredChunk::City, Field::City),
        stored(StoredChunk::District, Field::District), stored(StoredChunk::State, Field::State)};
    const Field placeFields[] = {Field::City, Field::District, Field::State};
    const char* placeNames[] = {"city", "district", "state"};
    const std::pair<std::optional<double>, Field> numbers[] = {{record.pin, Field::Pin}, {record.std, Field::Std},
        {record.phone, Field::Phone}, {record.mobile, Field::Mobile}};
    // Whole numbers land in the digit room and others in the field's own buffer; the view returned
    // already points at the right one, so useOwn is not needed.
    for (const auto& [value, field] : numbers)
        out.fields[field] = numberDigits(value, out.digits(field), out.own(field));
    stored(StoredChunk::Email, Field::Email);
    stored(StoredChunk::WebSite, Field::WebSite);

    // The script is told from the texts, decoded only when they could be anything but Latin.
    bool kruti = false;
    hindi::RecordTexts texts;
    // One text that might not be Latin is enough to have all six decoded, as the script is judged
    // from them together. When none is, kruti stays false and texts stays empty.
    if (!m_keepAsStored
        && !(hindi::votesLatinOnly(salutation) && hindi::votesLatinOnly(name) && hindi::votesLatinOnly(address)
            && hindi::votesLatinOnly(places[0]) && hindi::votesLatinOnly(places[1])
            && hindi::votesLatinOnly(places[2]))) {
        texts = {QString::fromUtf8(salutation), QString::fromUtf8(name), QString::fromUtf8(address),
            QString::fromUtf8(places[0]), QString::fromUtf8(places[1]), QString::fromUtf8(places[2])};
        kruti = isKruti(texts);
    }

    if (!m_keepAsStored) {
        // The key holds all that ownSalutation depends on: the number, the script and the stored
        // text.
        auto found = m_salutations.find(
            {record.salutationNumber, kruti, QByteArray::fromRawData(salutation.data(), salutation.size())});
        if (found == m_salutations.end()) {
            // Emptied before the new entry is added, so found refers to an entry that is still
            // there when its bytes are used below.
            if (m_salutations.size() >= 1000)
                m_salutations.clear();
            Prepared text;
            text.source = ownSalutation(record.salutationNumber, QString::fromUtf8(salutation), kruti);
            if (kruti && !text.source.isEmpty()) {
                const hindi::Converted& done = converted(text.source);
                text.bytes = done.text.toUtf8();
                text.problems = done.problems;
            } else {
                text.bytes = text.source.toUtf8();
            }
            found = m_salutations
                        .emplace(std::tuple{record.salutationNumber, kruti, salutation.toByteArray()}, std::move(text))
                        .first;
        }
        out.fields[Field::Salutation] = found->second.bytes;
        report(found->second, serial, "salutation", problems);
    }
    // kruti can be true only if texts was filled above, so the decoded name and address are at
    // hand.
    if (kruti) {
        const std::pair<const QString*, Field> perRecord[]
            = {{&texts.name, Field::Name}, {&texts.address, Field::Address}};
        for (const auto& [text, field] : perRecord) {
            if (text->isEmpty())
                continue;
            const hindi::Converted done = hindi::toUnicode(*text);
            // The source is the decoded QString, so this buffer can be overwritten even if it held
            // the repaired bytes of the same field.
            utf8Into(done.text, out.own(field));
            out.useOwn(field);
            for (const hindi::Problem& problem : done.problems)
                problems.push_back({serial, QString::fromLatin1(field == Field::Name ? "name" : "address"),
                    hindi::describe(problem, *text)});
        }
        for (int i = 0; i < 3; ++i) {
            const Prepared& place = prepared(m_places, places[i], true);
            out.fields[placeFields[i]] = place.bytes;
            report(place, serial, placeNames[i], problems);
        }
    }

    // The script is part of the key because one pair of numbers can export in two ways: a Latin
    // category text is kept on a Latin record but converted on a Kruti Dev one.
    auto found = m_categories.find({record.categoryNumber, record.subCategoryNumber, kruti});
    if (found == m_categories.end()) {
        // The reader is asked only the first time a combination turns up; later records take the
        // finished texts from the map.
        const auto [category, subCategory] = reader.categoryTexts(record.categoryNumber, record.subCategoryNumber);
        auto prepare = [&](const QString* stored) {
            Prepared text;
            // A null pointer, for a category without a text, gives an empty field.
            text.source = stored ? withoutTrailingSpaces(*stored) : QString();
            if (!m_keepAsStored && !text.source.isEmpty() && convertsCategory(text.source, kruti)) {
                // Bytes and problems are copied out at once, before preparing the second text can
                // change the cache behind this reference.
                const hindi::Converted& done = converted(text.source);
                text.bytes = done.text.toUtf8();
                text.problems = done.problems;
            } else {
                text.bytes = text.source.toUtf8();
            }
            return text;
        };
        found = m_categories
                    .emplace(std::tuple{record.categoryNumber, record.subCategoryNumber, kruti},
                        std::pair{prepare(category), prepare(subCategory)})
                    .first;
    }
    // These entries are never removed, and std::map does not move them as it grows, so the views
    // hold as long as this object does.
    out.fields[Field::Category] = found->second.first.bytes;
    out.fields[Field::SubCategory] = found->second.second.bytes;
    report(found->second.first, serial, "category", problems);
    report(found->second.second, serial, "sub-category", problems);
}

} // namespace exchange
