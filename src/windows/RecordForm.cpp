/*
 * Holds the steps around saving a record: checking the entry, asking about look-alikes, numbering
 * and writing, and showing the newest record. The checks and the question return false when the
 * save must stop, having already dealt with the operator. AddRecord and SaveAnyway both build
 * their key through LookAlikeKey, one from the record being written and the other from the window,
 * so the two can be compared. Queries opened through Module1::OpenRecordset leave their text in
 * the shared Module1::SqlText.
 */
#include "windows/RecordForm.h"

#include "data/Conversions.h"
#include "data/LookAlikes.h"
#include "data/Queries.h"
#include "data/RecordRules.h"
#include "hindi/LookAlike.h"
#include "module1/Module1.h"
#include "windows/RecordLook.h"

#include "ui/ComboBox.h"
#include "ui/TextBox.h"

bool RecordForm::ValidateEntry(
    ui::ComboBox& salutation, ui::TextBox& name, ui::MultiLineTextBox& address, ui::TextBox& city, ui::Icon icon)
{
    using RecordRules::Missing;
    // A salutation counts as missing with no item chosen and also with an item whose data is 0.
    // The index is tested first, so itemData32 is not asked for item -1.
    const Missing missing
        = RecordRules::firstMissing(salutation.listIndex() >= 0 && salutation.itemData32(salutation.listIndex()) != 0,
            name.text(), address.text(), city.text());
    if (missing == Missing::Nothing)
        return true;
    ui::showMessage({.text = RecordRules::missingText(missing), .icon = icon});
    // The casts give the branches one common pointer type. The last branch takes whatever is left,
    // so a new kind of Missing needs its own branch or the focus goes to the city.
    QWidget* focus = missing == Missing::Salutation ? static_cast<QWidget*>(&salutation)
        : missing == Missing::Name                  ? static_cast<QWidget*>(&name)
        : missing == Missing::Address               ? static_cast<QWidget*>(&address)
                                                    : static_cast<QWidget*>(&city);
    focus->setFocus();
    return false;
}

bool RecordForm::ValidateNumbers(const QWidget& window, RecordFields::Window which, ui::Icon icon)
{
    const std::optional<RecordFields::Misfit> misfit = RecordFields::firstMisfit(window, which);
    if (!misfit)
        return true;
    ui::showMessage({.text = misfit->message, .icon = icon});
    misfit->control->setFocus();
    return false;
}

std::optional<bool> RecordForm::ShowLastRecord(ui::TextBox& lastRecord, bool tellScript)
{
    Module1::SqlText = Queries::newestRecord();
    const std::optional<Recordset> newest = Module1::OpenRecordset(Module1::SqlText);
    // An empty result means no record was shown, which callers must keep apart from false, a
    // record shown but not reported as Hindi.
    if (!newest || newest->recordCount() <= 0)
        return std::nullopt;
    lastRecord.setText(ValueText(newest->value(QStringLiteral("Id"))) + QStringLiteral("  ")
        + ValueText(newest->value(QStringLiteral("Nm"))));
    // Deciding the script reads every text of the record: only for a window that shows it.
    return tellScript && RecordLook::isHindi(*newest);
}

namespace {

// Must run inside AddRecord's transaction, or the number could be taken before it is used. An
// empty result means stop: the query failed or the numbers have run out.
std::optional<qint32> nextSerialNumber()
{
    Module1::SqlText = Queries::largestSerialNumber();
    const std::optional<Recordset> largest = Module1::OpenRecordset(Module1::SqlText);
    if (!largest)
        return std::nullopt;
    const QVariant value = largest->value(0);
    if (value.isNull())
        return 1;
    // 32 bits: a 16-bit number would make every save after record 32767 fail.
    const std::optional<qint32> next = RoundToInt32(TextToNumber(ValueText(value)) + 1);
    if (!next)
        ui::showMessage(
            {.text = QStringLiteral("No serial number is left for a new record."), .icon = ui::Icon::Critical});
    return next;
}

} // namespace

std::optional<qint32> RecordForm::AddRecord(const std::function<void(Recordset&)>& fill)
{
    std::optional<qint32> added;
    Module1::WriteOrExplain(QStringLiteral("The record was not saved"), [&] {
        // The table's columns are read before the writers' lock is taken, so other desks wait
        // for one round trip less.
        Module1::SqlText = Queries::appendRecord();
        std::optional<Recordset> saveSet = Module1::OpenRecordset(Module1::SqlText);
        if (!saveSet)
            return;
        Connection::Transaction write(Module1::DbConnection());
        const std::optional<qint32> newNumber = nextSerialNumber();
        if (!newNumber)
            return;
        saveSet->addNew();
        saveSet->setValue(QStringLiteral("Id"), *newNumber);
        fill(*saveSet);
        // Taken after fill, so that the key reflects the new values, and before update, while
        // saveSet still holds the record being added.
        const QString key = LookAlikeKey([&saveSet](const QString& column) { return saveSet->value(column); });
        saveSet->update();
        LookAlikes::setKey(Module1::DbConnection(), *newNumber, key);
        write.commit();
        // Set only once commit has returned: an exception or early return before this leaves added
        // empty, and the caller sees that nothing was saved.
        added = newNumber;
    });
    return added;
}

QString RecordForm::LookAlikeKey(const std::function<QVariant(const QString& column)>& valueOf)
{
    auto text = [&valueOf](const char* column) { return ValueText(valueOf(QLatin1String(column))); };
    return hindi::lookAlikeKey(text("Init"), text("Nm"), text("Addres"), text("City"), text("Dist"), text("State"));
}

// False has two causes, a look-up that failed and the answer No; either way the caller must not
// write. For an update, except is the record's own number, since it would otherwise be found as
// its own double.
bool RecordForm::SaveAnyway(const QWidget& window, RecordFields::Window which, qint64 except)
{
    auto valueOf = [&](const QString& column) { return RecordFields::savedValueOf(window, which, column); };
    std::vector<LookAlikes::Record> alike;
    const bool looked = Module1::RunOrReport([&] {
        Module1::CompleteLookAlikeKeys();
        alike = LookAlikes::like(
            Module1::DbConnection(), LookAlikeKey(valueOf), valueOf(QStringLiteral("Mob")).toDouble(), except);
    });
    if (!looked)
        return false;
    if (alike.empty())
        return true;
    const QString named = QStringLiteral("Record ") + LookAlikes::describe(alike.front());
    // With three records found, the first is described and the text goes on "and 2 more look the
    // same".
    const QString text = alike.size() == 1
        ? named + QStringLiteral(" looks the same. Save anyway?")
        : named + QStringLiteral(" and %1 more look the same. Save anyway?").arg(alike.size() - 1);
    return ui::showMessage(
               {.text = text, .icon = ui::Icon::Question, .buttons = ui::Buttons::YesNo, .secondButtonDefault = true})
        == ui::Answer::Yes;
}
