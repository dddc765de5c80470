#pragma once

#include "data/LookAlikes.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The records that look the same, in groups, largest first: a line opens its record in the Search
// and Update window; choosing one and Merge keeps it, fills in what it lacks from the others of
// its group (the preview shows it field by field) and moves them to the trash.
class FrmDuplicates : public QWidget {
    Q_OBJECT
public:
    // showRecord shows the record of a serial number in the Search and Update window.
    explicit FrmDuplicates(std::function<void(qint64 serialNumber)> showRecord, QWidget* parent = nullptr);

    // Builds the report anew, behind a progress dialog with Cancel.
    void Refresh();

    // What the window and the trash say of a read-only file of an older version, which has neither.
    static const QString OlderFile;

private:
    void buildControls();
    void connectHandlers();

    void ShowGroups();
    void ShowChosen();
    void Preview();
    void ShowResult();
    void CmdMerge_Click();
    void CmdTrash_Click();

    // The group of the chosen record line and its serial number; nothing when no record line is chosen.
    const LookAlikes::Group* chosenGroup(qint64& serialNumber) const;

    std::function<void(qint64)> m_showRecord;
    std::vector<LookAlikes::Group> m_groups;

    QTreeWidget* LstGroups = nullptr;
    QLabel* LabCount = nullptr;
    QLabel* LabMerge = nullptr;
    QTableWidget* TblMerge = nullptr;
    QLabel* LabPhoto = nullptr;
    QPushButton* CmdMerge = nullptr;
    QPushButton* CmdRefresh = nullptr;
    QPushButton* CmdTrash = nullptr;
    QPushButton* CmdClose = nullptr;
};
