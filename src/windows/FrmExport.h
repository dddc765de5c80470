#pragma once

#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;
namespace ui {
class ComboBox;
}

// The window that writes the directory out as CSV or vCards: the format, which records (a state
// and its city, a category and its sub-category, or all), whether photos go too, and the file.
// The export runs on a thread of its own, so that the windows stay in use; its progress shows
// here, with Cancel.
class FrmExport : public QWidget {
    Q_OBJECT
public:
    explicit FrmExport(QWidget* parent = nullptr);
    ~FrmExport() override;

    // Fills the lists as the Search and Update window fills its own. Errors pass to the caller.
    void Form_Load();

private:
    struct Run;

    void buildControls();
    void connectHandlers();

    void cmbState_Click();
    void cmbCategory1_Click();
    void CmdBrowse_Click();
    void CmdExport_Click();
    void CmdCancel_Click();
    // The end of the run: its result told, the controls given back.
    void finished();
    void setRunning(bool running);
    bool chooseFile();
    QString fileFilter() const;

    QRadioButton* OptCsv = nullptr;
    QRadioButton* OptVCard4 = nullptr;
    QRadioButton* OptVCard3 = nullptr;
    ui::ComboBox* cmbState = nullptr;
    ui::ComboBox* CmbCity = nullptr;
    ui::ComboBox* cmbCategory1 = nullptr;
    ui::ComboBox* cmbCategory2 = nullptr;
    QCheckBox* ChkPhotos = nullptr;
    QCheckBox* ChkKruti = nullptr;
    QLineEdit* TxtFile = nullptr;
    QPushButton* CmdBrowse = nullptr;
    QProgressBar* PrgExport = nullptr;
    QLabel* LabStatus = nullptr;
    QPushButton* CmdExport = nullptr;
    QPushButton* CmdCancel = nullptr;
    QPushButton* CmdClose = nullptr;

    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<Run> m_run;
};
