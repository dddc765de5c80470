#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class Connection;

// The lists the windows choose from: the salutations (MstInit) and the categories with their
// sub-categories (CateDonetion), kept by the Lists window and `kalvora lists`. Records refer to
// an entry by its number only, so a rename shows everywhere and a number never changes; an entry
// that records use goes only with them moved to another one.
namespace Lists {

enum class Kind { Salutation, Category, SubCategory };

struct Salutation {
    qint32 id = 0;
    QString latin;
    QString hindi; // Kruti Dev 010
};

struct SubCategory {
    qint32 id = 0;
    QString text; // Kruti Dev 010
};

struct Category {
    qint32 id = 0;
    QString text; // Kruti Dev 010
    std::vector<SubCategory> subCategories;
};

// A change the rules do not allow; its text is said to the operator as it is.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Reads. Throw RecordError.
std::vector<Salutation> salutations(Connection& connection);
std::vector<Category> categories(Connection& connection);
// How many records hold the entry (a sub-category within its category).
qint64 recordsUsing(Connection& connection, Kind kind, qint32 id, qint32 category = 0);

// Each change is one transaction and, once written, told through notifier(). Texts are stored
// without leading and trailing spaces, a Latin salutation in capitals. They throw Refused, and
// RecordError when the file fails. An add returns the new entry's number.
qint32 addSalutation(Connection& connection, const QString& latin, const QString& hindi);
void changeSalutation(Connection& connection, qint32 id, const QString& latin, const QString& hindi);
// Moves the salutation by places (-1 up, +1 down) in the order the lists show.
void moveSalutation(Connection& connection, qint32 id, int places);
qint32 addCategory(Connection& connection, const QString& text);
void renameCategory(Connection& connection, qint32 id, const QString& text);
qint32 addSubCategory(Connection& connection, qint32 category, const QString& text);
void renameSubCategory(Connection& connection, qint32 category, qint32 id, const QString& text);

// Removes an entry. One that records use is refused with their number, unless moveTo names
// another entry of the same list: the records then take it, in the same transaction. Records
// moved to another category keep a sub-category of the same text there, else have none.
void remove(Connection& connection, Kind kind, qint32 id, std::optional<qint32> moveTo = {}, qint32 category = 0);

// One entry to add, as an import file gives it; a sub-category names its category by its text.
struct NewEntry {
    Kind kind = Kind::Salutation;
    QString latin;
    QString hindi;
    QString category;
};

// What became of each entry of an import, in order: its number, or why it was refused.
struct Added {
    std::optional<qint32> id;
    QString refusal;
};

// Adds the entries under the same rules as one by one, in one transaction: a refused entry is
// left out and the others are added.
std::vector<Added> addAll(Connection& connection, const std::vector<NewEntry>& entries);

// Tells every change, from whichever thread wrote it, to the windows that show the lists.
class Notifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed();
};
Notifier& notifier();

} // namespace Lists
