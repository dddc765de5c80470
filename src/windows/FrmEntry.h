#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class FrmFind;
class FrmSearchUpdate;
class QLabel;
class QKeySequence;
class QPushButton;
class SuggestionPopup;
namespace ui {
class ComboBox;
class MultiLineTextBox;
class TextBox;
} // namespace ui

// The window new records are typed into, in Latin script.
class FrmEntry : public QWidget {
    Q_OBJECT
public:
    explicit FrmEntry(QWidget* parent = nullptr);
    ~FrmEntry() override;

    // Opens the database, shows the newest record and fills the salutation list.
    // Errors pass to the caller, which runs it under the program's guard.
    void Form_Load();

protected:
private:
    void buildControls();
    void setTabOrder();
    void connectHandlers();

    bool ValidateEntry();
    void ShowLastRecord();
    void CmdSave_Click();
    void CbtMainMenu_Click();
    void CmdSearchUpdate_Click();
    void CmdOpenFind_Click();
    void CmdDuplicates_Click();
    // A button of the row under Last Record, which opens a window beyond these two, and its
    // key; slot counts from the left. The button's tab stop is the caller's.
    QPushButton* addToolButton(
        const char* name, const QString& caption, const QKeySequence& key, int slot, std::function<void()> open);

    // Empty throughout: this window always works in the Latin mode.
    QString FontMode;

    ui::ComboBox* CmbInit = nullptr;
    ui::TextBox* TxtName = nullptr;
    ui::MultiLineTextBox* TxtAdd = nullptr;
    ui::TextBox* TxtCity = nullptr;
    ui::TextBox* TxtDist = nullptr;
    ui::TextBox* TxtState = nullptr;
    ui::TextBox* TxtPin = nullptr;
    ui::TextBox* TxtStd = nullptr;
    ui::TextBox* TxtPhone = nullptr;
    ui::TextBox* TxtMob = nullptr;
    ui::TextBox* TxtLast = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CbtMainMenu = nullptr;
    QPushButton* CmdSearchUpdate = nullptr;
    QPushButton* CmdOpenFind = nullptr;
    QPushButton* CmdOpenExport = nullptr;
    QPushButton* CmdOpenImport = nullptr;
    QPushButton* CmdLists = nullptr;
    QPushButton* CmdDuplicates = nullptr;
    // A window of its own: closing either window leaves the other open.
    QPointer<FrmSearchUpdate> m_searchWindow;
    QPointer<FrmFind> m_findWindow;
    std::unique_ptr<SuggestionPopup> m_cityPopup;
    std::unique_ptr<SuggestionPopup> m_statePopup;
};
