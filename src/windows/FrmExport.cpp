/*
 * Runs one export of the directory to a CSV or vCard file from a window that stays usable
 * meanwhile. CmdExport_Click turns the controls into options and a selection, then starts a thread
 * that opens a database connection of its own and writes the file. Window and thread share a Run:
 * progress comes back as calls queued to the window, a cancel goes the other way through an atomic
 * flag, and the result is read in finished() once the thread has ended. m_thread marks a run under
 * way, and the destructor waits for it.
 */
#include "windows/FrmExport.h"

#include "data/Connection.h"
#include "data/Messages.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "exchange/Export.h"
#include "module1/Module1.h"
#include "ui/Application.h"
#include "ui/ComboBox.h"
#include "ui/FileDialog.h"
#include "ui/Font.h"
#include "ui/MessageBox.h"
#include "windows/FontModes.h"
#include "windows/WindowLook.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <exception>
#include <optional>

namespace {

constexpr int ClientWidth = 7560;
constexpr int ClientHeight = 5280;

// The texts not converted in full that the closing message names; the rest are counted.
constexpr std::size_t ProblemsShown = 10;

// A list that offers nothing to choose until the list before it has a choice.
void promptOnly(ui::ComboBox& list)
{
    // The one entry stands at index 0, so code that reads these lists takes an index above 0 as a
    // choice.
    list.setItems({{FontModes::HindiPrompt, 0}});
    list.setListIndex(0);
}

} // namespace

// One export: what the thread reports back. The window and the thread share it, so that a
// window closed meanwhile leaves the thread nothing dangling.
struct FrmExport::Run final : exchange::ExportProgress {
    // A bare pointer that the thread uses for its progress calls. It stays valid because the
    // window's destructor waits for the thread before the window goes.
    FrmExport* window = nullptr;
    // Set by the window and read by the thread, hence atomic.
    std::atomic<bool> cancel = false;
    QString path;
    // The thread writes summary and failure without a lock; the window reads them only after
    // wait() in finished().
    exchange::ExportSummary summary;
    std::exception_ptr failure;

    // Called on the export's thread, while widgets may be touched only on the window's, so the
    // change is queued there. The bar counts in int: a total of 3,000,000,000 is cut to
    // 2,147,483,647 instead of wrapping to a negative number.
    void started(qint64 total) override
    {
        QMetaObject::invokeMethod(
            window, [w = window, total] { w->PrgExport->setRange(0, int(std::min<qint64>(total, INT_MAX))); },
            Qt::QueuedConnection);
    }
    // Cut at the same limit as the total, so that the value stays within the bar's range.
    void advanced(qint64 done) override
    {
        QMetaObject::invokeMethod(
            window, [w = window, done] { w->PrgExport->setValue(int(std::min<qint64>(done, INT_MAX))); },
            Qt::QueuedConnection);
    }
    bool cancelled() const override { return cancel.load(); }
};

FrmExport::FrmExport(QWidget* parent)
    : QWidget(parent)
{
    WindowLook::setUp(*this, "FrmExport", ClientWidth, ClientHeight);
    setWindowTitle(QStringLiteral("Export"));
    WindowLook::paintBackground(*this);
    // The controls must exist before connectHandlers() and Form_Load(), which use their pointers.
    buildControls();
    connectHandlers();
    ui::runEvent([this] { Form_Load(); });
}

FrmExport::~FrmExport()
{
    // A thread here always has its m_run: CmdExport_Click sets the run first and finished() drops
    // the thread first. The wait holds up the window's thread until the export notices the flag
    // and returns.
    if (m_thread) {
        m_run->cancel = true;
        m_thread->wait();
    }
}

