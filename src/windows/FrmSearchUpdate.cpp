/*
 * Shows one address record at a time in boxes, and lets the operator find, step through, save,
 * update and delete records, beside a list of records by state and city. The serial number in
 * TxtGoTo names the record that Find, Previous, Next, Update and Delete work on, so code that
 * shows a record puts its number there first. Two flags steer the rest: m_hindiRecord holds the
 * script of the fonts and salutations, and m_showingRecord keeps a category chosen by code from
 * emptying the window. Form_Load has to run before the window is used, since it opens the database
 * the lists are read from.
 */
#include "windows/FrmSearchUpdate.h"

#include "data/Conversions.h"
#include "data/Lists.h"
#include "data/LookAlikes.h"
#include "data/Queries.h"
#include "data/RecordRules.h"
#include "data/RecordsWritten.h"
#include "data/Trash.h"
#include "module1/Module1.h"
#include "photo/PhotoImport.h"
#include "windows/DirectoryCopies.h"
#include "windows/FontModes.h"
#include "windows/FrmDuplicates.h"
#include "windows/FrmExport.h"
#include "windows/FrmFind.h"
#include "windows/FrmImport.h"
#include "windows/FrmLabels.h"
#include "windows/FrmLists.h"
#include "windows/RecordFields.h"
#include "windows/RecordForm.h"
#include "windows/RecordLook.h"
#include "windows/SuggestionPopup.h"
#include "windows/WindowLook.h"

#include "ui/Application.h"
#include "ui/ClickLabel.h"
#include "ui/ComboBox.h"
#include "ui/FileDialog.h"
#include "ui/Font.h"
#include "ui/Frame.h"
#include "ui/ImageBox.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/RowFontDelegate.h"
#include "ui/TextBox.h"
#include "ui/Twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStyle>

namespace {

// Positions and sizes here are in twips, 1440 to the inch. The width follows from the browse
// frame, which starts at 8640 and is 4440 wide: it ends at 13080, and the margin of 120 makes
// 13200.
constexpr int ClientWidth = 13200;
// The frame also sets the height: 120 above it, 6240 for itself and 120 below make 6480.
constexpr int ClientHeight = 6480;

// The items the category, state and city lists hold until they are filled.
const QStringList DesignItems
    = {QStringLiteral("]mof©H"), QStringLiteral("AmOsdZ"), QStringLiteral("[a_g§ajH "), QStringLiteral("od×mZ")};

// A browse line: the serial number, twelve spaces, the name as stored.
const QString LineGap = QStringLiteral("            ");

// The record boxes' Latin font, the Entry window's.
QFont latinBoxFont()
{
    return ui::font(QStringLiteral("Times New Roman"), 9.75);
}

// The browse side's Latin font. The list of records derives its Hindi look from it too, so a
// change here reaches both scripts there.
QFont latinListFont()
{
    return ui::font(QStringLiteral("Arial"), 12, true);
}

void fillWithDesignItems(ui::ComboBox& list)
{
    for (const QString& item : DesignItems)
        list.addListItem(item);
    // Adding items can make the first one current; no row is chosen until the load fills the list
    // from the database.
    list.setCurrentIndex(-1);
}

} // namespace

