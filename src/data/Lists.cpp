/*
 * Keeps the salutations and the two-level list of categories in the database, and moves the
 * MstReco records that use an entry when it is removed. Each public change runs through written():
 * inside a transaction it reads the list anew, checks the input against it, writes, commits, and
 * then emits the notifier's changed signal. Input that does not pass throws Refused with a
 * sentence for the user, before that change has written anything. The insert and remove helpers
 * open no transaction themselves, which lets addAll run many inserts in a single one. Entries are
 * known by number, and a sub-category's number means something only together with its category's.
 */
#include "data/Lists.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/Queries.h"
#include "data/Recordset.h"

#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <set>

namespace Lists {

namespace {

// The windows find a number through a 16-bit comparison, and 0 is the lists' prompt.
constexpr qint32 LargestNumber = 32767;

QString nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Salutation:
        return QStringLiteral("salutation");
    case Kind::Category:
        return QStringLiteral("category");
    case Kind::SubCategory:
        return QStringLiteral("sub-category");
    }
    return {};
}

// A value that yields no 32-bit number comes out as 0, and categories() reads a 0 in Id2 as a row
// without a sub-category.
qint32 numberOf(const QVariant& value)
{
    return RoundToInt32(TextToNumber(ValueText(value))).value_or(0);
}

// A stored text as the lists compare it: the spaces around it are no part of it.
QString textOf(const QVariant& value)
{
    return TrimSpaces(ValueText(value));
}

// Each QChar is raised on its own, so the length stays the same: ß remains ß, where
// QString::toUpper would give SS.
QString latinText(const QString& typed)
{
    QString text = TrimSpaces(typed);
    for (QChar& c : text)
        c = c.toUpper();
    return text;
}

// Expects a text already trimmed: the check is for emptiness alone, so spaces would pass if the
// caller had not taken them off.
void requireText(const QString& text, Kind kind)
{
    if (text.isEmpty())
        throw Refused(QStringLiteral("Type the %1's text.").arg(nameOf(kind)));
}

// One more than the largest number of the list; once that is past the 16-bit range, the
// smallest number the list does not use.
template <typename Entry> qint32 nextNumber(const std::vector<Entry>& list)
{
    std::set<qint32> used;
    for (const Entry& entry : list)
        used.insert(entry.id);
    // The set is sorted, so its last element is the largest number: 1, 2 and 5 give 6. The max
    // with 0 keeps the result at 1 or above when the list holds only negative numbers, as -3 gives
    // 1.
    const qint32 next = used.empty() ? 1 : std::max(*used.rbegin(), 0) + 1;
    if (next <= LargestNumber)
        return next;
    // With 1, 2, 4 and 32767 in use, next would be 32768, so the search from 1 settles on 3. A
    // number freed by an earlier removal can come back into use this way.
    for (qint32 n = 1; n <= LargestNumber; ++n) {
        if (!used.contains(n))
            return n;
    }
    throw Refused(QStringLiteral("The list has no free number left."));
}