void FrmExport::buildControls()
{
    const QFont captionFont = ui::font(QStringLiteral("MS Sans Serif"), 9.75, true);
    const QFont plainFont = ui::font(QStringLiteral("MS Sans Serif"), 8.25);
    const QFont hindiList = ui::font(FontModes::Hindi, 12, true);
    const QFont buttonFont = ui::font(QStringLiteral("MS Sans Serif"), 8.25, true);

    auto label = [&](const char* name, const QString& caption, int top) {
        WindowLook::place<QLabel>(this, name, captionFont, {120, top, 1560, 360}, caption);
    };
    auto comboBox = [&](const char* name, int top) {
        return WindowLook::place<ui::ComboBox>(this, name, hindiList, {1800, top, 5520, 400});
    };

    label("LabFormat", QStringLiteral("Format"), 120);
    OptCsv = WindowLook::place<QRadioButton>(this, "OptCsv", plainFont, {1800, 120, 1920, 360});
    OptCsv->setText(QStringLiteral("CSV (spreadsheets)"));
    // Checked before the handlers are connected, so this does not run the one that changes the
    // file's ending.
    OptCsv->setChecked(true);
    OptVCard4 = WindowLook::place<QRadioButton>(this, "OptVCard4", plainFont, {3840, 120, 1440, 360});
    OptVCard4->setText(QStringLiteral("vCard 4.0"));
    OptVCard3 = WindowLook::place<QRadioButton>(this, "OptVCard3", plainFont, {5400, 120, 2040, 360});
    OptVCard3->setText(QStringLiteral("vCard 3.0 (older)"));

    label("LabState", QStringLiteral("State"), 600);
    cmbState = comboBox("cmbState", 600);
    label("LabCity", QStringLiteral("City"), 1080);
    CmbCity = comboBox("CmbCity", 1080);
    label("LabCategory", QStringLiteral("Category"), 1560);
    cmbCategory1 = comboBox("cmbCategory1", 1560);
    label("LabSubCategory", QStringLiteral("SubCategory"), 2040);
    cmbCategory2 = comboBox("cmbCategory2", 2040);

    ChkPhotos = WindowLook::place<QCheckBox>(this, "ChkPhotos", plainFont, {1800, 2520, 2160, 360});
    ChkPhotos->setText(QStringLiteral("&Photos"));
    ChkPhotos->setChecked(true);
    ChkKruti = WindowLook::place<QCheckBox>(this, "ChkKruti", plainFont, {4080, 2520, 3240, 360});
    ChkKruti->setText(QStringLiteral("&Kruti Dev text as stored"));

    label("LabFile", QStringLiteral("File"), 3000);
    TxtFile = WindowLook::place<QLineEdit>(this, "TxtFile", plainFont, {1800, 3000, 4920, 360});
    // The path changes only through chooseFile() and the format buttons, never by typing.
    TxtFile->setReadOnly(true);
    CmdBrowse = WindowLook::place<QPushButton>(this, "CmdBrowse", buttonFont, {6840, 3000, 480, 360}, "...");

    PrgExport = WindowLook::place<QProgressBar>(this, "PrgExport", plainFont, {120, 3540, 7200, 360});
    // An idle bar needs a range that is not 0 to 0, which Qt shows as a busy bar.
    PrgExport->setRange(0, 1);
    PrgExport->setValue(0);
    LabStatus = WindowLook::place<QLabel>(this, "LabStatus", plainFont, {120, 3960, 7200, 600});
    LabStatus->setWordWrap(true);

    CmdExport = WindowLook::place<QPushButton>(this, "CmdExport", buttonFont, {2760, 4680, 1440, 480}, "&Export");
    CmdCancel = WindowLook::place<QPushButton>(this, "CmdCancel", buttonFont, {4320, 4680, 1440, 480}, "Cancel");
    CmdCancel->setEnabled(false);
    CmdClose = WindowLook::place<QPushButton>(this, "CmdClose", buttonFont, {5880, 4680, 1440, 480}, "C&lose");

    const QList<QWidget*> order = {OptCsv, OptVCard4, OptVCard3, cmbState, CmbCity, cmbCategory1, cmbCategory2,
        ChkPhotos, ChkKruti, CmdBrowse, CmdExport, CmdCancel, CmdClose};
    // Each call puts a control right after the one before it, so the pairs must go from first to
    // last.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    CmdExport->setDefault(true);
    OptCsv->setFocus();
}

void FrmExport::connectHandlers()
{
    auto onClick = [this](QPushButton* button, void (FrmExport::*handler)()) {
        connect(button, &QPushButton::clicked, this,
            [this, handler] { ui::runEvent([this, handler] { (this->*handler)(); }); });
    };
    onClick(CmdBrowse, &FrmExport::CmdBrowse_Click);
    onClick(CmdExport, &FrmExport::CmdExport_Click);
    onClick(CmdCancel, &FrmExport::CmdCancel_Click);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    cmbState->onClick = [this] { cmbState_Click(); };
    cmbCategory1->onClick = [this] { cmbCategory1_Click(); };
    // A chosen file keeps its name; its ending follows the format.
    for (QRadioButton* format : {OptCsv, OptVCard4, OptVCard3}) {
        // A change of format signals twice, off for the old button and on for the new; only the
        // second acts. With CSV left for a vCard format, "list.2.csv" becomes "list.2.vcf", since
        // only the last ending is dropped.
        connect(format, &QRadioButton::toggled, this, [this](bool on) {
            if (!on || TxtFile->text().isEmpty())
                return;
            const QFileInfo file(TxtFile->text());
            TxtFile->setText(file.dir().filePath(
                file.completeBaseName() + (OptCsv->isChecked() ? QStringLiteral(".csv") : QStringLiteral(".vcf"))));
        });
    }
}

