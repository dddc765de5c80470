#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class FrmFind;
class Recordset;
class QLabel;
class RecordScripts;
class QPushButton;
class SuggestionPopup;
namespace ui {
class ClickLabel;
class ComboBox;
class ImageBox;
class ListBox;
class MultiLineTextBox;
class TextBox;
} // namespace ui

// The window that finds records by serial number or by state and city, shows one at a time
// with its category, saves and updates records and attaches their photos. It works in the
// Hindi font mode, but shows each record in the font of its script: a Latin record's texts and
// salutation are Latin, and stay so when it is updated.
class FrmSearchUpdate : public QWidget {
    Q_OBJECT
public:
    explicit FrmSearchUpdate(QWidget* parent = nullptr);
    ~FrmSearchUpdate() override;

    // Sets the Hindi font mode, opens the database, shows the newest record and fills the
    // category, salutation and state lists. Errors pass to the caller's guard.
    void Form_Load();

    // Shows the record of a serial number as Find does for a number typed into the serial-number
    // box, which then holds it: Update writes over that record.
    void ShowRecord(qint64 serialNumber);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void setTabOrder();
    void connectHandlers();

    void ApplyHindiFonts();
    // Shows the record's texts, and offers the salutations, in the Hindi font or the Latin one;
    // the chosen salutation stays chosen.
    void ShowScript(bool hindi);
    void LblScript_Click();
    void ShowLastRecord();
    void cmbCategory1_Click();
    void RefillLists();
    void ShowRecordsWritten();
    void CmdBack1_Click();

    void CmdFind_Click();
    void OpenFind();
    void CmdNext_Click();
    void CmdPrev_Click();
    void step(int by);
    // Shows the record in the font of its script, or in the one given; false when there is none.
    bool LoadRecord(qint32 serialNumber, std::optional<bool> hindi = std::nullopt);
    // Empties the window and shows the record there, in the font of its script or the one given;
    // false, said, and the window left empty when there is none.
    bool ShowInEmptiedWindow(std::optional<qint32> serialNumber, std::optional<bool> hindi = std::nullopt);
    void ShowStoredRecord(const Recordset& record, std::optional<bool> hindi);
    // Rounds a number read from text to a serial number and shows that record.
    bool LoadRecordNear(double value);
    void RecordNotFound();
    // The stored record of the serial number; nothing, said, when it cannot be read or is none.
    std::optional<Recordset> StoredRecord(qint32 serialNumber);
    // Enables Save and Update as the window offers them.
    void offerSaving(bool save, bool update);
    void EnterNumber();

    void cmbState_Click();
    void CmbCity_Click();
    void List_month_Click();
    void ListRecords(const QString& state, const QString& city);

    bool ValidateEntry();
    void Comm_Save_Click();
    void CmdUpdate_Click();
    void CmdGetImage_Click();
    void CmdDelete_Click();
    void OpenDuplicates();
    // The serial number the box holds as a whole for Update and Delete; nothing, said, when none.
    std::optional<qint32> WholeSerialNumber();

    QString FontMode;
    // The picture file last chosen with Get Image; it stays chosen for every later store.
    QString m_photoPath;
    // LoadRecord selects a record's category: the sub-categories are refilled, the window kept.
    bool m_showingRecord = false;
    // Whether the record's texts are shown in the Hindi font; an empty form is.
    bool m_hindiRecord = true;
    // The scripts of the browse list's records, read as their lines are drawn.
    std::unique_ptr<RecordScripts> m_lineScripts;

    ui::ComboBox* cmbCategory1 = nullptr;
    ui::ComboBox* cmbCategory2 = nullptr;
    ui::ComboBox* CmbInit = nullptr;
    ui::TextBox* TxtName = nullptr;
    ui::ClickLabel* LblScript = nullptr;
    ui::MultiLineTextBox* TxtAdd = nullptr;
    ui::TextBox* TxtCity = nullptr;
    ui::TextBox* TxtDist = nullptr;
    ui::TextBox* TxtState = nullptr;
    ui::TextBox* TxtPin = nullptr;
    ui::TextBox* TxtStd = nullptr;
    ui::TextBox* TxtPhone = nullptr;
    ui::TextBox* TxtMob = nullptr;
    ui::TextBox* TxtEmail = nullptr;
    ui::TextBox* TxtWeb = nullptr;
    ui::TextBox* TxtLast = nullptr;
    ui::TextBox* TxtGoTo = nullptr;
    QPushButton* CmdFind = nullptr;
    QPushButton* CmdNext = nullptr;
    QPushButton* CmdPrev = nullptr;
    QPushButton* Comm_Save = nullptr;
    QPushButton* CmdUpdate = nullptr;
    QPushButton* CmdBack1 = nullptr;
    QPushButton* CmdGetImage = nullptr;
    QPushButton* CmdDelete = nullptr;
    ui::ImageBox* Picture1 = nullptr;
    ui::ComboBox* cmbState = nullptr;
    ui::ComboBox* CmbCity = nullptr;
    ui::ListBox* List_month = nullptr;
    QLabel* LabTotRec = nullptr;
    std::unique_ptr<SuggestionPopup> m_cityPopup;
    std::unique_ptr<SuggestionPopup> m_statePopup;
    QPointer<FrmFind> m_findWindow;
};
