/*
 * Brings the rows of a CSV file into the directory through one window. A chosen file is first
 * previewed: the table shows its first rows beneath one list per column, preset to the field that
 * column was matched with. The operator may change these lists, and both the dry run and the
 * import gather them, with the options, in runImport before any work starts. The work then runs
 * behind a progress dialog on a connection of its own. What comes back, a summary or a failure,
 * lands in the summary label, and m_rejectsPath governs the button that opens the rejects' folder.
 */
#include "windows/FrmImport.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/Messages.h"
#include "data/RecordError.h"
#include "exchange/CsvImport.h"
#include "module1/Module1.h"
#include "windows/DirectoryCopies.h"

#include "ui/Application.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/Progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

using ColumnMapping::Target;

// The table has one row more than the rows previewed, because its top row holds the lists that
// choose the fields.
constexpr int PreviewRows = 10;

// Tells the rows read in the progress dialog and passes Cancel on.
class ImportProgress final : public CsvImport::Observer {
public:
    explicit ImportProgress(ui::Progress& progress)
        : m_progress(progress)
    {
    }
    void progress(qint64 rows, double fractionRead) override
    {
        // The percentage is cut down, not rounded: a fraction of 0.999 shows as 99%, so 100%
        // appears only once the whole file is read. The last % of the pattern has no digit after
        // it and stays as text.
        m_progress.setText(
            QStringLiteral("%1 rows read (%2%)").arg(CsvImport::grouped(rows)).arg(int(fractionRead * 100)));
    }
    // Cancel does not stop the import by force: it is asked for here, and a cancelled run comes
    // back to runImport as CsvImport::Cancelled.
    bool cancelled() const override { return m_progress.cancelled(); }

private:
    // Borrowed: the observer is a local of the job that is handed this Progress, so it must not be
    // kept beyond that job.
    ui::Progress& m_progress;
};

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

FrmImport::FrmImport(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmImport"));
    setWindowTitle(QStringLiteral("Import"));
    setWindowFlags(Qt::Window);
    buildControls();
    resize(760, 480);
}