void FrmExport::Form_Load()
{
    // Comes first, as the lists below are filled by queries.
    Module1::OpenDatabase();
    Module1::FillCombo(*cmbState, Queries::states(), FontModes::HindiPrompt);
    Module1::FillCombo(*cmbCategory1, Queries::categories(), FontModes::HindiPrompt);
    promptOnly(*CmbCity);
    promptOnly(*cmbCategory2);
}

void FrmExport::cmbState_Click()
{
    // Index 0 is the prompt and a negative index is no choice at all; either way the cities of an
    // earlier state are taken away.
    if (cmbState->listIndex() <= 0) {
        promptOnly(*CmbCity);
        return;
    }
    Module1::FillCombo(*CmbCity, Queries::citiesOfState(cmbState->text()), FontModes::HindiPrompt);
}

void FrmExport::cmbCategory1_Click()
{
    if (cmbCategory1->listIndex() <= 0) {
        promptOnly(*cmbCategory2);
        return;
    }
    // Sub-categories are looked up by the category's text, whereas the export selects by the
    // numbers kept as item data.
    Module1::FillCombo(*cmbCategory2, Queries::subCategories(cmbCategory1->text().trimmed()), FontModes::HindiPrompt);
}

QString FrmExport::fileFilter() const
{
    return OptCsv->isChecked() ? QStringLiteral("CSV files (*.csv)") : QStringLiteral("vCard files (*.vcf)");
}

bool FrmExport::chooseFile()
{
    const QString suffix = OptCsv->isChecked() ? QStringLiteral("csv") : QStringLiteral("vcf");
    const QString suggested
        = TxtFile->text().isEmpty() ? QDir::home().filePath(QStringLiteral("directory.") + suffix) : TxtFile->text();
    QString path = ui::saveFileName(fileFilter(), suggested);
    // With no path given, the earlier file stays in TxtFile, and false makes CmdExport_Click stop.
    if (path.isEmpty())
        return false;
    // Only a name without an ending gets one: "list" becomes "list.csv" under CSV, while
    // "list.txt" stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    TxtFile->setText(path);
    return true;
}

void FrmExport::CmdBrowse_Click()
{
    chooseFile();
}

void FrmExport::CmdExport_Click()
{
    // The order matters: during a run nothing is asked, and the file dialog opens only when no
    // file is set yet.
    if (m_thread || (TxtFile->text().isEmpty() && !chooseFile()))
        return;
    const QString path = TxtFile->text();
    exchange::ExportOptions options;
    options.format = OptCsv->isChecked() ? exchange::ExportFormat::Csv
        : OptVCard4->isChecked()         ? exchange::ExportFormat::VCard4
                                         : exchange::ExportFormat::VCard3;
    options.keepAsStored = ChkKruti->isChecked();
    if (options.format == exchange::ExportFormat::Csv) {
        // The photos beside the file, in a folder named after it.
        const QFileInfo file(path);
        // For "list.csv" this gives the folder "list-photos" in the same directory. Unticked, the
        // option keeps its default.
        if (ChkPhotos->isChecked())
            options.photoFolder = file.dir().filePath(file.completeBaseName() + QStringLiteral("-photos"));
    } else {
        options.cardPhotos = ChkPhotos->isChecked();
    }
    Selection selection;
    // What is not chosen is left out of the selection. A city counts only together with its state.
    if (cmbState->listIndex() > 0) {
        selection.states = {cmbState->text()};
        if (CmbCity->listIndex() > 0)
            selection.cities = {CmbCity->text()};
    }
    if (cmbCategory1->listIndex() > 0) {
        const qint64 category = cmbCategory1->itemData32(cmbCategory1->listIndex());
        selection.categories = {category};
        // The sub-category goes in as a pair with its category: numbers 3 and 12 give {3, 12},
        // beside the 3 already in categories.
        if (cmbCategory2->listIndex() > 0)
            selection.subCategories = {{category, cmbCategory2->itemData32(cmbCategory2->listIndex())}};
    }

    // A new Run for each export, so that no cancel flag or failure is left from the last one. Its
    // fields are filled before the thread starts.
    m_run = std::make_shared<Run>();
    m_run->window = this;
    m_run->path = path;
    // Read here, so that the thread gets only the path and never touches the window's connection.
    const QString database = Module1::DbConnection().path();
    m_thread.reset(QThread::create([run = m_run, database, selection, options] {
        try {
            // A connection of the thread's own: a Qt SQL connection belongs to the thread that made it.
            Connection connection;
            connection.open(database);
            run->summary = exchange::exportRecords(connection, selection, options, run->path, run.get());
        } catch (...) {
            // An exception that left the thread's function would end the program, so it is kept
            // for finished() to throw again.
            run->failure = std::current_exception();
        }
    }));
    // The signal comes from the other thread and is queued to this window's, behind the progress
    // calls already posted, so no late progress moves the bar after finished().
    connect(m_thread.get(), &QThread::finished, this, [this] { ui::runEvent([this] { finished(); }); });
    // A busy bar until started() brings the total.
    PrgExport->setRange(0, 0);
    PrgExport->setValue(0);
    LabStatus->setText(QStringLiteral("Exporting to %1 ...").arg(QDir::toNativeSeparators(path)));
    setRunning(true);
    m_thread->start();
}

