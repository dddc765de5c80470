/*
 * Chooses records by state, city and category and turns them into mailing labels or an address
 * list. A change of selection or order reads the records into m_records, from which the count and
 * the preview of the first page are made; a change of layout only draws the page again. Saving and
 * printing do not use m_records: they take a copy of the choices and read the records anew on a
 * worker's own connection, through runJob. The first item of each selection list is a prompt that
 * stands for no restriction, so index 0 is tested throughout. m_filling silences the lists while
 * they are refilled.
 */
#include "windows/FrmLabels.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/Messages.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"
#include "labels/Documents.h"
#include "module1/Module1.h"

#include "ui/Application.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/PrintDialog.h"
#include "ui/Progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The preview's page: about a third of its size on paper.
constexpr double PreviewDotsPerMm = 1.6;

// A stored value as the window shows it: Kruti Dev 010 text in Unicode Devanagari.
QString shown(const QString& stored)
{
    // Only the shown text is trimmed; fill keeps the stored value as it is, because the queries
    // compare with that.
    const QString trimmed = stored.trimmed();
    // The script is judged for a whole record, so the single value is passed as the state of an
    // otherwise empty one.
    hindi::RecordTexts texts;
    texts.state = trimmed;
    return hindi::recordScript(texts) == hindi::Script::KrutiDev ? hindi::toUnicode(trimmed).text : trimmed;
}

QString thousands(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// Fills a list with a prompt and the query's Name column, each item keeping its stored value and
// Id; with no query, the prompt alone.
void fill(QComboBox& list, const QString& prompt, const std::optional<Query>& query)
{
    // Clearing the list and adding its first item both change the current index, so callers set
    // m_filling first.
    list.clear();
    list.addItem(prompt);
    if (!query)
        return;
    for (Recordset rows = Module1::DbConnection().execute(*query); !rows.eof(); rows.moveNext()) {
        const QString stored = rows.value(QStringLiteral("Name")).toString();
        list.addItem(shown(stored), stored);
        // An item carries two values: the stored text under Qt::UserRole, set by addItem, and the
        // Id one role higher. The prompt has neither, and reading its data gives an invalid
        // variant, which converts to an empty string or 0.
        list.setItemData(list.count() - 1, rows.value(QStringLiteral("Id")), Qt::UserRole + 1);
    }
}

} // namespace

// The order matters: the controls must exist before they are filled, the database must be open
// before the lists query it, and the first records are read once the lists stand at their prompts.
FrmLabels::FrmLabels(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmLabels"));
    setWindowTitle(QStringLiteral("Labels"));
    buildControls();
    Module1::OpenDatabase();
    fillLists();
    selectionChanged();
}