qint64 count(Connection& connection, const QString& text, const QVariantList& binds)
{
    QSqlQuery query = connection.run(text, binds);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// The pointer leads into the caller's vector: it holds only while that vector lives and is not
// changed. Null when no entry has the number.
template <typename Entry> const Entry* findById(const std::vector<Entry>& list, qint32 id)
{
    const auto found = std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
    return found == list.end() ? nullptr : &*found;
}

// The list's texts were trimmed when categories() read them, so only the text looked for is
// trimmed here. The comparison is letter for letter, case included.
const Category* findCategory(const std::vector<Category>& list, const QString& text)
{
    const auto found
        = std::find_if(list.begin(), list.end(), [&text](const Category& c) { return c.text == TrimSpaces(text); });
    return found == list.end() ? nullptr : &*found;
}

const SubCategory* findSubCategory(const Category& category, qint32 id)
{
    return findById(category.subCategories, id);
}

// The entry of the same list that the records of the one removed move to.
template <typename Entry> const Entry& moveTarget(const std::vector<Entry>& list, qint32 gone, qint32 moveTo, Kind kind)
{
    // Moving to the entry being removed counts as no target at all, so it gets the same refusal as
    // a number the list does not have.
    const Entry* target = moveTo == gone ? nullptr : findById(list, moveTo);
    if (!target)
        throw Refused(QStringLiteral("Choose another %1 to move the records to.").arg(nameOf(kind)));
    return *target;
}

// Being noreturn, it lets callers use their pointer right after the null check without another
// branch.
[[noreturn]] void notThere(Kind kind)
{
    throw Refused(QStringLiteral("There is no such %1: another program may have removed it.").arg(nameOf(kind)));
}

// The reference points into list, so callers keep the list in a variable of their own for as long
// as they use the category.
const Category& requireCategory(const std::vector<Category>& list, qint32 id)
{
    const Category* category = findById(list, id);
    if (!category)
        notThere(Kind::Category);
    return *category;
}

// Latin texts compare in any letter case, Kruti Dev texts as typed (k and K are two letters).
void refuseSameSalutation(const std::vector<Salutation>& list, qint32 self, const QString& latin, const QString& hindi)
{
    // The entry being changed is skipped, or it would clash with its own text. Inserts pass 0 as
    // self, a number that nextNumber never gives out.
    for (const Salutation& other : list) {
        if (other.id == self)
            continue;
        if (TrimSpaces(other.latin).compare(latin, Qt::CaseInsensitive) == 0)
            throw Refused(QStringLiteral("The salutation %1 is in the list already.").arg(latin));
        // The Hindi text may be left empty, and several salutations may do so; only a filled one
        // has to be unique.
        if (!hindi.isEmpty() && TrimSpaces(other.hindi) == hindi)
            throw Refused(QStringLiteral("That Hindi salutation is in the list already."));
    }
}

void refuseSameCategory(const std::vector<Category>& list, qint32 self, const QString& text)
{
    for (const Category& other : list) {
        if (other.id != self && TrimSpaces(other.text) == text)
            throw Refused(QStringLiteral("That category is in the list already."));
    }
}

void refuseSameSubCategory(const Category& category, qint32 self, const QString& text)
{
    for (const SubCategory& other : category.subCategories) {
        if (other.id != self && TrimSpaces(other.text) == text)
            throw Refused(QStringLiteral("That sub-category is in this category already."));
    }
}

// A change in a transaction of its own, told once it is written.
template <typename Change> auto written(Connection& connection, Change change)
{
    // When change throws, neither the commit nor the signal is reached. The signal comes after the
    // commit so that a listener reading the lists again finds the new state.
    Connection::Transaction transaction(connection);
    // A void result cannot be held in a variable, so changes that return nothing need a branch of
    // their own.
    if constexpr (std::is_void_v<decltype(change())>) {
        change();
        transaction.commit();
        Q_EMIT notifier().changed();
    } else {
        auto result = change();
        transaction.commit();
        Q_EMIT notifier().changed();
        return result;
    }
}

// The changes themselves, inside the caller's transaction.

qint32 insertSalutation(Connection& connection, const QString& typedLatin, const QString& typedHindi)
{
    const QString latin = latinText(typedLatin);
    const QString hindi = TrimSpaces(typedHindi);
    requireText(latin, Kind::Salutation);
    const std::vector<Salutation> list = salutations(connection);
    refuseSameSalutation(list, 0, latin, hindi);
    const qint32 id = nextNumber(list);
    connection.write(
        QStringLiteral("INSERT INTO MstInit (InitId, InitDesc, InitDescH) VALUES (?, ?, ?)"), {id, latin, hindi});
    // A new salutation goes last: after positions 1 to 3 it gets 4, and in an empty order table
    // COALESCE turns the missing maximum into 0, which gives 1.
    connection.write(QStringLiteral("INSERT INTO MstInitOrder (InitId, Position)"
                                    " VALUES (?, (SELECT COALESCE(MAX(Position), 0) + 1 FROM MstInitOrder))"),
        {id});
    return id;
}

qint32 insertCategory(Connection& connection, const QString& typed)
{
    const QString text = TrimSpaces(typed);
    requireText(text, Kind::Category);
    const std::vector<Category> list = categories(connection);
    refuseSameCategory(list, 0, text);
    const qint32 id = nextNumber(list);
    // A category without sub-categories is a row of its own, its sub-category empty.
    connection.write(
        QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (?, ?, NULL, NULL)"), {id, text});
    return id;
}

qint32 insertSubCategory(Connection& connection, const Category& category, const QString& typed)
{
    const QString text = TrimSpaces(typed);
    requireText(text, Kind::SubCategory);
    refuseSameSubCategory(category, 0, text);
    // Numbers run separately in each category, so two categories may both have a sub-category 1.
    // This is why the statements on sub-categories match the category's number as well.
    const qint32 id = nextNumber(category.subCategories);
    // The category's row without a sub-category takes the first one.
    const QSqlQuery filled = connection.write(QStringLiteral("UPDATE CateDonetion SET Id2 = ?, Descri2 = ?"
                                                             " WHERE Id = ? AND (Id2 IS NULL OR Id2 = 0)"),
        {id, text, category.id});
    // No row changed means the category has sub-categories already, so the new one gets its own
    // row, which repeats the category's number and text.
    if (filled.numRowsAffected() == 0)
        connection.write(QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (?, ?, ?, ?)"),
            {category.id, category.text, id, text});
    return id;
}

// Lets the removal go on when no record uses the entry. Otherwise the message follows the count:
// "1 record uses this category: choose another category to move it to.", or "1,234 records use
// this category: choose another category to move them to."
void refuseUsed(qint64 records, Kind kind)
{
    if (records == 0)
        return;
    const bool one = records == 1;
    throw Refused(QStringLiteral("%1 %2 this %3: choose another %3 to move %4 to.")
                      .arg(QLocale(QLocale::English).toString(records),
                          one ? QStringLiteral("record uses") : QStringLiteral("records use"), nameOf(kind),
                          one ? QStringLiteral("it") : QStringLiteral("them")));
}

void removeSalutation(Connection& connection, qint32 id, std::optional<qint32> moveTo)
{
    const std::vector<Salutation> list = salutations(connection);
    const Salutation* gone = findById(list, id);
    if (!gone)
        notThere(Kind::Salutation);
    if (!moveTo) {
        refuseUsed(recordsUsing(connection, Kind::Salutation, id), Kind::Salutation);
    } else {
        // Records hold the salutation's text in Init beside its number, so both change; an Init
        // that matches neither of the old texts stays. An empty old Hindi text is bound as NULL,
        // which equals nothing in SQL, so that records with an empty Init are not given the
        // target's Hindi text.
        const Salutation& target = moveTarget(list, id, *moveTo, Kind::Salutation);
        // A record's salutation text follows it to the new salutation, in the script it was in.
        connection.write(QStringLiteral("UPDATE MstReco SET InitId = ?, Init = CASE WHEN Init = ? THEN ?"
                                        " WHEN Init = ? THEN ? ELSE Init END WHERE InitId = ?"),
            {target.id, gone->latin, target.latin, gone->hindi.isEmpty() ? QVariant() : QVariant(gone->hindi),
                target.hindi, id});
    }
    connection.write(QStringLiteral("DELETE FROM MstInit WHERE InitId = ?"), {id});
    // The place in the order goes with the salutation, so that no position is left for a number
    // that nextNumber may give out again.
    connection.write(QStringLiteral("DELETE FROM MstInitOrder WHERE InitId = ?"), {id});
}

void removeCategory(Connection& connection, qint32 id, std::optional<qint32> moveTo)
{
    const std::vector<Category> list = categories(connection);
    const Category& gone = requireCategory(list, id);
    if (!moveTo) {
        refuseUsed(recordsUsing(connection, Kind::Category, id), Kind::Category);
    } else {
        const Category* target = &moveTarget(list, id, *moveTo, Kind::Category);
        // Records keep their sub-category where the target has one of the same text. If category 3
        // has "Books" as 2 and target 5 has it as 7, records with 3 and 2 get 5 and 7.
        for (const SubCategory& sub : gone.subCategories) {
            for (const SubCategory& same : target->subCategories) {
                if (TrimSpaces(same.text) == TrimSpaces(sub.text)) {
                    connection.write(QStringLiteral("UPDATE MstReco SET CategoryId1 = ?, CategoryId2 = ?"
                                                    " WHERE CategoryId1 = ? AND CategoryId2 = ?"),
                        {target->id, same.id, id, sub.id});
                    break;
                }
            }
        }
        // Must come after the loop: it takes the records still under the old category and clears
        // their sub-category, whose number would mean another one in the target. Those moved above
        // no longer match the WHERE.
        connection.write(QStringLiteral("UPDATE MstReco SET CategoryId1 = ?, CategoryId2 = 0 WHERE CategoryId1 = ?"),
            {target->id, id});
    }
    // Deletes each row of the category, and so its sub-categories too.
    connection.write(QStringLiteral("DELETE FROM CateDonetion WHERE Id = ?"), {id});
}

void removeSubCategory(Connection& connection, qint32 categoryId, qint32 id, std::optional<qint32> moveTo)
{
    const std::vector<Category> list = categories(connection);
    const Category& category = requireCategory(list, categoryId);
    // Past this check the sub-category is known to be in the category, so a size of 1 further down
    // means that it is the one left.
    if (!findSubCategory(category, id))
        notThere(Kind::SubCategory);
    if (!moveTo) {
        refuseUsed(recordsUsing(connection, Kind::SubCategory, id, categoryId), Kind::SubCategory);
    } else {
        // Called for its refusal alone: the target has to be another sub-category of the same
        // category, since only CategoryId2 is rewritten.
        moveTarget(category.subCategories, id, *moveTo, Kind::SubCategory);
        connection.write(QStringLiteral("UPDATE MstReco SET CategoryId2 = ? WHERE CategoryId1 = ? AND CategoryId2 = ?"),
            {*moveTo, categoryId, id});
    }
    // The last sub-category leaves its category's row behind, without one.
    if (category.subCategories.size() == 1)
        connection.write(QStringLiteral("UPDATE CateDonetion SET Id2 = NULL, Descri2 = NULL WHERE Id = ? AND Id2 = ?"),
            {categoryId, id});
    else
        connection.write(QStringLiteral("DELETE FROM CateDonetion WHERE Id = ? AND Id2 = ?"), {categoryId, id});
}

} // namespace

// The list keeps the order of the query's rows, and moveSalutation counts its places in that
// order.
std::vector<Salutation> salutations(Connection& connection)
{
    std::vector<Salutation> list;
    for (Recordset rows = connection.execute(Queries::salutationRows()); !rows.eof(); rows.moveNext()) {
        list.push_back({numberOf(rows.value(QStringLiteral("Id"))), textOf(rows.value(QStringLiteral("Latin"))),
            textOf(rows.value(QStringLiteral("Hindi")))});
    }
    return list;
}

std::vector<Category> categories(Connection& connection)
{
    std::vector<Category> list;
    for (Recordset rows = connection.execute(Queries::categoryRows()); !rows.eof(); rows.moveNext()) {
        const qint32 id = numberOf(rows.value(QStringLiteral("Id")));
        // A new category starts whenever the number differs from the row before, so the query has
        // to deliver a category's rows next to each other; scattered rows would list it twice. The
        // text is taken from the category's first row.
        if (list.empty() || list.back().id != id)
            list.push_back({id, textOf(rows.value(QStringLiteral("Descri"))), {}});
        const qint32 sub = numberOf(rows.value(QStringLiteral("Id2")));
        // Rows without a sub-category add the category alone. If a number repeats within a
        // category, the first row's text stands.
        if (sub != 0 && !findSubCategory(list.back(), sub))
            list.back().subCategories.push_back({sub, textOf(rows.value(QStringLiteral("Descri2")))});
    }
    return list;
}

// The category argument counts only for Kind::SubCategory; the other kinds ignore it.
qint64 recordsUsing(Connection& connection, Kind kind, qint32 id, qint32 category)
{
    switch (kind) {
    case Kind::Salutation:
        return count(connection, QStringLiteral("SELECT COUNT(*) FROM MstReco WHERE InitId = ?"), {id});
    case Kind::Category:
        return count(connection, QStringLiteral("SELECT COUNT(*) FROM MstReco WHERE CategoryId1 = ?"), {id});
    case Kind::SubCategory:
        return count(connection,
            QStringLiteral("SELECT COUNT(*) FROM MstReco WHERE CategoryId1 = ? AND CategoryId2 = ?"), {category, id});
    }
    return 0;
}

qint32 addSalutation(Connection& connection, const QString& latin, const QString& hindi)
{
    return written(connection, [&] { return insertSalutation(connection, latin, hindi); });
}

void changeSalutation(Connection& connection, qint32 id, const QString& typedLatin, const QString& typedHindi)
{
    written(connection, [&] {
        const QString latin = latinText(typedLatin);
        const QString hindi = TrimSpaces(typedHindi);
        requireText(latin, Kind::Salutation);
        const std::vector<Salutation> list = salutations(connection);
        if (!findById(list, id))
            notThere(Kind::Salutation);
        // Passing id lets a salutation keep one of its texts while the other changes.
        refuseSameSalutation(list, id, latin, hindi);
        connection.write(
            QStringLiteral("UPDATE MstInit SET InitDesc = ?, InitDescH = ? WHERE InitId = ?"), {latin, hindi, id});
    });
}

// The whole order is written anew, so that salutations another program added take their places.
void moveSalutation(Connection& connection, qint32 id, int places)
{
    written(connection, [&] {
        std::vector<Salutation> list = salutations(connection);
        const auto found = std::find_if(list.begin(), list.end(), [id](const Salutation& s) { return s.id == id; });
        if (found == list.end())
            notThere(Kind::Salutation);
        // Moves past either end stop there: in a list of five, index 1 moved by -3 gives 0, and
        // moved by 10 gives 4. The list holds at least the entry found, so the upper bound is
        // never below 0.
        const qsizetype to = std::clamp<qsizetype>(found - list.begin() + places, 0, qsizetype(list.size()) - 1);
        // A copy, because erase destroys the element and makes found invalid.
        const Salutation moved = *found;
        list.erase(found);
        // The index counts in the list without the moved entry: A moved by 2 in A, B, C, D leaves
        // B, C, D and goes in at 2, which gives B, C, A, D.
        list.insert(list.begin() + to, moved);
        connection.write(QStringLiteral("DELETE FROM MstInitOrder"));
        for (std::size_t i = 0; i < list.size(); ++i)
            connection.write(QStringLiteral("INSERT INTO MstInitOrder (InitId, Position) VALUES (?, ?)"),
                {list[i].id, qint32(i) + 1});
    });
}

qint32 addCategory(Connection& connection, const QString& text)
{
    return written(connection, [&] { return insertCategory(connection, text); });
}

void renameCategory(Connection& connection, qint32 id, const QString& typed)
{
    written(connection, [&] {
        const QString text = TrimSpaces(typed);
        requireText(text, Kind::Category);
        const std::vector<Category> list = categories(connection);
        // Called for its refusal: an UPDATE for a number that is gone would change no row and look
        // like success.
        requireCategory(list, id);
        refuseSameCategory(list, id, text);
        // The category's text is repeated in each of its rows, so the statement goes by Id alone
        // and changes them together.
        connection.write(QStringLiteral("UPDATE CateDonetion SET Descri = ? WHERE Id = ?"), {text, id});
    });
}

qint32 addSubCategory(Connection& connection, qint32 category, const QString& text)
{
    return written(connection, [&] {
        const std::vector<Category> list = categories(connection);
        return insertSubCategory(connection, requireCategory(list, category), text);
    });
}

void renameSubCategory(Connection& connection, qint32 categoryId, qint32 id, const QString& typed)
{
    written(connection, [&] {
        const QString text = TrimSpaces(typed);
        requireText(text, Kind::SubCategory);
        const std::vector<Category> list = categories(connection);
        const Category& category = requireCategory(list, categoryId);
        if (!findSubCategory(category, id))
            notThere(Kind::SubCategory);
        refuseSameSubCategory(category, id, text);
        connection.write(
            QStringLiteral("UPDATE CateDonetion SET Descri2 = ? WHERE Id = ? AND Id2 = ?"), {text, categoryId, id});
    });
}

// Moving the records and deleting the entry share one transaction, so neither is written without
// the other. Without moveTo, an entry that records still use is refused; category matters only for
// a sub-category.
void remove(Connection& connection, Kind kind, qint32 id, std::optional<qint32> moveTo, qint32 category)
{
    written(connection, [&] {
        switch (kind) {
        case Kind::Salutation:
            removeSalutation(connection, id, moveTo);
            break;
        case Kind::Category:
            removeCategory(connection, id, moveTo);
            break;
        case Kind::SubCategory:
            removeSubCategory(connection, category, id, moveTo);
            break;
        }
    });
}

std::vector<Added> addAll(Connection& connection, const std::vector<NewEntry>& entries)
{
    return written(connection, [&] {
        std::vector<Added> added;
        for (const NewEntry& entry : entries) {
            // A refusal costs only its own entry: the inserts make their checks before they write,
            // so nothing of it is left behind and the loop goes on. Other exceptions leave the
            // loop and skip the commit for all entries. The result has one element per entry, in
            // the same order.
            try {
                switch (entry.kind) {
                case Kind::Salutation:
                    added.push_back({insertSalutation(connection, entry.latin, entry.hindi), {}});
                    break;
                case Kind::Category:
                    // The text of a category or sub-category comes in the entry's hindi field;
                    // latin is read for salutations only.
                    added.push_back({insertCategory(connection, entry.hindi), {}});
                    break;
                case Kind::SubCategory: {
                    // Read again for each entry, so a sub-category can name a category added
                    // earlier in the same call.
                    const std::vector<Category> list = categories(connection);
                    const Category* category = findCategory(list, entry.category);
                    if (!category)
                        throw Refused(QStringLiteral("There is no category of that text."));
                    added.push_back({insertSubCategory(connection, *category, entry.hindi), {}});
                    break;
                }
                }
            } catch (const Refused& refused) {
                added.push_back({std::nullopt, refused.text()});
            }
        }
        return added;
    });
}

// One object for the whole process, made at the first call, so those who listen and those who emit
// meet at the same notifier.
Notifier& notifier()
{
    static Notifier told;
    return told;
}

} // namespace Lists