FrmSearchUpdate::FrmSearchUpdate(QWidget* parent)
    : QWidget(parent)
{
    WindowLook::setUp(*this, "FrmSearchUpdate", ClientWidth, ClientHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Without this Qt does not paint a child widget's background from its own palette, and the
    // white set above could go unseen.
    setAutoFillBackground(true);
    // The order matters: the tab order and the handlers use the controls and popups made here. As
    // the handlers come last, filling the lists with their design items cannot run this window's
    // click code.
    buildControls();
    setTabOrder();
    connectHandlers();
}

// The Find window shows its records through this one.
FrmSearchUpdate::~FrmSearchUpdate()
{
    // The callback given to the Find window in OpenFind holds a plain pointer to this window, so
    // Find must not outlive it.
    delete m_findWindow;
}

void FrmSearchUpdate::buildControls()
{
    const QFont captionFont = ui::font(QStringLiteral("MS Sans Serif"), 9.75, true);
    const QFont hindiCaption = ui::font(FontModes::Hindi, 12, true);
    const QFont hindiButton = ui::font(FontModes::Hindi, 14.25, true);
    const QFont boxFont = latinBoxFont();
    // The controls the load turns Hindi are built in that look already: changing a control's
    // font later costs as much as the rest of the load.
    const QFont hindiBox = RecordLook::hindiLook(boxFont);
    const QFont hindiDefault = RecordLook::hindiLook(font());
    const QFont navigationFont = ui::font(QStringLiteral("Tahoma"), 9.75, true);

    // The helpers take left, top and width; the height is fixed for each kind of control. A label
    // at 120 is 360 high and ends at 480, which leaves 120 before the row at 600.
    auto label = [&](QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     const QFont& font) {
        return WindowLook::place<QLabel>(parent, name, font, {left, top, width, 360}, caption);
    };
    // A maxLength of 0 leaves the box at its own default length, as for TxtGoTo; the other boxes
    // pass a real limit.
    auto textBox = [&](const char* name, int left, int top, int width, int maxLength, const QFont& font) {
        auto* box = WindowLook::place<ui::TextBox>(this, name, font, {left, top, width, 360});
        if (maxLength > 0)
            box->setMaxLength(maxLength);
        return box;
    };
    // The parent is a parameter because the state and city lists sit in the browse frame, where
    // positions count from the frame's corner and not from the window's.
    auto comboBox = [&](QWidget* parent, const char* name, int left, int top, int width, const QFont& font) {
        return WindowLook::place<ui::ComboBox>(parent, name, font, {left, top, width, 400});
    };
    auto button = [&](const char* name, const QString& caption, int left, int top, int width, const QFont& font) {
        return WindowLook::place<QPushButton>(this, name, font, {left, top, width, 520}, caption);
    };

    label(this, "Label11", QStringLiteral("Category"), 120, 120, 1500, captionFont);
    cmbCategory1 = comboBox(this, "cmbCategory1", 1680, 120, 2160, hindiCaption);
    fillWithDesignItems(*cmbCategory1);
    label(this, "Label13", QStringLiteral("SubCategory"), 3960, 120, 1440, captionFont);
    cmbCategory2 = comboBox(this, "cmbCategory2", 5400, 120, 3120, hindiCaption);
    fillWithDesignItems(*cmbCategory2);

    label(this, "Label4", QStringLiteral("Name"), 120, 600, 1500, captionFont);
    CmbInit = comboBox(this, "CmbInit", 1680, 600, 1320, hindiDefault);
    TxtName = textBox("TxtName", 3120, 600, 4740, 50, hindiBox);
    // Which font the record's texts are shown in; a click shows them in the other.
    LblScript = WindowLook::place<ui::ClickLabel>(
        this, "LblScript", ui::font(QStringLiteral("MS Sans Serif"), 8.25, true), {7920, 600, 600, 360});
    LblScript->setText(QStringLiteral("Hindi"));
    LblScript->setAlignment(Qt::AlignCenter);
    LblScript->setFrameShape(QFrame::Panel);
    LblScript->setToolTip(QStringLiteral("Click to show this record in the other font"));

    label(this, "Label1", QStringLiteral("Address"), 120, 1080, 1500, captionFont);
    TxtAdd = new ui::MultiLineTextBox(this);
    TxtAdd->setObjectName(QStringLiteral("TxtAdd"));
    TxtAdd->setFont(hindiBox);
    TxtAdd->setGeometry(ui::twipsRect(1680, 1080, 6840, 840));

    label(this, "Label2", QStringLiteral("City"), 120, 2040, 1500, captionFont);
    TxtCity = textBox("TxtCity", 1680, 2040, 2280, 50, hindiBox);
    label(this, "Label7", QStringLiteral("Dist"), 4080, 2040, 720, captionFont);
    TxtDist = textBox("TxtDist", 4800, 2040, 2160, 50, hindiBox);

    label(this, "Label6", QStringLiteral("State"), 120, 2520, 1500, captionFont);
    TxtState = textBox("TxtState", 1680, 2520, 2280, 50, hindiBox);
    label(this, "Label3", QStringLiteral("PinCode"), 4080, 2520, 1080, captionFont);
    TxtPin = textBox("TxtPin", 5160, 2520, 1800, RecordRules::Pin.maxLength, boxFont);

    label(this, "Label30", QStringLiteral("STD Code :"), 120, 3000, 1500,
        ui::font(QStringLiteral("MS Sans Serif"), 8.25, true));
    TxtStd = textBox("TxtStd", 1680, 3000, 1080, RecordRules::Std.maxLength, font());
    label(this, "Label12", QStringLiteral("Qksu ua]%"), 2880, 3000, 1680, hindiCaption);
    TxtPhone = textBox("TxtPhone", 4560, 3000, 2400, RecordRules::Phone.maxLength, font());

    label(this, "Label15", QStringLiteral("e®ckby ua]%"), 120, 3480, 1560, hindiCaption);
    TxtMob = textBox("TxtMob", 1680, 3480, 2280, RecordRules::Mobile.maxLength, font());

    label(this, "Label14", QStringLiteral("Email Id"), 120, 3960, 1500, captionFont);
    TxtEmail = textBox("TxtEmail", 1680, 3960, 5280, 50, boxFont);
    label(this, "Label16", QStringLiteral("WebSide"), 120, 4440, 1500, captionFont);
    TxtWeb = textBox("TxtWeb", 1680, 4440, 5280, 50, boxFont);

    Picture1 = new ui::ImageBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(ui::twipsRect(7080, 2040, 1440, 1920));
    CmdGetImage = button("CmdGetImage", QStringLiteral("&Get Image"), 7080, 4020, 1440, font());
    CmdDelete = button("CmdDelete", QStringLiteral("&Delete"), 7080, 4860, 1440, font());
    // Nothing is shown yet that could be deleted; offerSaving enables the button together with
    // Update.
    CmdDelete->setEnabled(false);

    label(this, "Label5", QStringLiteral("Last Record"), 120, 4920, 1500,
        ui::font(QStringLiteral("MS Sans Serif"), 9.75));
    TxtLast = textBox("TxtLast", 1680, 4920, 4200, 50, hindiBox);
    // The box only reports the newest record, so typing in it is blocked.
    TxtLast->setLocked(true);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(ui::twipsRect(120, 5430, 8400, 60));

    label(this, "Label8", QStringLiteral("Øek¡d- %"), 120, 5660, 1080, hindiButton);
    TxtGoTo = textBox("TxtGoTo", 1200, 5660, 960, 0, ui::font(QStringLiteral("Verdana"), 9.75, true));
    CmdFind = button("CmdFind", QStringLiteral("[kksts"), 2280, 5580, 1080, hindiButton);
    // Qt itself presses a default button on Enter only in a dialog, and this is a plain widget:
    // keyPressEvent does the pressing.
    CmdFind->setDefault(true);
    CmdPrev = button("CmdPrev", QStringLiteral(" &Previous"), 3420, 5580, 1200, navigationFont);
    CmdNext = button("CmdNext", QStringLiteral("  &Next  "), 4680, 5580, 1080, navigationFont);
    Comm_Save = button("Comm_Save", QString(), 5820, 5580, 720, font());
    Comm_Save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Comm_Save->setToolTip(QStringLiteral("Clilk here for Save Data"));
    CmdUpdate = button("CmdUpdate", QStringLiteral("&Update"), 6600, 5580, 1080,
        ui::font(QStringLiteral("Times New Roman"), 12, true));
    CmdUpdate->setEnabled(false);
    CmdBack1 = button("CmdBack1", QStringLiteral("okil"), 7740, 5580, 780, hindiButton);

    auto* browse = new ui::Frame(QStringLiteral("View Records"), this);
    browse->setObjectName(QStringLiteral("Frame1"));
    // The order here is height, left, top, width, unlike the left, top, width, height of the
    // rectangles elsewhere.
    browse->place(6240, 8640, 120, 4440);
    label(browse, "Label10", QStringLiteral("State"), 120, 360, 720, captionFont);
    cmbState = comboBox(browse, "cmbState", 840, 300, 3480, hindiCaption);
    fillWithDesignItems(*cmbState);
    label(browse, "Label9", QStringLiteral("City"), 120, 840, 720, captionFont);
    CmbCity = comboBox(browse, "CmbCity", 840, 780, 3480, hindiCaption);
    fillWithDesignItems(*CmbCity);
    // A state or a city is drawn in the font of its own script, in the list and once chosen.
    for (ui::ComboBox* list : {cmbState, CmbCity}) {
        // The delegate's function returns a position in this list: 0 for the Hindi font, 1 for the
        // Latin one. The lambda below copies the list, since this local one is gone when
        // buildControls returns.
        const QList<QFont> fonts = {hindiCaption, latinListFont()};
        list->setItemDelegate(new ui::RowFontDelegate(
            fonts,
            [](const QModelIndex& index) -> qsizetype {
                return RecordLook::isHindiText(index.data().toString()) ? 0 : 1;
            },
            list));
        // The delegate draws the rows of the list; the closed box uses the control's own font,
        // which therefore has to follow each change of the current row, by the operator or by
        // code.
        connect(list, &QComboBox::currentIndexChanged, list,
            [list, fonts](int index) { list->setFont(fonts[RecordLook::isHindiText(list->itemText(index)) ? 0 : 1]); });
    }
    List_month = new ui::ListBox(browse);
    List_month->setObjectName(QStringLiteral("List_month"));
    List_month->setFont(RecordLook::hindiLook(latinListFont()));
    // Each line in the font of its record's script, read as the line is drawn: a state lists tens
    // of thousands, and its listing reads the serial numbers and names alone.
    m_lineScripts = std::make_unique<RecordScripts>();
    List_month->setItemDelegate(new ui::RowFontDelegate(
        {RecordLook::hindiLook(latinListFont()), latinListFont()},
        [this](const QModelIndex& index) -> qsizetype {
            // A line starts with the serial number and twelve spaces, so its first twelve
            // characters hold the whole number and nothing of the name: a number of ten digits
            // takes ten of them and two spaces.
            const std::optional<qint32> serialNumber
                = RoundToInt32(TextToNumber(List_month->line(index.row()).left(12)));
            // Only a record known to be Latin gets font 1. A line without a number, or a record
            // whose script is not known, is drawn in the Hindi font.
            return serialNumber && !m_lineScripts->isHindi(*serialNumber).value_or(true) ? 1 : 0;
        },
        List_month));
    List_month->setGeometry(ui::twipsRect(120, 1320, 4200, 4320));
    LabTotRec = label(browse, "LabTotRec", QStringLiteral("..."), 120, 5760, 4200,
        ui::font(QStringLiteral("MS Sans Serif"), 9.75, true));
    QPalette red = LabTotRec->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    LabTotRec->setPalette(red);

    const QFont popupCaption = ui::font(QStringLiteral("MS Sans Serif"), 8.25, true);
    // Kruti Dev text: a small and a capital letter are different letters.
    m_cityPopup = std::make_unique<SuggestionPopup>(*this, *TxtCity, SuggestionPopup::Field::City,
        SuggestionPopup::Placement{2700, 4000, 1320, 2500}, SuggestionPopup::Failures::ReportAndHide,
        Queries::LetterCase::Exact, popupCaption, hindiDefault);
    // The state's popup is asked only to hide when its look-up fails, where the city's is asked to
    // report the failure as well.
    m_statePopup = std::make_unique<SuggestionPopup>(*this, *TxtState, SuggestionPopup::Field::State,
        SuggestionPopup::Placement{2655, 4000, 1320, 3015}, SuggestionPopup::Failures::Hide, Queries::LetterCase::Exact,
        popupCaption, hindiDefault);
    // A suggestion is drawn in the font of the script of the value it shows.
    for (SuggestionPopup* popup : {m_cityPopup.get(), m_statePopup.get()}) {
        // The delegate keeps a reference to this list, which is valid as long as it is needed
        // because the delegate is the list's own child.
        ui::ListView& list = popup->list();
        list.setItemDelegate(new ui::RowFontDelegate(
            {hindiDefault, font()},
            [&list](const QModelIndex& index) -> qsizetype {
                // The model counts its rows from 0 and the list view from 1, so model row 0 is
                // item 1.
                return RecordLook::isHindiText(list.subItem(index.row() + 1)) ? 0 : 1;
            },
            &list));
    }
}

void FrmSearchUpdate::setTabOrder()
{
    // The popups' lists are part of the chain, so they must exist before this runs. A control
    // added to the window needs a place here, or Tab reaches it in the order Qt gives it by
    // creation.
    const QList<QWidget*> order
        = {cmbCategory1, cmbCategory2, CmbInit, TxtName, TxtAdd, TxtCity, TxtDist, TxtState, TxtPin, TxtStd, TxtPhone,
            TxtMob, TxtEmail, TxtWeb, Comm_Save, CmdBack1, TxtGoTo, CmdFind, &m_cityPopup->list(), CmdPrev,
            &m_statePopup->list(), CmdNext, CmdUpdate, TxtLast, CmdGetImage, List_month, cmbState, CmbCity, CmdDelete};
    // Qt's call links two widgets at a time, so the chain is made of neighbouring pairs, starting
    // with the second entry.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    cmbCategory1->setFocus();
}

void FrmSearchUpdate::connectHandlers()
{
    // Takes a pointer to a member function, so that the buttons share one way of being run: each
    // click calls its handler inside ui::runEvent.
    auto onClick = [this](QPushButton* button, void (FrmSearchUpdate::*handler)()) {
        connect(button, &QPushButton::clicked, this,
            [this, handler] { ui::runEvent([this, handler] { (this->*handler)(); }); });
    };
    onClick(CmdBack1, &FrmSearchUpdate::CmdBack1_Click);
    onClick(CmdFind, &FrmSearchUpdate::CmdFind_Click);
    onClick(CmdNext, &FrmSearchUpdate::CmdNext_Click);
    onClick(CmdPrev, &FrmSearchUpdate::CmdPrev_Click);
    onClick(Comm_Save, &FrmSearchUpdate::Comm_Save_Click);
    onClick(CmdUpdate, &FrmSearchUpdate::CmdUpdate_Click);
    onClick(CmdGetImage, &FrmSearchUpdate::CmdGetImage_Click);
    onClick(CmdDelete, &FrmSearchUpdate::CmdDelete_Click);
    // These controls have one onClick callback each instead of a signal: assigning another
    // replaces the handler set here.
    cmbCategory1->onClick = [this] { cmbCategory1_Click(); };
    cmbState->onClick = [this] { cmbState_Click(); };
    CmbCity->onClick = [this] { CmbCity_Click(); };
    List_month->onClick = [this] { List_month_Click(); };
    LblScript->onClick = [this] { LblScript_Click(); };
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, [this] { ui::runEvent([this] { OpenFind(); }); });
    // Form_Load runs at each press, also when the Lists window is already open, so that it shows
    // the lists as they now are in the file.
    WindowLook::addKey(
        *this, QKeySequence(Qt::CTRL | Qt::Key_L), [this] { WindowLook::openOnce<FrmLists>(*this).Form_Load(); });
    // Passing this window as the context ends the connection when the window is destroyed, so a
    // later change of the lists never reaches a dead window. The same holds for the connection
    // below.
    connect(&Lists::notifier(), &Lists::Notifier::changed, this, [this] { ui::runEvent([this] { RefillLists(); }); });
    connect(&RecordsWritten::notifier(), &RecordsWritten::Notifier::written, this,
        [this] { ui::runEvent([this] { ShowRecordsWritten(); }); });
    WindowLook::addKey(*this, QKeySequence(Qt::CTRL | Qt::Key_D), [this] { OpenDuplicates(); });
    WindowLook::addKey(*this, QKeySequence(Qt::CTRL | Qt::Key_E), [this] { WindowLook::openOnce<FrmExport>(*this); });
    WindowLook::addKey(*this, QKeySequence(Qt::CTRL | Qt::Key_I), [this] { WindowLook::openOnce<FrmImport>(*this); });
    WindowLook::addKey(*this, QKeySequence(Qt::CTRL | Qt::Key_B), DirectoryCopies::BackupToChosenFile);
    WindowLook::addKey(*this, QKeySequence(Qt::CTRL | Qt::Key_P), [this] { WindowLook::openOnce<FrmLabels>(*this); });
}