void FrmImport::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(QStringLiteral("CSV file"), this);
    TxtFile = new QLineEdit(this);
    TxtFile->setObjectName(QStringLiteral("TxtFile"));
    TxtFile->setReadOnly(true);
    CmdChoose = button(this, "CmdChoose", QStringLiteral("&Choose..."));
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(TxtFile, 1);
    fileRow->addWidget(CmdChoose);
    layout->addLayout(fileRow);

    auto* previewLabel
        = new QLabel(QStringLiteral("The first rows; the list above each column is the field it fills:"), this);
    layout->addWidget(previewLabel);
    TblPreview = new QTableWidget(this);
    TblPreview->setObjectName(QStringLiteral("TblPreview"));
    TblPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TblPreview->verticalHeader()->setVisible(false);
    layout->addWidget(TblPreview, 1);

    auto* optionsRow = new QHBoxLayout;
    auto* salutationLabel = new QLabel(QStringLiteral("Salutation of rows without one"), this);
    TxtDefaultSalutation = new QLineEdit(this);
    TxtDefaultSalutation->setObjectName(QStringLiteral("TxtDefaultSalutation"));
    TxtDefaultSalutation->setPlaceholderText(QStringLiteral("none: such rows are refused"));
    optionsRow->addWidget(salutationLabel);
    optionsRow->addWidget(TxtDefaultSalutation);
    ChkAllowLookAlikes = new QCheckBox(QStringLiteral("Import rows that &look the same as a record"), this);
    ChkAllowLookAlikes->setObjectName(QStringLiteral("ChkAllowLookAlikes"));
    optionsRow->addWidget(ChkAllowLookAlikes);
    optionsRow->addStretch(1);
    layout->addLayout(optionsRow);

    auto* actions = new QHBoxLayout;
    CmdDryRun = button(this, "CmdDryRun", QStringLiteral("&Dry run"));
    CmdImport = button(this, "CmdImport", QStringLiteral("&Import"));
    CmdRestore = button(this, "CmdRestore", QStringLiteral("&Restore a backup..."));
    // Neither run can start before showPreview has accepted a file, because the mapping is read
    // from the preview's lists.
    CmdDryRun->setEnabled(false);
    CmdImport->setEnabled(false);
    actions->addWidget(CmdDryRun);
    actions->addWidget(CmdImport);
    actions->addStretch(1);
    actions->addWidget(CmdRestore);
    layout->addLayout(actions);

    auto* summaryRow = new QHBoxLayout;
    LblSummary = new QLabel(this);
    LblSummary->setObjectName(QStringLiteral("LblSummary"));
    LblSummary->setWordWrap(true);
    LblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CmdOpenRejects = button(this, "CmdOpenRejects", QStringLiteral("&Open the rejects' folder"));
    CmdOpenRejects->setEnabled(false);
    summaryRow->addWidget(LblSummary, 1);
    summaryRow->addWidget(CmdOpenRejects);
    layout->addLayout(summaryRow);

    // Ties a button to a member function, with the call passed through ui::runEvent as the other
    // windows do with theirs.
    auto onClick = [this](QPushButton* pressed, void (FrmImport::*handler)()) {
        connect(pressed, &QPushButton::clicked, this,
            [this, handler] { ui::runEvent([this, handler] { (this->*handler)(); }); });
    };
    onClick(CmdChoose, &FrmImport::CmdChoose_Click);
    onClick(CmdDryRun, &FrmImport::CmdDryRun_Click);
    onClick(CmdImport, &FrmImport::CmdImport_Click);
    onClick(CmdOpenRejects, &FrmImport::CmdOpenRejects_Click);
    connect(CmdRestore, &QPushButton::clicked, this, [] { ui::runEvent(DirectoryCopies::RestoreChosenFile); });
    // Each call puts its second control right after its first, so the calls form one chain and
    // have to stay in this order.
    QWidget::setTabOrder(CmdChoose, TblPreview);
    QWidget::setTabOrder(TblPreview, TxtDefaultSalutation);
    QWidget::setTabOrder(TxtDefaultSalutation, ChkAllowLookAlikes);
    QWidget::setTabOrder(ChkAllowLookAlikes, CmdDryRun);
    QWidget::setTabOrder(CmdDryRun, CmdImport);
    QWidget::setTabOrder(CmdImport, CmdRestore);
    QWidget::setTabOrder(CmdRestore, CmdOpenRejects);
}

void FrmImport::CmdChoose_Click()
{
    const QString path = ui::openFileName(QStringLiteral("CSV files (*.csv *.CSV *.txt *.TXT);;All files (*)"));
    if (path.isEmpty())
        return;
    showPreview(path);
}

// Reads the head of the file and rebuilds the table from it. A file that cannot be previewed is
// told of and leaves the window as it was, with the earlier file still chosen.
void FrmImport::showPreview(const QString& path)
{
    CsvImport::Preview preview;
    try {
        preview = CsvImport::preview(path, {}, PreviewRows);
    } catch (const CsvImport::Failure& failure) {
        ui::showMessage({.text = failure.reason(), .icon = ui::Icon::Exclamation});
        return;
    }
    // Set only after the preview succeeded, so m_path and the lists in the table belong to the
    // same file.
    m_path = path;
    // The rejects of an earlier run belong to another choice of file, so their path and the button
    // that uses it are reset together.
    m_rejectsPath.clear();
    TxtFile->setText(path);
    LblSummary->setText(
        QStringLiteral("%1, %2 columns.").arg(Csv::encodingName(preview.encoding)).arg(preview.header.size()));
    CmdOpenRejects->setEnabled(false);

    const int columns = int(preview.header.size());
    TblPreview->clear();
    TblPreview->setColumnCount(columns);
    TblPreview->setRowCount(int(preview.rows.size()) + 1);
    TblPreview->setHorizontalHeaderLabels(preview.header);
    for (int column = 0; column < columns; ++column) {
        auto* target = new QComboBox(TblPreview);
        // The column's number is part of the name, so the third column's list is CmbTarget2.
        target->setObjectName(QStringLiteral("CmbTarget%1").arg(column));
        target->addItem(QStringLiteral("(not read)"), int(Target::None));
        for (const Target each : ColumnMapping::targets()) {
            if (each != Target::Serial)
                target->addItem(ColumnMapping::targetName(each), int(each));
        }
        // findData gives -1 for a target the list lacks, Serial among them, and max turns that
        // into 0, the "(not read)" item. The mapping is indexed unchecked, so it needs an entry
        // for every heading.
        target->setCurrentIndex(std::max(0, target->findData(int(preview.mapping[std::size_t(column)]))));
        TblPreview->setCellWidget(0, column, target);
    }
    // Data row 0 goes to table row 1, below the lists. A row with fewer fields than the heading
    // shows empty cells, since value() gives an empty string past the end.
    for (int row = 0; row < int(preview.rows.size()); ++row) {
        for (int column = 0; column < columns; ++column)
            TblPreview->setItem(row + 1, column, new QTableWidgetItem(preview.rows[std::size_t(row)].value(column)));
    }
    TblPreview->resizeColumnsToContents();
    CmdDryRun->setEnabled(true);
    // A dry run stays possible on a database that may only be read; the import needs write access.
    CmdImport->setEnabled(Module1::CanWrite());
}

