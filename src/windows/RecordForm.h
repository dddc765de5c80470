#pragma once

#include "ui/MessageBox.h"
#include "windows/RecordFields.h"

#include <QVariant>

#include <functional>
#include <optional>

class Recordset;

namespace ui {
class ComboBox;
class MultiLineTextBox;
class TextBox;
} // namespace ui

// What both windows do alike with the record they show or take.
namespace RecordForm {

// Stops an entry without salutation, name, address or city with its message (with the given
// icon) and puts the focus on the control concerned.
bool ValidateEntry(
    ui::ComboBox& salutation, ui::TextBox& name, ui::MultiLineTextBox& address, ui::TextBox& city, ui::Icon icon);

// Stops a save or an update whose number would not come back as typed: the box concerned shows
// why (with the given icon) and takes the focus. Checked after ValidateEntry.
bool ValidateNumbers(const QWidget& window, RecordFields::Window which, ui::Icon icon);

// The look-alike key of a record (hindi::lookAlikeKey) from its stored values by column.
QString LookAlikeKey(const std::function<QVariant(const QString& column)>& valueOf);

// Asks before a save or an update when a stored record other than except looks like the one in
// the window: "Record 1234 RAM KUMAR, JAIPUR looks the same. Save anyway?". True to go on:
// nothing looks the same, or the operator said Yes. Nothing is written to the record meanwhile.
bool SaveAnyway(const QWidget& window, RecordFields::Window which, qint64 except = 0);

// Adds a new record under the largest serial number plus 1 (1 for an empty table), fill setting
// its other fields. Numbering and adding are one write, so that no other program takes the number
// in between. Gives the new number, or nothing when the save stopped after showing why (a write
// the disk refused among them: nothing is written and the window keeps what was typed). Its
// look-alike key is written with it.
std::optional<qint32> AddRecord(const std::function<void(Recordset&)>& fill);

// Puts the newest record's serial number, two spaces and its name into the box; with no
// record the box keeps its text. Says whether the record shown is Hindi (false unless
// tellScript); nothing when none is.
std::optional<bool> ShowLastRecord(ui::TextBox& lastRecord, bool tellScript = true);

} // namespace RecordForm