// The lists changed in the Lists window: each shows its new entries with the same choice, and the
// window keeps what it shows.
void FrmSearchUpdate::RefillLists()
{
    // Both ids are read before anything is refilled: choosing a category again can run
    // cmbCategory1_Click, which replaces the sub-categories and with them the choice. No row
    // chosen counts as 0, the id of the prompt.
    const qint32 subCategory = cmbCategory2->listIndex() >= 0 ? cmbCategory2->itemData32(cmbCategory2->listIndex()) : 0;
    const qint32 category = cmbCategory1->listIndex() >= 0 ? cmbCategory1->itemData32(cmbCategory1->listIndex()) : 0;
    // The salutations must be those of the script now shown, Latin ones for a Latin record,
    // because an update stores the text the list shows.
    Module1::RefillCombo(*CmbInit, m_hindiRecord ? Queries::hindiSalutations() : Queries::latinSalutations(),
        m_hindiRecord ? FontModes::HindiPrompt : FontModes::LatinPrompt);
    // While this is set, cmbCategory1_Click refills the sub-categories but does not empty the
    // boxes. The rollback puts the former value back on leaving, also when a query throws.
    const QScopedValueRollback showing(m_showingRecord, true);
    Module1::RefillCombo(*cmbCategory1, Queries::categories(), FontModes::HindiPrompt);
    // Row 0 is the prompt, so a row above it means that the category still exists; its
    // sub-category is then found again by id, which holds even if it was renamed.
    if (cmbCategory1->listIndex() > 0)
        cmbCategory2->setListIndex(Module1::FindComboIndex(*cmbCategory2, qint16(subCategory)));
    else if (category != 0) {
        // The chosen category is gone, and its sub-categories must not stay on offer, so the
        // prompt alone is left. Where no category had been chosen, neither branch runs and the
        // list stays as it is.
        cmbCategory2->setItems({{FontModes::HindiPrompt, 0}});
        cmbCategory2->setListIndex(0);
    }
}

