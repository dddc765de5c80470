/*
 * Lists the deleted records held in the trash and lets the user put one back or delete them all
 * for good. The constructor only builds and wires the controls, so the list stays empty until
 * Refresh is called. Refresh reads the trash and decides which buttons are enabled. Restoring and
 * emptying both write through Module1 and then call Refresh again, so the window follows the
 * database rather than editing its own lines.
 */
#include "windows/FrmTrash.h"

#include "data/Conversions.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Trash.h"
#include "hindi/RecordScript.h"
#include "module1/Module1.h"
#include "windows/FontModes.h"
#include "windows/FrmDuplicates.h"
#include "windows/WindowLook.h"

#include "ui/Application.h"
#include "ui/Font.h"
#include "ui/MessageBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The size closes around the controls with a margin of 120: the list ends at 120 + 8160 = 8280
// across, the buttons at 5040 + 480 = 5520 down.
constexpr int ClientWidth = 8400;
constexpr int ClientHeight = 5640;

} // namespace

FrmTrash::FrmTrash(QWidget* parent)
    : QWidget(parent)
{
    WindowLook::setUp(*this, "FrmTrash", ClientWidth, ClientHeight);
    setWindowTitle(QStringLiteral("Trash"));
    WindowLook::paintBackground(*this);
    buildControls();
    connectHandlers();
}

void FrmTrash::buildControls()
{
    const QFont captionFont = ui::font(QStringLiteral("MS Sans Serif"), 9.75, true);
    const QFont buttonFont = ui::font(QStringLiteral("MS Sans Serif"), 8.25, true);
    LstTrash = WindowLook::place<QTreeWidget>(
        this, "LstTrash", ui::font(QStringLiteral("Times New Roman"), 9.75), {120, 120, 8160, 4320});
    LstTrash->setHeaderLabels(
        {QStringLiteral("Serial"), QStringLiteral("Name"), QStringLiteral("City"), QStringLiteral("Deleted")});
    LstTrash->header()->setFont(buttonFont);
    LstTrash->setRootIsDecorated(false);
    LstTrash->setAllColumnsShowFocus(true);
    // One width for each header label, in the same order; they add up to 7700 of the list's 8160.
    const QList<int> widths = {900, 3000, 1800, 2000};
    for (int i = 0; i < widths.size(); ++i)
        LstTrash->setColumnWidth(i, ui::twips(widths[i]));
    LabCount = WindowLook::place<QLabel>(this, "LabCount", captionFont, {120, 4560, 8160, 360});

    // The buttons share one row, so only left edge and width vary. Close ends at 6960 + 1320 =
    // 8280, flush with the list.
    auto button = [&](const char* name, const QString& caption, int left, int width) {
        return WindowLook::place<QPushButton>(this, name, buttonFont, {left, 5040, width, 480}, caption);
    };
    CmdRestore = button("CmdRestore", QStringLiteral("&Restore"), 120, 1320);
    CmdEmpty = button("CmdEmpty", QStringLiteral("&Empty Trash"), 1560, 1560);
    CmdClose = button("CmdClose", QStringLiteral("&Close"), 6960, 1320);
    QWidget::setTabOrder(LstTrash, CmdRestore);
    QWidget::setTabOrder(CmdRestore, CmdEmpty);
    QWidget::setTabOrder(CmdEmpty, CmdClose);
}

void FrmTrash::connectHandlers()
{
    connect(CmdRestore, &QPushButton::clicked, this, [this] { ui::runEvent([this] { CmdRestore_Click(); }); });
    connect(CmdEmpty, &QPushButton::clicked, this, [this] { ui::runEvent([this] { CmdEmpty_Click(); }); });
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    WindowLook::addKey(*this, QKeySequence(Qt::Key_Escape), [this] { close(); });
}

void FrmTrash::Refresh()
{
    LstTrash->clear();
    // Stays empty when the read fails, which keeps a failure apart from a trash that was read and
    // holds no records.
    std::optional<Recordset> rows;
    Module1::RunOrReport([&rows, this] {
        try {
            rows = Module1::DbConnection().execute(Queries::trashContents());
        } catch (const RecordError& error) {
            // A read-only file of an older version is read without its upgrade, and has no trash.
            if (error.number() != RecordError::MissingTable || !Module1::DbConnection().isReadOnly())
                throw;
            LabCount->setText(FrmDuplicates::OlderFile);
        }
    });
    const bool writable = Module1::CanWrite();
    if (!rows) {
        CmdRestore->setEnabled(false);
        CmdEmpty->setEnabled(false);
        return;
    }
    Recordset trash = *rows;
    for (; !trash.eof(); trash.moveNext()) {
        const QString name = TrimSpaces(ValueText(trash.value(1)));
        const QString city = TrimSpaces(ValueText(trash.value(2)));
        auto* line = new QTreeWidgetItem(LstTrash, {ValueText(trash.value(0)), name, city, ValueText(trash.value(3))});
        // Only name and city are shown here, so the script is judged from these two and the other
        // fields are passed empty. The serial number and date keep the list's own font.
        if (hindi::recordScript({{}, name, {}, city, {}, {}}) == hindi::Script::KrutiDev) {
            line->setFont(1, ui::font(FontModes::Hindi, 12));
            line->setFont(2, ui::font(FontModes::Hindi, 12));
        }
    }
    const int count = rows->recordCount();
    LabCount->setText(
        count == 0 ? QStringLiteral("The trash is empty.") : QStringLiteral("%L1 deleted records").arg(count));
    // Makes the first line current, so Restore has a record to act on at once.
    if (count > 0)
        LstTrash->setCurrentItem(LstTrash->topLevelItem(0));
    CmdRestore->setEnabled(writable && count > 0);
    CmdEmpty->setEnabled(writable && count > 0);
}

void FrmTrash::CmdRestore_Click()
{
    const QTreeWidgetItem* line = LstTrash->currentItem();
    if (!line)
        return;
    // The serial number is read back from the line's first column, so that column must keep the
    // plain number.
    const qint64 serialNumber = line->text(0).toLongLong();
    // Tells a write that went through but found no such record from one that failed, which returns
    // early and leaves the list as it was.
    bool restored = false;
    if (!Module1::WriteOrExplain(QStringLiteral("The record was not restored"),
            [&] { restored = Trash::restore(Module1::DbConnection(), serialNumber); }))
        return;
    // Runs under its own guard, after the restoring write has succeeded.
    Module1::RunOrReport([] { Module1::CompleteLookAlikeKeys(); });
    ui::showMessage({.text = restored ? QStringLiteral("Record %1 is restored.").arg(serialNumber)
                                      : QStringLiteral("Record %1 is no longer in the trash.").arg(serialNumber),
        .icon = ui::Icon::Information});
    Refresh();
}

void FrmTrash::CmdEmpty_Click()
{
    // Counts the lines on show, as of the last Refresh, without asking the database again.
    const int count = LstTrash->topLevelItemCount();
    const QString question
        = QStringLiteral("Empty the trash? Its %L1 records and their photos are deleted for good.").arg(count);
    // No is the default button, and any answer but Yes leaves the trash untouched.
    if (ui::showMessage({.text = question,
            .icon = ui::Icon::Exclamation,
            .buttons = ui::Buttons::YesNo,
            .secondButtonDefault = true})
        != ui::Answer::Yes)
        return;
    Module1::WriteOrExplain(QStringLiteral("The trash was not emptied"), [] { Trash::empty(Module1::DbConnection()); });
    // Runs whether or not the write succeeded, so the list shows what the trash still holds.
    Refresh();
}
