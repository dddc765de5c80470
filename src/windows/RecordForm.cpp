#include "windows/RecordForm.h"

#include "data/Conversions.h"
#include "data/Queries.h"
#include "module1/Module1.h"
#include "windows/RecordLook.h"

#include "ui/ComboBox.h"
#include "ui/TextBox.h"

bool RecordForm::ValidateEntry(
    ui::ComboBox& salutation, ui::TextBox& name, ui::MultiLineTextBox& address, ui::TextBox& city, ui::Icon icon)
{
    auto refuse = [icon](const QString& text, QWidget& focus) {
        ui::showMessage({.text = text, .icon = icon});
        focus.setFocus();
        return false;
    };
    if (salutation.listIndex() < 0 || salutation.itemData32(salutation.listIndex()) == 0)
        return refuse(QStringLiteral("Select Initial"), salutation);
    if (TrimSpaces(name.text()).isEmpty())
        return refuse(QStringLiteral("Name Blank"), name);
    if (TrimSpaces(address.text()).isEmpty())
        return refuse(QStringLiteral("Address Blank"), address);
    if (TrimSpaces(city.text()).isEmpty())
        return refuse(QStringLiteral("City Blank"), city);
    return true;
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

std::optional<bool> RecordForm::ShowLastRecord(ui::TextBox& lastRecord)
{
    Module1::SqlText = Queries::newestRecord();
    const std::optional<Recordset> newest = Module1::OpenRecordset(Module1::SqlText);
    if (!newest || newest->recordCount() <= 0)
        return std::nullopt;
    lastRecord.setText(ValueText(newest->value(QStringLiteral("Id"))) + QStringLiteral("  ")
        + ValueText(newest->value(QStringLiteral("Nm"))));
    return RecordLook::isHindi(*newest);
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