// Records came in by an import or a restore: the newest shows, and the lists made of the records'
// states and cities have theirs, the choice kept.
void FrmSearchUpdate::ShowRecordsWritten()
{
    ShowLastRecord();
    auto refill = [](ui::ComboBox& list, const Query& query) {
        // The choice is kept by its text, as filling the list replaces its rows.
        const QString chosen = list.text();
        Module1::FillCombo(list, query, FontModes::HindiPrompt);
        // findText gives -1 for a text no longer in the list, and the larger of 0 and -1 chooses
        // the prompt in row 0.
        list.setCurrentIndex(std::max(0, list.findText(chosen)));
    };
    // Read before the refill, which may leave the list on its prompt when no record has this state
    // any more.
    const QString state = cmbState->text();
    refill(*cmbState, Queries::states());
    // Cities belong to a state: with the prompt showing or no cities listed yet there is nothing
    // to refill.
    if (state != FontModes::HindiPrompt && CmbCity->listCount() > 0)
        refill(*CmbCity, Queries::citiesOfState(state));
}

// Enter presses Find, the window's default button, unless the focus is on another button
// (which Enter then presses) or in the address box (where it starts a new line).
void FrmSearchUpdate::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The cast gives null when the focus is on something other than a push button, such as a text
    // box, and Enter then goes to Find.
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* target = focused ? focused : CmdFind;
    if (target->isEnabled())
        target->click();
    // Enter counts as handled even when the button is disabled, so that it does not travel on to a
    // parent widget.
    event->accept();
}

