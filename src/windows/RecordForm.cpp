#include "windows/RecordForm.h"

#include "data/Conversions.h"
#include "data/Queries.h"
#include "data/RecordRules.h"
#include "module1/Module1.h"

#include "ui/ComboBox.h"
#include "ui/TextBox.h"

bool RecordForm::ValidateEntry(
    ui::ComboBox& salutation, ui::TextBox& name, ui::MultiLineTextBox& address, ui::TextBox& city, ui::Icon icon)
{
    using RecordRules::Missing;
    const Missing missing
        = RecordRules::firstMissing(salutation.listIndex() >= 0 && salutation.itemData32(salutation.listIndex()) != 0,
            name.text(), address.text(), city.text());
    if (missing == Missing::Nothing)
        return true;
    ui::showMessage({.text = RecordRules::missingText(missing), .icon = icon});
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

void RecordForm::ShowLastRecord(ui::TextBox& lastRecord)
{
    Module1::SqlText = Queries::newestRecord();
    const std::optional<Recordset> newest = Module1::OpenRecordset(Module1::SqlText);
    if (!newest || newest->recordCount() <= 0)
        return;
    lastRecord.setText(ValueText(newest->value(QStringLiteral("Id"))) + QStringLiteral("  ")
        + ValueText(newest->value(QStringLiteral("Nm"))));
}

namespace {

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
        Connection::Transaction write(Module1::DbConnection());
        const std::optional<qint32> newNumber = nextSerialNumber();
        if (!newNumber)
            return;
        Module1::SqlText = Queries::appendRecord();
        std::optional<Recordset> saveSet = Module1::OpenRecordset(Module1::SqlText);
        if (!saveSet)
            return;
        saveSet->addNew();
        saveSet->setValue(QStringLiteral("Id"), *newNumber);
        fill(*saveSet);
        saveSet->update();
        write.commit();
        added = newNumber;
    });
    return added;
}