// Gives one target per column, in the file's column order, from the numbers kept as item data. A
// column without a list counts as not read. It reads widgets, so it is called before the work
// begins.
std::vector<Target> FrmImport::chosenMapping() const
{
    std::vector<Target> mapping;
    for (int column = 0; column < TblPreview->columnCount(); ++column) {
        const auto* target = qobject_cast<QComboBox*>(TblPreview->cellWidget(0, column));
        mapping.push_back(target ? Target(target->currentData().toInt()) : Target::None);
    }
    return mapping;
}

void FrmImport::CmdDryRun_Click()
{
    runImport(true);
}

void FrmImport::CmdImport_Click()
{
    runImport(false);
}

// Both runs share this path and differ only in options.dryRun and the dialog's title.
void FrmImport::runImport(bool dryRun)
{
    if (m_path.isEmpty())
        return;
    CsvImport::Options options;
    options.path = m_path;
    options.mapping = chosenMapping();
    options.defaultSalutation = TxtDefaultSalutation->text();
    options.dryRun = dryRun;
    options.allowLookAlikes = ChkAllowLookAlikes->isChecked();
    // Filled by the job through a reference; still empty after the try block, it means the run
    // ended in one of the exceptions below.
    std::optional<CsvImport::Summary> summary;
    QString failure;
    try {
        // The import reads and writes through a connection of its own, on the work's thread.
        ui::runWithProgress(dryRun ? QStringLiteral("Dry run") : QStringLiteral("Import"), [&](ui::Progress& progress) {
            Connection connection;
            connection.open(DatabaseLocation::database());
            ImportProgress observer(progress);
            summary = CsvImport::run(connection, options, observer);
        });
    } catch (const CsvImport::Cancelled&) {
        failure = QStringLiteral("Cancelled: nothing was imported.");
    } catch (const CsvImport::Failure& why) {
        failure = why.reason() + QStringLiteral("; nothing was imported.");
    } catch (const RecordError& error) {
        // A refused write has a wording of its own; for other errors refusedWrite gives nothing
        // and the general message is used.
        failure
            = Messages::refusedWrite(QStringLiteral("Nothing was imported"), error).value_or(Messages::failure(error));
    }
    if (!summary) {
        LblSummary->setText(failure);
        ui::showMessage({.text = failure, .icon = ui::Icon::Exclamation, .title = QStringLiteral("Import")});
        return;
    }
    // An empty path means there is no rejects file to show, and the button stays disabled.
    m_rejectsPath = summary->rejectsPath;
    LblSummary->setText(CsvImport::summaryText(*summary));
    CmdOpenRejects->setEnabled(!m_rejectsPath.isEmpty());
}

void FrmImport::CmdOpenRejects_Click()
{
    // absolutePath drops the file's name: /data/in/rejects.csv opens /data/in.
    if (!m_rejectsPath.isEmpty())
        ui::showFolder(QFileInfo(m_rejectsPath).absolutePath());
}