void FrmSearchUpdate::Form_Load()
{
    FontMode.clear();
    ApplyHindiFonts();
    // Set directly and not through ShowScript, which would fill the salutations from a database
    // that is opened only two steps further on.
    m_hindiRecord = true;
    LblScript->setText(QStringLiteral("Hindi"));
    // All that follows depends on the open file: offerSaving asks whether it can be written, and
    // the last record and the lists are read from it.
    Module1::OpenDatabase();
    offerSaving(true, false);
    ShowLastRecord();
    Module1::FillCombo(*cmbCategory1, Queries::categories(), FontModes::HindiPrompt);
    Module1::FillCombo(*CmbInit, Queries::hindiSalutations(), FontModes::HindiPrompt);
    Module1::FillCombo(*cmbState, Queries::states(), FontModes::HindiPrompt);
}

void FrmSearchUpdate::ApplyHindiFonts()
{
    FontMode = FontModes::Hindi;
    // These controls show Kruti Dev text but are not boxes of a record; the boxes are added below
    // from the shared table of fields, so a new Hindi field there needs no change here.
    QList<QWidget*> hindi = {TxtLast, &m_cityPopup->list(), &m_statePopup->list(), CmbCity, cmbState, List_month};
    for (const RecordFields::Field& field : RecordFields::standardFields()) {
        if (field.windows.testFlag(RecordFields::Search) && field.script == RecordFields::Script::KrutiDev)
            hindi.append(&RecordFields::controlOf(*this, field));
    }
    for (QWidget* control : hindi)
        control->setFont(RecordLook::hindiLook(control->font()));
}

void FrmSearchUpdate::ShowScript(bool hindi)
{
    // Most records follow one of the same script; leaving here spares them the font changes and
    // the query for the salutations.
    if (hindi == m_hindiRecord)
        return;
    m_hindiRecord = hindi;
    LblScript->setText(hindi ? QStringLiteral("Hindi") : QStringLiteral("Latin"));
    const QFont boxFont = hindi ? RecordLook::hindiLook(latinBoxFont()) : latinBoxFont();
    for (const RecordFields::Field& field : RecordFields::standardFields()) {
        if (field.windows.testFlag(RecordFields::Search) && field.script == RecordFields::Script::KrutiDev
            && field.conversion == RecordFields::Conversion::Text)
            RecordFields::controlOf(*this, field).setFont(boxFont);
    }
    // The update stores the salutation's text as the list shows it: a Latin record keeps a Latin one.
    const int chosen = CmbInit->listIndex();
    // The two salutation lists share their ids, so the id carries the choice across: with id 3
    // chosen in Hindi, the row with id 3 is chosen in the Latin list. No row counts as 0, the
    // prompt, which is not looked up again below.
    const std::optional<qint16> id = RoundToInt16(chosen < 0 ? 0 : CmbInit->itemData32(chosen));
    CmbInit->setFont(hindi ? RecordLook::hindiLook(font()) : font());
    Module1::FillCombo(*CmbInit, hindi ? Queries::hindiSalutations() : Queries::latinSalutations(),
        hindi ? FontModes::HindiPrompt : FontModes::LatinPrompt);
    if (id && *id != 0)
        CmbInit->setListIndex(Module1::FindComboIndex(*CmbInit, *id));
}

// Changes the fonts and the salutation list only. The texts in the boxes stay as they are,
// character for character, and nothing is written.
void FrmSearchUpdate::LblScript_Click()
{
    ShowScript(!m_hindiRecord);
}

// When RecordForm gives no script, the box keeps the font it has.
void FrmSearchUpdate::ShowLastRecord()
{
    // The newest record in the font of its script, as a record shown in the boxes is.
    if (const std::optional<bool> hindi = RecordForm::ShowLastRecord(*TxtLast))
        TxtLast->setFont(*hindi ? RecordLook::hindiLook(latinBoxFont()) : latinBoxFont());
}