// Creates the controls, lays them out and connects them last, so that filling the sheet and sort
// lists here calls no handler.
void FrmLabels::buildControls()
{
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    m_state = named(new QComboBox(this), "CmbState");
    m_city = named(new QComboBox(this), "CmbCity");
    m_category = named(new QComboBox(this), "CmbCategory");
    m_subCategory = named(new QComboBox(this), "CmbSubCategory");
    m_sheet = named(new QComboBox(this), "CmbSheet");
    for (const Labels::Sheet& sheet : Labels::sheets())
        m_sheet->addItem(QStringLiteral("%1 (%2)").arg(QLatin1String(sheet.name), QLatin1String(sheet.description)),
            QString::fromLatin1(sheet.name));
    m_start = named(new QSpinBox(this), "SpnStart");
    // Labels are counted from 1, up to the number on one sheet; sheetChosen moves the upper end
    // when another sheet is chosen.
    m_start->setRange(1, Labels::defaultSheet().perPage());
    m_labels = named(new QRadioButton(QStringLiteral("&Labels"), this), "OptLabels");
    m_list = named(new QRadioButton(QStringLiteral("Address l&ist"), this), "OptList");
    m_labels->setChecked(true);
    m_mobile = named(new QCheckBox(QStringLiteral("&Mobile number on each label"), this), "ChkMobile");
    m_sort = named(new QComboBox(this), "CmbSort");
    m_sort->addItem(QStringLiteral("PIN, then name"), int(Labels::Sort::Pin));
    m_sort->addItem(QStringLiteral("Name"), int(Labels::Sort::Name));
    m_sort->addItem(QStringLiteral("Serial number"), int(Labels::Sort::Serial));
    m_preview = named(new QLabel(this), "LblPreview");
    m_preview->setAlignment(Qt::AlignCenter);
    // At 1.6 dots per mm, 297 mm makes 475.2, rounded to 475 pixels. Both sides get that size, so
    // a page with a long side of 297 mm fits upright or turned.
    m_preview->setMinimumSize(qRound(297 * PreviewDotsPerMm), qRound(297 * PreviewDotsPerMm));
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_count = named(new QLabel(this), "LblCount");
    m_savePdf = named(new QPushButton(QStringLiteral("&Save PDF"), this), "CmdSavePdf");
    m_print = named(new QPushButton(QStringLiteral("&Print"), this), "CmdPrint");
    m_close = named(new QPushButton(QStringLiteral("&Close"), this), "CmdClose");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Stat&e"), m_state);
    form->addRow(QStringLiteral("Cit&y"), m_city);
    form->addRow(QStringLiteral("Cate&gory"), m_category);
    form->addRow(QStringLiteral("S&ub-category"), m_subCategory);
    form->addRow(QStringLiteral("S&heet"), m_sheet);
    form->addRow(QStringLiteral("Start &at label"), m_start);
    auto* kind = new QHBoxLayout;
    kind->addWidget(m_labels);
    kind->addWidget(m_list);
    form->addRow(QStringLiteral("Print"), kind);
    form->addRow(QString(), m_mobile);
    form->addRow(QStringLiteral("S&ort by"), m_sort);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_savePdf);
    buttons->addWidget(m_print);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(m_count);
    left->addStretch();
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_preview, 1);

    // Calls the handler when a list's index changes, except while m_filling is set. Without that
    // test a refill would run the handler, and with it the reading of records, for steps in
    // between.
    auto onChange = [this](QComboBox* list, void (FrmLabels::*handler)()) {
        connect(list, &QComboBox::currentIndexChanged, this, [this, handler] {
            if (!m_filling)
                ui::runEvent([this, handler] { (this->*handler)(); });
        });
    };
    onChange(m_state, &FrmLabels::stateChosen);
    onChange(m_city, &FrmLabels::selectionChanged);
    onChange(m_category, &FrmLabels::categoryChosen);
    onChange(m_subCategory, &FrmLabels::selectionChanged);
    onChange(m_sort, &FrmLabels::selectionChanged);
    onChange(m_sheet, &FrmLabels::sheetChosen);
    connect(m_start, &QSpinBox::valueChanged, this, [this] { ui::runEvent([this] { refreshPreview(); }); });
    // The two radio buttons share a parent and exclude each other, so choosing either one toggles
    // m_list and one connection is enough.
    connect(m_list, &QRadioButton::toggled, this, [this] { ui::runEvent([this] { refreshPreview(); }); });
    connect(m_mobile, &QCheckBox::toggled, this, [this] { ui::runEvent([this] { refreshPreview(); }); });
    connect(m_savePdf, &QPushButton::clicked, this, [this] { ui::runEvent([this] { savePdf(); }); });
    connect(m_print, &QPushButton::clicked, this, [this] { ui::runEvent([this] { print(); }); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

// Cities and sub-categories start with the prompt alone, since they depend on a state or category
// that is not chosen yet.
void FrmLabels::fillLists()
{
    m_filling = true;
    fill(*m_state, QStringLiteral("(every state)"), Queries::states());
    fill(*m_city, QStringLiteral("(every city)"), std::nullopt);
    fill(*m_category, QStringLiteral("(every category)"), Queries::categories());
    fill(*m_subCategory, QStringLiteral("(every sub-category)"), std::nullopt);
    m_filling = false;
}

// Cities are offered only under a chosen state; going back to the prompt empties the list of
// cities and thereby drops the city from the selection.
void FrmLabels::stateChosen()
{
    refill(*m_city, QStringLiteral("(every city)"),
        m_state->currentIndex() > 0 ? std::optional(Queries::citiesOfState(m_state->currentData().toString()))
                                    : std::nullopt);
}

// Works as stateChosen does, one level down: the stored text of the category picks the
// sub-categories to offer.
void FrmLabels::categoryChosen()
{
    refill(*m_subCategory, QStringLiteral("(every sub-category)"),
        m_category->currentIndex() > 0 ? std::optional(Queries::subCategories(m_category->currentData().toString()))
                                       : std::nullopt);
}

// The handlers are silent during the refill, so selectionChanged is called once at the end, when
// the narrower list stands at its prompt again.
void FrmLabels::refill(QComboBox& list, const QString& prompt, const std::optional<Query>& query)
{
    m_filling = true;
    fill(list, prompt, query);
    m_filling = false;
    selectionChanged();
}

void FrmLabels::sheetChosen()
{
    const Labels::Sheet* sheet = Labels::sheetNamed(m_sheet->currentData().toString());
    // Lowering the maximum can lower the start: with 20 entered and room for 14, it becomes 14 and
    // the preview is drawn by that signal. When the value already fits there is no signal, hence
    // the call below. An unknown sheet leaves 1 as the sole start.
    m_start->setMaximum(sheet ? sheet->perPage() : 1);
    refreshPreview();
}

// Builds the whole request from the controls each time, so nothing has to be kept in step with
// them. It reads widgets and therefore runs before a worker starts.
Labels::Options FrmLabels::options() const
{
    Labels::Options options;
    if (m_state->currentIndex() > 0)
        options.selection.states = {m_state->currentData().toString()};
    if (m_city->currentIndex() > 0)
        options.selection.cities = {m_city->currentData().toString()};
    // For the prompt this is 0, which is not used, because the index is tested before the value
    // is.
    const qint64 category = m_category->currentData(Qt::UserRole + 1).toLongLong();
    // States and cities are selected by stored text, categories by Id. A chosen sub-category
    // replaces its category in the selection and is paired with the category's Id; with categories
    // 7 and 3 chosen as category and sub-category, the pair is {7, 3}.
    if (m_category->currentIndex() > 0) {
        if (m_subCategory->currentIndex() > 0)
            options.selection.subCategories = {{category, m_subCategory->currentData(Qt::UserRole + 1).toLongLong()}};
        else
            options.selection.categories = {category};
    }
    // The text that describes the selection uses what the lists show, in Unicode, and an empty
    // string for a list at its prompt.
    auto chosen = [](const QComboBox* list) { return list->currentIndex() > 0 ? list->currentText() : QString(); };
    options.layout.selectionText
        = Labels::selectionText(chosen(m_state), chosen(m_city), chosen(m_category), chosen(m_subCategory));
    options.sort = Labels::Sort(m_sort->currentData().toInt());
    // When no sheet has the chosen name, the layout keeps the sheet it was constructed with.
    if (const Labels::Sheet* sheet = Labels::sheetNamed(m_sheet->currentData().toString()))
        options.layout.sheet = sheet;
    options.layout.start = m_start->value();
    options.layout.list = m_list->isChecked();
    options.layout.withMobile = m_mobile->isChecked();
    return options;
}

// Reads on the windows' thread through the shared connection. The sort order is part of the
// options, so a new order also needs a new reading.
void FrmLabels::selectionChanged()
{
    m_records = Labels::read(Module1::DbConnection(), options());
    refreshPreview();
}

// Works from m_records and the current layout without going to the database, which keeps changes
// of sheet, start and kind cheap.
void FrmLabels::refreshPreview()
{
    const Labels::Options chosen = options();
    const auto count = qint64(m_records.size());
    const int pages = Labels::pageCount(count, chosen.layout);
    m_count->setText(QStringLiteral("%1 %2, %3 %4")
                         .arg(thousands(count), count == 1 ? QStringLiteral("record") : QStringLiteral("records"))
                         .arg(pages)
                         .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
    // The starting label and the mobile number are choices for labels only, so the list disables
    // them; their values stay for when labels are chosen again.
    m_start->setEnabled(!chosen.layout.list);
    m_mobile->setEnabled(!chosen.layout.list);
    // An empty selection still gets a preview but cannot be saved or printed.
    m_savePdf->setEnabled(count > 0);
    m_print->setEnabled(count > 0);
    const QImage page = Labels::firstPage(m_records, chosen.layout, PreviewDotsPerMm);
    m_preview->setPixmap(QPixmap::fromImage(page));
}

std::optional<Labels::Outcome> FrmLabels::runJob(
    const QString& title, const std::function<Labels::Outcome(const Labels::Progress&)>& job)
{
    // Set by reference from inside the job. It is read after runWithProgress returns, which relies
    // on that call waiting for the work.
    std::optional<Labels::Outcome> outcome;
    try {
        ui::runWithProgress(title, [&](ui::Progress& progress) {
            // The job calls this for each step it reports; returning false asks it to stop, and it
            // answers by throwing Labels::Cancelled.
            outcome = job([&progress](const Labels::Step& step) {
                progress.setText(QStringLiteral("%1 %2 of %3")
                                     .arg(step.phase == Labels::Step::Reading ? QStringLiteral("Reading record")
                                                                              : QStringLiteral("Drawing record"),
                                         thousands(step.done), thousands(step.total)));
                return !progress.cancelled();
            });
        });
    } catch (const Labels::Cancelled&) {
        // A cancellation was the operator's own wish, so it ends without a message.
        return std::nullopt;
    } catch (const RecordError& error) {
        ui::showMessage({.text = Messages::failure(error), .icon = ui::Icon::Critical});
        return std::nullopt;
    } catch (const std::runtime_error& error) {
        ui::showMessage({.text = QString::fromStdString(error.what()), .icon = ui::Icon::Critical});
        return std::nullopt;
    }
    return outcome;
}

// One label on one page gives "1 label on 1 page"; the callers add where it went.
QString FrmLabels::doneText(const Labels::Outcome& outcome) const
{
    const bool list = options().layout.list;
    return QStringLiteral("%1 %2 on %3 %4")
        .arg(thousands(outcome.records),
            list                       ? QStringLiteral("records listed")
                : outcome.records == 1 ? QStringLiteral("label")
                                       : QStringLiteral("labels"))
        .arg(outcome.pages)
        .arg(outcome.pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
}

void FrmLabels::savePdf()
{
    // The choices are copied before the dialog and the worker, so the file is made from the
    // choices as they stood when the button was pressed.
    const Labels::Options chosen = options();
    QString path = ui::saveFileName(QStringLiteral("PDF files (*.pdf)"),
        chosen.layout.list ? QStringLiteral("address-list.pdf") : QStringLiteral("labels.pdf"));
    if (path.isEmpty())
        return;
    // Only a name without a suffix is completed: "labels" becomes "labels.pdf", while "labels.v2"
    // stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // A worker has a connection of its own: a Qt SQL connection belongs to the thread that made it.
    const QString database = DatabaseLocation::database();
    const std::optional<Labels::Outcome> outcome
        = runJob(QStringLiteral("Saving the PDF"), [&](const Labels::Progress& progress) {
              Connection connection;
              connection.open(database);
              return Labels::writePdf(connection, chosen, path, progress);
          });
    if (outcome)
        ui::showMessage(
            {.text = doneText(*outcome) + QStringLiteral(" saved to ") + path, .icon = ui::Icon::Information});
}

// Prepares the printer on the windows' thread and draws on the worker. The printer is a local
// passed by reference, so it has to outlive the job, which runJob's waiting provides.
void FrmLabels::print()
{
    const Labels::Options chosen = options();
    QPrinter printer(QPrinter::HighResolution);
    // The sheet's layout is set before the dialog opens, so the dialog starts from the paper the
    // labels need. Full page mode comes after it, because a page layout carries a mode of its own.
    printer.setPageLayout(Labels::pageLayout(chosen.layout));
    printer.setFullPage(true);
    printer.setDocName(chosen.layout.list ? QStringLiteral("Address list") : QStringLiteral("Labels"));
    if (!ui::choosePrinter(printer))
        return;
    // The labels are placed from the paper's corner, whatever margins the dialog left.
    printer.setFullPage(true);
    const QString database = DatabaseLocation::database();
    const std::optional<Labels::Outcome> outcome
        = runJob(QStringLiteral("Printing"), [&](const Labels::Progress& progress) {
              Connection connection;
              connection.open(database);
              QPainter painter;
              // A failure here lies outside the inner try block: no painting has begun, so there
              // is nothing to abort. The text reaches the operator through runJob.
              if (!painter.begin(&printer))
                  throw Labels::WriteError("the printer cannot be written to");
              try {
                  Labels::Outcome done = Labels::print(connection, chosen, printer, painter, progress);
                  // Ending the painter finishes the print job, so it happens before the outcome is
                  // given back and success is told.
                  painter.end();
                  return done;
              } catch (...) {
                  // Nothing of a cancelled or failed run reaches the printer.
                  printer.abort();
                  // The abort comes before this line for a reason: leaving the scope destroys the
                  // painter, which ends the job. The exception then goes on to runJob, which tells
                  // a cancellation from a failure.
                  throw;
              }
          });
    if (outcome)
        ui::showMessage(
            {.text = doneText(*outcome) + QStringLiteral(" sent to the printer"), .icon = ui::Icon::Information});
}
