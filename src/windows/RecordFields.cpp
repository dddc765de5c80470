/*
 * Carries values between a record and the controls of a window, led by one constant table whose
 * rows pair a column with a control name, a conversion and the windows that have it. Towards the
 * record, writeFields passes its rows through savedValue; towards the window, showFields passes
 * its rows through show. Both select rows by the window's flag and then switch on the conversion.
 * Controls are reached through controlOf, which remembers what it found in a map shared by all
 * windows. That map has no lock and widgets belong to the GUI thread, so calls must come from
 * there.
 */
#include "windows/RecordFields.h"

#include "data/Conversions.h"
#include "data/RecordRules.h"
#include "data/Recordset.h"
#include "module1/Module1.h"

#include "ui/ComboBox.h"
#include "ui/TextBox.h"

#include <QPointer>

#include <array>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace RecordFields {

namespace {

using enum Conversion;
constexpr Script Latin = Script::Latin;
constexpr Script KrutiDev = Script::KrutiDev;
constexpr Windows Both = Entry | Search;

// CategoryId2 after CategoryId1: choosing a category refills the sub-category list.
constexpr std::array Table = {
    Field{"Id", "TxtGoTo", SerialNumber, Latin, Search},
    Field{"Init", "CmbInit", ListText, KrutiDev, Both},
    Field{"InitId", "CmbInit", ListItem, KrutiDev, Both},
    Field{"Nm", "TxtName", Text, KrutiDev, Both},
    Field{"Addres", "TxtAdd", Text, KrutiDev, Both},
    Field{"City", "TxtCity", Text, KrutiDev, Both},
    Field{"State", "TxtState", Text, KrutiDev, Both},
    Field{"Dist", "TxtDist", Text, KrutiDev, Both},
    Field{RecordRules::Pin.column, "TxtPin", Number, Latin, Both, RecordRules::Pin.caption},
    Field{RecordRules::Std.column, "TxtStd", Number, Latin, Both, RecordRules::Std.caption},
    Field{RecordRules::Phone.column, "TxtPhone", Number, Latin, Both, RecordRules::Phone.caption},
    Field{RecordRules::Mobile.column, "TxtMob", Number, Latin, Both, RecordRules::Mobile.caption},
    Field{"CategoryId1", "cmbCategory1", ListItem, KrutiDev, Search},
    Field{"CategoryId2", "cmbCategory2", ListItem, KrutiDev, Search},
    Field{"email", "TxtEmail", TrimmedText, Latin, Search},
    Field{"webside", "TxtWeb", TrimmedText, Latin, Search},
};

// Throws instead of returning, so textOf and listOf can end on this call without a return value of
// their own.
[[noreturn]] void noControl(const QWidget& window, const Field& field, const char* kind)
{
    // One arg call with all four texts replaces the markers in a single pass: a percent sign
    // inside an object name is not taken for a marker.
    throw std::logic_error(
        QStringLiteral("%1 has no %2 %3 for the field %4")
            .arg(window.objectName(), QLatin1String(kind), QLatin1String(field.control), QLatin1String(field.column))
            .toStdString());
}

// One-line and multi-line boxes alike: the address is the one multi-line field.
QString textOf(const QWidget& window, const Field& field)
{
    QWidget& control = controlOf(window, field);
    if (auto* box = qobject_cast<ui::TextBox*>(&control))
        return box->text();
    if (auto* lines = qobject_cast<ui::MultiLineTextBox*>(&control))
        return lines->text();
    noControl(window, field, "text box");
}

void setTextOf(const QWidget& window, const Field& field, const QString& text)
{
    QWidget& control = controlOf(window, field);
    if (auto* box = qobject_cast<ui::TextBox*>(&control))
        box->setText(text);
    else if (auto* lines = qobject_cast<ui::MultiLineTextBox*>(&control))
        lines->setText(text);
    else
        noControl(window, field, "text box");
}

ui::ComboBox& listOf(const QWidget& window, const Field& field)
{
    if (auto* list = qobject_cast<ui::ComboBox*>(&controlOf(window, field)))
        return *list;
    noControl(window, field, "list");
}

// The one place where a control's content becomes a stored value. writeFields and savedValueOf
// both come through here, so a look-alike check made before a save sees the same values as the
// save itself.
QVariant savedValue(const QWidget& window, const Field& field)
{
    switch (field.conversion) {
    case SerialNumber:
        break;
    case Text:
    case TrimmedText:
        return StoredText(textOf(window, field));
    case Number:
        return TextToNumber(textOf(window, field));
    case ListText:
        return listOf(window, field).text();
    case ListItem: {
        // Nothing chosen stores 0, as the prompt does.
        const ui::ComboBox& list = listOf(window, field);
        return list.listIndex() < 0 ? 0 : list.itemData32(list.listIndex());
    }
    }
    // Reached for a serial number. writeFields leaves such a field out, but savedValueOf asked for
    // "Id" in the Search window ends here and gets an invalid QVariant.
    return {};
}

void show(const QWidget& window, const Field& field, const QVariant& value)
{
    switch (field.conversion) {
    case SerialNumber:
    case Text:
    case Number:
        setTextOf(window, field, ValueText(value));
        break;
    case TrimmedText:
        setTextOf(window, field, TrimSpaces(ValueText(value)));
        break;
    case ListText:
        break;
    case ListItem: {
        // An id that is no 16-bit number is in no list: the list shows its prompt.
        const std::optional<qint16> id = RoundToInt16(TextToNumber(ValueText(value)));
        ui::ComboBox& list = listOf(window, field);
        // With 12 stored, the item is looked up by its data; with 70000, beyond the 16-bit limit
        // of 32767, id is empty and index 0 is chosen.
        list.setListIndex(id ? Module1::FindComboIndex(list, *id) : 0);
        break;
    }
    }
}

} // namespace