void FrmSearchUpdate::cmbCategory1_Click()
{
    // The prompt is no category. Leaving here keeps the sub-categories and the boxes when the list
    // is merely set back to its first row.
    if (cmbCategory1->text() == FontModes::HindiPrompt)
        return;
    Module1::FillCombo(*cmbCategory2, Queries::subCategories(TrimSpaces(cmbCategory1->text())), FontModes::HindiPrompt);
    // A category picked by the operator begins a new entry, so the boxes are emptied and go back
    // to Hindi. When code chooses it for a record being shown, m_showingRecord prevents this, or
    // the record's own boxes would be emptied while they are filled.
    if (!m_showingRecord) {
        Module1::ClearControls(*this);
        ShowScript(true);
    }
}

void FrmSearchUpdate::CmdBack1_Click()
{
    // This ends the whole program and does not just close this window.
    ui::endApplication();
}

// A file that may only be read offers neither.
void FrmSearchUpdate::offerSaving(bool save, bool update)
{
    Comm_Save->setEnabled(save && Module1::CanWrite());
    CmdUpdate->setEnabled(update && Module1::CanWrite());
    // Delete takes the record shown, as Update does.
    CmdDelete->setEnabled(update && Module1::CanWrite());
}

void FrmSearchUpdate::EnterNumber()
{
    ui::showMessage({.text = QStringLiteral("Enter No."), .icon = ui::Icon::Critical});
    TxtGoTo->setFocus();
}

// Serial numbers are 32-bit; a number outside that range names no record.
bool FrmSearchUpdate::LoadRecordNear(double value)
{
    if (const std::optional<qint32> serialNumber = RoundToInt32(value))
        return LoadRecord(*serialNumber);
    RecordNotFound();
    return false;
}

void FrmSearchUpdate::CmdFind_Click()
{
    const double value = TextToNumber(TxtGoTo->text());
    // Zero is not looked up: the operator is asked for a number, and the window stays as it is.
    if (value == 0) {
        EnterNumber();
        return;
    }
    LoadRecordNear(value);
}

void FrmSearchUpdate::ShowRecord(qint64 serialNumber)
{
    // The number goes into the box first, because Update, Delete, Previous and Next take theirs
    // from it.
    TxtGoTo->setText(QString::number(serialNumber));
    LoadRecordNear(double(serialNumber));
}

// Opens the Find window once; a record chosen there shows here.
void FrmSearchUpdate::OpenFind()
{
    // Capturing this window by plain pointer is sound only because the destructor deletes the Find
    // window.
    FrmFind::openOnce(m_findWindow, *this, [this](qint64 serialNumber) {
        ShowRecord(serialNumber);
        activateWindow();
    });
}

void FrmSearchUpdate::CmdNext_Click()
{
    step(+1);
}

void FrmSearchUpdate::CmdPrev_Click()
{
    step(-1);
}

// Steps by number and not to the nearest record that exists: from 41, Next asks for 42, and if
// there is no 42 it says so and leaves an empty form.
void FrmSearchUpdate::step(int by)
{
    const double value = TextToNumber(TxtGoTo->text());
    if (value == 0) {
        EnterNumber();
        return;
    }
    // The sum is made as a double, so it cannot overflow: 2147483647 + 1 is 2147483648, which
    // RoundToInt32 refuses, and it ends as a record not found.
    ShowInEmptiedWindow(RoundToInt32(value + by));
}

void FrmSearchUpdate::RecordNotFound()
{
    ui::showMessage({.text = QStringLiteral("Record Not Found !"), .icon = ui::Icon::Critical});
    TxtGoTo->setFocus();
    // With no record to work on, only saving a new entry is offered.
    offerSaving(true, false);
}

// Gives none both when the query could not be run and when no record has the number, so a caller
// only has to return.
std::optional<Recordset> FrmSearchUpdate::StoredRecord(qint32 serialNumber)
{
    Module1::SqlText = Queries::recordBySerialNumber(serialNumber);
    std::optional<Recordset> record = Module1::OpenRecordset(Module1::SqlText);
    if (record && record->recordCount() == 0) {
        RecordNotFound();
        return std::nullopt;
    }
    return record;
}

// Unlike ShowInEmptiedWindow, this leaves the boxes as they are when the record is not found. A
// script passed in hindi overrides the one found from the record.
bool FrmSearchUpdate::LoadRecord(qint32 serialNumber, std::optional<bool> hindi)
{
    const std::optional<Recordset> record = StoredRecord(serialNumber);
    if (!record)
        return false;
    ShowStoredRecord(*record, hindi);
    return true;
}

// The record is read before the window is emptied, so that the boxes it fills are set once
// rather than emptied first; what the operator sees comes in the same order as before.
bool FrmSearchUpdate::ShowInEmptiedWindow(std::optional<qint32> serialNumber, std::optional<bool> hindi)
{
    std::optional<Recordset> record;
    std::optional<RecordError> failure;
    if (serialNumber) {
        Module1::SqlText = Queries::recordBySerialNumber(*serialNumber);
        // The query runs on the connection directly, and an error is held back, so that the window
        // is emptied before the message appears.
        try {
            record = Module1::DbConnection().execute(Module1::SqlText);
        } catch (const RecordError& error) {
            failure = error;
        }
    }
    const bool found = record && record->recordCount() > 0;
    // The boxes passed here are left out of the emptying, since the record is about to fill them.
    // When nothing was found the list is empty and they are cleared too.
    Module1::ClearControls(*this, found ? RecordFields::textControls(*this, RecordFields::Search) : QList<QWidget*>());
    if (found) {
        ShowStoredRecord(*record, hindi);
        return true;
    }
    // The held error is thrown again inside RunOrReport, which reports it like one raised there.
    // Without an error, either no record has the number or the number was outside 32 bits.
    if (failure)
        Module1::RunOrReport([&failure] { throw *failure; });
    else
        RecordNotFound();
    // Nothing found leaves an empty form.
    ShowScript(true);
    return false;
}

