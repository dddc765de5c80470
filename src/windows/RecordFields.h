#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>

class QWidget;
class Recordset;

// A record's fields as the windows take and show them: one row per column of MstReco, so that
// a new column is added in one place for every save, update and show.
namespace RecordFields {

// How a control's content becomes the stored value, and back.
enum class Conversion {
    SerialNumber, // shown as stored, never written: AddRecord numbers new records, an update keeps the number
    Text, // a free text: stored by StoredText, shown as stored
    TrimmedText, // stored by StoredText, shown without the spaces at its ends
    Number, // the box's leading number (TextToNumber), shown as stored
    ListText, // the list's shown text, stored as it is; not shown (the list follows its id field)
    ListItem, // the chosen item's data, 0 with none chosen; shown by choosing the item with that data
};

// The script of the control in the Search window; the Entry window is Latin throughout.
enum class Script { Latin, KrutiDev };

enum Window { Entry = 0x1, Search = 0x2 };
Q_DECLARE_FLAGS(Windows, Window)

struct Field {
    const char* column;
    const char* control; // the object name, the same in every window that has the field
    Conversion conversion;
    Script script;
    Windows windows;
    // The field's name in a message, as its label reads in plain Latin words; only a number
    // field is ever named.
    const char* caption = nullptr;
};

// The fields of MstReco, in the order of its columns. A list's id field comes after any list
// whose choice refills it.
std::span<const Field> standardFields();

// The control of the field in the window. A control the table lists is never optional: a
// missing one throws std::logic_error.
QWidget& controlOf(const QWidget& window, const Field& field);

// Why a number field's value cannot be stored from a box that takes maxLength characters: the
// box would show it cut when the record is found again, or it is no finite number. Empty when
// it fits.
QString numberMisfit(const Field& field, double value, int maxLength);

struct Misfit {
    QWidget* control;
    QString message;
};

// The first number field of the window whose box could not show its value again, and why.
std::optional<Misfit> firstMisfit(
    const QWidget& window, Window which, std::span<const Field> fields = standardFields());

// The value the window would store in the column, as writeFields sets it; none when the window
// does not have the field.
QVariant savedValueOf(const QWidget& window, Window which, const QString& column);

// Sets the fields of the given table that the window has from its controls.
void writeFields(
    const QWidget& window, Window which, Recordset& record, std::span<const Field> fields = standardFields());

// The text boxes of the window that showFields sets, each to its field's text.
QList<QWidget*> textControls(const QWidget& window, Window which, std::span<const Field> fields = standardFields());

// Shows the record's fields in the window's controls. Choosing a list item raises the list's
// Click, as a choice made from code always does: a window whose Click resets it holds that
// reset off for the show.
void showFields(
    QWidget& window, Window which, const Recordset& record, std::span<const Field> fields = standardFields());

} // namespace RecordFields

Q_DECLARE_OPERATORS_FOR_FLAGS(RecordFields::Windows)
