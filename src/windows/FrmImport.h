#pragma once

#include "exchange/ColumnMapping.h"

#include <QString>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The window that brings a CSV file's rows into the directory: the file, a preview of its first
// rows with the field each column fills (which can be changed), a dry run, the import itself and
// what became of every row.
class FrmImport : public QWidget {
    Q_OBJECT
public:
    explicit FrmImport(QWidget* parent = nullptr);

private:
    void buildControls();
    void CmdChoose_Click();
    void CmdDryRun_Click();
    void CmdImport_Click();
    void CmdOpenRejects_Click();
    void showPreview(const QString& path);
    std::vector<ColumnMapping::Target> chosenMapping() const;
    void runImport(bool dryRun);

    QLineEdit* TxtFile = nullptr;
    QPushButton* CmdChoose = nullptr;
    QTableWidget* TblPreview = nullptr;
    QLineEdit* TxtDefaultSalutation = nullptr;
    QCheckBox* ChkAllowLookAlikes = nullptr;
    QPushButton* CmdDryRun = nullptr;
    QPushButton* CmdImport = nullptr;
    QLabel* LblSummary = nullptr;
    QPushButton* CmdOpenRejects = nullptr;
    QPushButton* CmdRestore = nullptr;
    QString m_path;
    QString m_rejectsPath;
};
