#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class FoundLines;
class RecordScripts;
class QCheckBox;
class QLabel;
class QTreeView;
namespace ui {
class TextBox;
}

// The window that finds any record as the operator types: every word typed must begin a word of
// the record's name, address, city, district or state, or digits its PIN, phone or mobile number
// or be its serial number. The newest matches are listed; Enter or a double click shows one.
class FrmFind : public QWidget {
    Q_OBJECT
public:
    // showRecord shows the record of a serial number in the Search and Update window.
    explicit FrmFind(std::function<void(qint64 serialNumber)> showRecord, QWidget* parent = nullptr);
    ~FrmFind() override;

    // Opens the window of a window beside it, once: a second call only brings it to the front.
    static void openOnce(QPointer<FrmFind>& window, QWidget& beside, std::function<void(qint64)> showRecord);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void connectHandlers();

    void Refresh();
    void ChkHindi_Click();
    void ShowChosen();
    void MoveChoice(int by);

    // Empty for Latin text; the Hindi mode takes and shows Kruti Dev 010 text.
    QString FontMode;
    std::function<void(qint64)> m_showRecord;

    ui::TextBox* TxtFind = nullptr;
    QCheckBox* ChkHindi = nullptr;
    QTreeView* LstFound = nullptr;
    FoundLines* m_lines = nullptr;
    // The scripts of the listed records, read as their lines are drawn.
    std::unique_ptr<RecordScripts> m_scripts;
    QLabel* LabFound = nullptr;
};