void FrmSearchUpdate::ShowStoredRecord(const Recordset& record, std::optional<bool> hindi)
{
    // The record exists already, so Update and Delete are offered and Save is not.
    offerSaving(false, true);
    // Before the salutation is chosen: the list offers the salutations of the record's script.
    ShowScript(hindi ? *hindi : RecordLook::isHindi(record));

    // Choosing the record's category refills the sub-categories and keeps the window.
    const QScopedValueRollback showing(m_showingRecord, true);
    RecordFields::showFields(*this, RecordFields::Search, record);
}

void FrmSearchUpdate::cmbState_Click()
{
    if (cmbState->text() == FontModes::HindiPrompt)
        return;
    // The whole state is listed first. Filling the cities then leaves their list on its prompt,
    // which CmbCity_Click ignores, so this listing stays.
    ListRecords(TrimSpaces(cmbState->text()), QString());
    Module1::FillCombo(*CmbCity, Queries::citiesOfState(cmbState->text()), FontModes::HindiPrompt);
}

void FrmSearchUpdate::CmbCity_Click()
{
    // Both lists must hold a real choice, as a city is looked up within its state.
    if (CmbCity->text() == FontModes::HindiPrompt || cmbState->text() == FontModes::HindiPrompt)
        return;
    ListRecords(TrimSpaces(cmbState->text()), TrimSpaces(CmbCity->text()));
}

void FrmSearchUpdate::ListRecords(const QString& state, const QString& city)
{
    Module1::SqlText = Queries::recordsOf(TrimSpaces(state), TrimSpaces(city));
    std::optional<Recordset> rows = Module1::OpenRecordset(Module1::SqlText);
    if (!rows)
        return;
    // A search without result leaves the former lines and their total in place.
    if (rows->recordCount() == 0) {
        ui::showMessage({.text = QStringLiteral("Record Not Found !"), .icon = ui::Icon::Critical});
        return;
    }
    LabTotRec->setText(QStringLiteral("Total Records: ") + QString::number(rows->recordCount()));
    // The scripts remembered for the former lines are dropped, so that those of the new lines are
    // read from the records as they are now.
    m_lineScripts->clear();
    QStringList lines;
    lines.reserve(rows->recordCount());
    // A state lists tens of thousands: each line is made in one piece, the fields found once.
    const int id = rows->column(QStringLiteral("Id"));
    const int name = rows->column(QStringLiteral("Nm"));
    // Record 4711 becomes 4711, twelve spaces and the name. The font delegate and List_month_Click
    // read the number back from the line's start, so the layout must change in all three places
    // together.
    for (; !rows->eof(); rows->moveNext())
        lines.append(rows->joinedText({id, name}, LineGap));
    List_month->setLines(lines);
}

void FrmSearchUpdate::List_month_Click()
{
    // The first twelve characters hold the number and at most spaces after it, as the list's font
    // delegate relies on too.
    LoadRecordNear(TextToNumber(List_month->text().left(12)));
}

bool FrmSearchUpdate::ValidateEntry()
{
    return RecordForm::ValidateEntry(*CmbInit, *TxtName, *TxtAdd, *TxtCity, ui::Icon::Critical);
}

void FrmSearchUpdate::Comm_Save_Click()
{
    // The checks run in this order and stop at the first that fails, so the operator is asked
    // whether to save anyway only about an entry that has passed the others.
    if (!ValidateEntry() || !RecordForm::ValidateNumbers(*this, RecordFields::Search, ui::Icon::Critical)
        || !RecordForm::SaveAnyway(*this, RecordFields::Search))
        return;

    // The function passed in copies the boxes into the new record. Without a number nothing was
    // added, and the window stays as typed.
    const std::optional<qint32> newNumber = RecordForm::AddRecord(
        [this](Recordset& saveSet) { RecordFields::writeFields(*this, RecordFields::Search, saveSet); });
    if (!newNumber)
        return;

    // The record is saved before the photo is offered: a photo that fails never undoes it.
    PhotoImport::ImportPhoto(*newNumber, m_photoPath);
    ui::showMessage({.text = QStringLiteral("Record Save !!"), .icon = ui::Icon::Information});
    // The last record's box shows the one just saved next.
    Module1::ClearControls(*this, {TxtLast});
    // Comes after the emptying, and brings the Hindi fonts and salutations back for the next
    // entry.
    ShowScript(true);
    CmbInit->setFocus();
    ShowLastRecord();
    offerSaving(true, false);
}