// The span points into a constant array of static storage, so it and references to its rows stay
// valid for the whole run.
std::span<const Field> standardFields()
{
    return Table;
}

QWidget& controlOf(const QWidget& window, const Field& field)
{
    // Each save reads and checks every field: a search of the window's descendants by name for
    // each costs more than the rest of the reading. A control found stays while it lives there
    // under its name.
    using Found = std::unordered_map<const char*, QPointer<QWidget>>;
    // Never destroyed: a window may outlive the statics.
    static auto& found = *new std::unordered_map<const QWidget*, Found>;
    auto [windowFound, added] = found.try_emplace(&window);
    if (added) {
        // The address serves only as a key and is not dereferenced while the window is being
        // destroyed. Erasing the entry matters because a later window may be created at the same
        // address: it must start with an entry and a connection of its own.
        QObject::connect(&window, &QObject::destroyed, [key = &window] { found.erase(key); });
    }
    // The inner key is the pointer to the name, compared by address and not by its letters. A
    // table must therefore keep its control names alive, as string literals are. An equal name at
    // another address merely gets a second entry.
    QPointer<QWidget>& kept = windowFound->second[field.control];
    // The QPointer turns null when its widget is deleted, and the name check catches a renamed
    // one. The walk up the parents then proves the control still belongs to this window: it ends
    // at null when the control was moved elsewhere. If one of these tests fails, the search below
    // runs again.
    if (kept && kept->objectName() == QLatin1String(field.control)) {
        const QWidget* above = kept->parentWidget();
        while (above && above != &window)
            above = above->parentWidget();
        if (above)
            return *kept;
    }
    auto* control = window.findChild<QWidget*>(QLatin1String(field.control));
    if (!control)
        noControl(window, field, "control");
    // A failed search throws before this assignment, so a control that is missing now is searched
    // for again at the next call.
    kept = control;
    return *control;
}

QString numberMisfit(const Field& field, double value, int maxLength)
{
    return RecordRules::numberMisfit(QLatin1String(field.caption ? field.caption : field.column), value, maxLength);
}

// Goes through the rows in table order and stops at the first misfit, so the operator is told of
// one box at a time. The control in the result is still owned by its window.
std::optional<Misfit> firstMisfit(const QWidget& window, Window which, std::span<const Field> fields)
{
    for (const Field& field : fields) {
        if (!field.windows.testFlag(which) || field.conversion != Number)
            continue;
        // A number box is one line: the only kind whose length is limited.
        auto* box = qobject_cast<ui::TextBox*>(&controlOf(window, field));
        if (!box)
            noControl(window, field, "text box");
        // Judges the converted number, the same one savedValue would store, and not the typed
        // text.
        QString message = numberMisfit(field, TextToNumber(box->text()), box->maxLength());
        if (!message.isEmpty())
            return Misfit{box, std::move(message)};
    }
    return std::nullopt;
}

// The column name must match in upper and lower case. A column can be known and still give
// nothing: "CategoryId1" has only the Search flag, so asking for it with Entry returns an invalid
// QVariant.
QVariant savedValueOf(const QWidget& window, Window which, const QString& column)
{
    for (const Field& field : standardFields()) {
        if (column == QLatin1String(field.column) && field.windows.testFlag(which))
            return savedValue(window, field);
    }
    return {};
}

// Only sets values: calling addNew before and update after is left to the caller, and so is the
// serial number. Columns whose field the window lacks keep what the record holds.
void writeFields(const QWidget& window, Window which, Recordset& record, std::span<const Field> fields)
{
    for (const Field& field : fields) {
        if (field.windows.testFlag(which) && field.conversion != SerialNumber)
            record.setValue(QLatin1String(field.column), savedValue(window, field));
    }
}

QList<QWidget*> textControls(const QWidget& window, Window which, std::span<const Field> fields)
{
    QList<QWidget*> boxes;
    for (const Field& field : fields) {
        // Excludes the two list kinds rather than naming the text kinds, so the serial number's
        // box TxtGoTo is among the Search window's boxes.
        if (field.windows.testFlag(which) && field.conversion != ListText && field.conversion != ListItem)
            boxes.append(&controlOf(window, field));
    }
    return boxes;
}

void showFields(QWidget& window, Window which, const Recordset& record, std::span<const Field> fields)
{
    // Rows are shown in the order given, so a caller's own table must also put a list's id after
    // the list whose choice refills it.
    for (const Field& field : fields) {
        if (field.windows.testFlag(which) && field.conversion != ListText)
            show(window, field, record.value(QLatin1String(field.column)));
    }
}

} // namespace RecordFields