void FrmExport::CmdCancel_Click()
{
    if (!m_run)
        return;
    // Only a request: the controls come back when the thread has ended and finished() runs.
    m_run->cancel = true;
    CmdCancel->setEnabled(false);
    LabStatus->setText(QStringLiteral("Cancelling..."));
}

void FrmExport::setRunning(bool running)
{
    // CmdClose is not among these, so the window can be closed during a run.
    for (QWidget* control : QList<QWidget*>{OptCsv, OptVCard4, OptVCard3, cmbState, CmbCity, cmbCategory1, cmbCategory2,
             ChkPhotos, ChkKruti, CmdBrowse, CmdExport})
        control->setEnabled(!running);
    // Enabled before the focus moves, because a disabled control does not take it.
    CmdCancel->setEnabled(running);
    (running ? CmdCancel : CmdExport)->setFocus();
}

void FrmExport::finished()
{
    // The signal is sent shortly before the thread has quite ended, so it is waited for before its
    // object is deleted.
    m_thread->wait();
    m_thread.reset();
    // Leaves m_run empty, so that a Cancel from now on does nothing, while the results live on in
    // the local pointer.
    const std::shared_ptr<Run> run = std::move(m_run);
    setRunning(false);
    QString failure;
    try {
        // The two error types below become a message. Others pass on to the runEvent around this
        // call, with the controls already given back.
        if (run->failure)
            std::rethrow_exception(run->failure);
    } catch (const exchange::ExportError& error) {
        failure = error.message();
    } catch (const RecordError& error) {
        failure = Messages::failure(error);
    }
    if (!failure.isEmpty()) {
        PrgExport->setRange(0, 1);
        PrgExport->setValue(0);
        LabStatus->setText(QStringLiteral("Nothing was exported."));
        ui::showMessage({.text = QStringLiteral("The export failed: %1").arg(failure), .icon = ui::Icon::Critical});
        return;
    }
    // Taken from the summary, not the cancel flag, which tells only that a cancel was asked for.
    if (run->summary.cancelled) {
        PrgExport->setRange(0, 1);
        PrgExport->setValue(0);
        LabStatus->setText(QStringLiteral("The export was cancelled; no file was written."));
        return;
    }
    // Shows a full bar, 1 of 1, wherever the last progress call left it.
    PrgExport->setRange(0, 1);
    PrgExport->setValue(1);
    const QString done = exchange::exportedText(run->summary.records, run->path);
    LabStatus->setText(done);
    QString text = done;
    const std::vector<exchange::ConversionProblem>& problems = run->summary.problems;
    if (!problems.empty()) {
        // The full count comes first: with 14 problems it says 14, lists ten and ends in "...";
        // with exactly ten there are no dots.
        text += QStringLiteral("\n\nNot converted to Unicode in full, written as far as they went: %1")
                    .arg(problems.size());
        // Field and description go into one arg() call, which fills both places at once, so a "%3"
        // within the field's text is not taken for a place to fill.
        for (std::size_t i = 0; i < std::min(problems.size(), ProblemsShown); ++i)
            text += QStringLiteral("\nrecord %1, %2: %3")
                        .arg(problems[i].serialNumber)
                        .arg(problems[i].field, problems[i].description);
        if (problems.size() > ProblemsShown)
            text += QStringLiteral("\n...");
    }
    ui::showMessage({.text = text, .icon = ui::Icon::Information});
}