void FrmSearchUpdate::CmdUpdate_Click()
{
    const std::optional<qint32> serialNumber = WholeSerialNumber();
    if (!serialNumber)
        return;
    // Update does not validate the entry, but a number its box would show cut is never written.
    if (!RecordForm::ValidateNumbers(*this, RecordFields::Search, ui::Icon::Critical))
        return;

    // The record is read afresh by the number in TxtGoTo, and the boxes are then written into this
    // recordset, so fields the window does not have keep their stored values.
    Module1::SqlText = Queries::recordBySerialNumber(*serialNumber);
    std::optional<Recordset> record = Module1::OpenRecordset(Module1::SqlText);
    if (!record)
        return;
    if (record->recordCount() == 0) {
        ui::showMessage({.text = QStringLiteral("Record Not Found !"), .icon = ui::Icon::Critical});
        TxtGoTo->setFocus();
    } else {
        // No keeps the window as typed.
        if (!RecordForm::SaveAnyway(*this, RecordFields::Search, *serialNumber))
            return;
        offerSaving(true, false);
        RecordFields::writeFields(*this, RecordFields::Search, *record);
        // The key is made from the recordset after the boxes were written into it, so it matches
        // what update() is about to store.
        const QString key
            = RecordForm::LookAlikeKey([&record](const QString& column) { return record->value(column); });
        // A refused update keeps the window as typed, for another try.
        if (!Module1::WriteOrExplain(QStringLiteral("The record was not updated"), [&] {
                // The record and its look-alike key are committed together. If either step throws,
                // commit is not reached, and the key cannot get out of step with the record.
                Connection::Transaction write(Module1::DbConnection());
                record->update();
                LookAlikes::setKey(Module1::DbConnection(), *serialNumber, key);
                write.commit();
            })) {
            // Update and Delete were withdrawn just before the write; after a refusal the same
            // record is still in the window, so they are offered again.
            offerSaving(false, true);
            return;
        }
        // Its line in the browse list follows what it holds now.
        m_lineScripts->clear();
        // The delegate asks for a line's script only when it draws the line, so emptying the
        // remembered scripts shows no effect until the list is painted again.
        List_month->viewport()->update();

        // Whether a photo is already stored for this number decides between replacing it and
        // adding a first one.
        Module1::SqlText = Queries::photoOf(*serialNumber);
        const std::optional<Recordset> photo = Module1::OpenRecordset(Module1::SqlText);
        if (photo && photo->recordCount() > 0)
            PhotoImport::UpdatePhoto(*serialNumber, m_photoPath);
        else
            PhotoImport::ImportPhoto(*serialNumber, m_photoPath);
        ui::showMessage({.text = QStringLiteral("Record Updated Sucesfully !!"),
            .icon = ui::Icon::Information,
            .title = QStringLiteral("Update Record")});
    }
    // Shown again in the font it was updated in: a switch made for this record holds.
    const bool hindi = m_hindiRecord;
    // The record is read back from the file, so the window shows what was stored and not what was
    // typed, and Update and Delete are offered again.
    ShowInEmptiedWindow(*serialNumber, hindi);
}

void FrmSearchUpdate::CmdGetImage_Click()
{
    const QString path = ui::openFileName(PhotoImport::JpegFilter());
    // The path is empty when the dialog was left without a choice; a picture chosen earlier stays.
    if (path.isEmpty()) {
        ui::showMessage({.text = QStringLiteral("Select the First Jpeg file"), .icon = ui::Icon::Information});
        return;
    }
    // A file that cannot be shown is not taken: the picture and the chosen file stay.
    if (!Picture1->loadPicture(path)) {
        ui::showMessage({.text = path + QStringLiteral(" is not a picture that can be shown."),
            .icon = ui::Icon::Exclamation,
            .title = QStringLiteral("Invalid")});
        return;
    }
    // Only the path is kept here. The photo is stored with the record, by Save or Update.
    m_photoPath = path;
}

// Stricter than Find, since Update and Delete change the record named: the number must be the
// whole text of the box. Otherwise the operator has been told already, and the caller just
// returns.
std::optional<qint32> FrmSearchUpdate::WholeSerialNumber()
{
    if (TextToNumber(TxtGoTo->text()) == 0) {
        EnterNumber();
        return std::nullopt;
    }
    // The whole text is the serial number: 12abc, or a number past 32 bits, is none.
    const std::optional<double> whole = WholeTextToNumber(TxtGoTo->text());
    const std::optional<qint32> serialNumber = whole ? RoundToInt32(*whole) : std::nullopt;
    if (!serialNumber)
        EnterNumber();
    return serialNumber;
}

// The record goes to the trash with its photo, from which the Trash window restores it.
void FrmSearchUpdate::CmdDelete_Click()
{
    const std::optional<qint32> serialNumber = WholeSerialNumber();
    if (!serialNumber)
        return;
    // Read before asking, so that the question can name the record stored under this number,
    // whatever the boxes hold at the moment.
    const std::optional<Recordset> record = StoredRecord(*serialNumber);
    if (!record)
        return;
    const LookAlikes::Record shown{*serialNumber, ValueText(record->value(QStringLiteral("Nm"))),
        ValueText(record->value(QStringLiteral("City"))), 0};
    const QString question = QStringLiteral("Delete record %1? It goes to the trash, from which it can be restored.")
                                 .arg(LookAlikes::describe(shown));
    // No is the default button, so pressing Enter by habit deletes nothing.
    if (ui::showMessage(
            {.text = question, .icon = ui::Icon::Question, .buttons = ui::Buttons::YesNo, .secondButtonDefault = true})
        != ui::Answer::Yes)
        return;
    // A refused deletion leaves the record in the window, with Delete still offered.
    if (!Module1::WriteOrExplain(QStringLiteral("The record was not deleted"),
            [&] { Trash::remove(Module1::DbConnection(), *serialNumber, QDateTime::currentDateTime()); }))
        return;
    Module1::ClearControls(*this);
    ShowScript(true);
    // The deleted record may have been the newest, so the last record's box is read again.
    ShowLastRecord();
    offerSaving(true, false);
    CmbInit->setFocus();
}

// A line chosen there shows its record here.
void FrmSearchUpdate::OpenDuplicates()
{
    // The Duplicates window may still be open when this one is gone. The pointer then turns null,
    // and choosing a line there does nothing.
    const QPointer<FrmSearchUpdate> self(this);
    // Refresh runs at each opening, so a Duplicates window that was already open searches again
    // too.
    WindowLook::openOnce<FrmDuplicates>(*this, [self](qint64 serialNumber) {
        if (!self)
            return;
        self->ShowRecord(serialNumber);
        self->activateWindow();
    }).Refresh();
}
