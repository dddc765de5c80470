#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

// The deleted records, the latest first, with the date of deletion: Restore puts the chosen one
// back under its own serial number, with its photo; Empty Trash deletes them all for good.
class FrmTrash : public QWidget {
    Q_OBJECT
public:
    explicit FrmTrash(QWidget* parent = nullptr);

    // Lists the trash anew.
    void Refresh();

private:
    void buildControls();
    void connectHandlers();

    void CmdRestore_Click();
    void CmdEmpty_Click();

    QTreeWidget* LstTrash = nullptr;
    QLabel* LabCount = nullptr;
    QPushButton* CmdRestore = nullptr;
    QPushButton* CmdEmpty = nullptr;
    QPushButton* CmdClose = nullptr;
};
