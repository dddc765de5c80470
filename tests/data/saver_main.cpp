// Saves records through the Entry window, as an operator would, until it has saved --count of
// them (0: until it is killed), into the directory --database names when given. After each "Record Save !!" it prints
// the saved name on a line of its own, so that a test knows which records were reported saved.
#include "data/DatabaseLocation.h"
#include "module1/Module1.h"
#include "support/SaverRecord.h"
#include "support/ScriptedDialogs.h"
#include "ui/Application.h"
#include "ui/ComboBox.h"
#include "ui/TextBox.h"
#include "windows/FrmEntry.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>

namespace {

class ReportingDialogs final : public ui::MessageBoxBackend {
public:
    QString pending;
    ui::Answer show(const ui::Message& message) override
    {
        if (message.text == QStringLiteral("Record Save !!")) {
            std::printf("%s\n", qPrintable(pending));
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
        }
        // The other process saves records of the same mobile numbers: saved anyway.
        return message.buttons == ui::Buttons::YesNo ? ui::Answer::Yes : ui::Answer::Ok;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvora"));
    const QStringList args = QApplication::arguments();
    const QString tag = args.value(args.indexOf(QStringLiteral("--tag")) + 1, QStringLiteral("A"));
    const int count = args.value(args.indexOf(QStringLiteral("--count")) + 1, QStringLiteral("0")).toInt();
    if (const qsizetype database = args.indexOf(QStringLiteral("--database")); database > 0)
        DatabaseLocation::chooseDatabase(args.value(database + 1));

    ScriptedDialogs dialogs;
    ReportingDialogs reporting;
    ui::setMessageBoxBackend(&reporting);
    int exitCode = 0;
    {
        FrmEntry window;
        if (!ui::runEvent([&] { window.Form_Load(); }))
            return 2;
        auto* salutation = window.findChild<ui::ComboBox*>(QStringLiteral("CmbInit"));
        auto* save = window.findChild<QPushButton*>(QStringLiteral("CmdSave"));
        for (int k = 1; count == 0 || k <= count; ++k) {
            const SaverRecord record = SaverRecord::make(tag, k);
            salutation->setListIndex(record.salutation);
            window.findChild<ui::TextBox*>(QStringLiteral("TxtName"))->setText(record.name);
            window.findChild<ui::MultiLineTextBox*>(QStringLiteral("TxtAdd"))->setText(record.address);
            window.findChild<ui::TextBox*>(QStringLiteral("TxtCity"))->setText(record.city);
            window.findChild<ui::TextBox*>(QStringLiteral("TxtState"))->setText(record.state);
            window.findChild<ui::TextBox*>(QStringLiteral("TxtMob"))->setText(record.mobile);
            reporting.pending = StoredNameOf(record);
            save->click();
            if (dialogs.ended()) {
                exitCode = 3;
                break;
            }
        }
    }
    Module1::CloseDatabase();
    return exitCode;
}
