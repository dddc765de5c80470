#include "windows/FrmEntry.h"

#include "data/Lists.h"
#include "data/Queries.h"
#include "data/RecordRules.h"
#include "data/RecordsWritten.h"
#include "module1/Module1.h"
#include "windows/DirectoryCopies.h"
#include "windows/EntryKeyRules.h"
#include "windows/FontModes.h"
#include "windows/FrmDuplicates.h"
#include "windows/FrmExport.h"
#include "windows/FrmFind.h"
#include "windows/FrmImport.h"
#include "windows/FrmLabels.h"
#include "windows/FrmLists.h"
#include "windows/FrmSearchUpdate.h"
#include "windows/RecordFields.h"
#include "windows/RecordForm.h"
#include "windows/SuggestionPopup.h"
#include "windows/WindowLook.h"

#include "ui/Application.h"
#include "ui/ComboBox.h"
#include "ui/Font.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/TextBox.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

namespace {

constexpr int ClientWidth = 9240;
// With a row under Last Record for the buttons of the windows beyond this one and the Search window.
constexpr int ClientHeight = 5700;
constexpr int ToolRowTop = 5040;
constexpr int ToolButtonWidth = 1260;
constexpr int ToolButtonGap = 120;

} // namespace

FrmEntry::FrmEntry(QWidget* parent)
    : QWidget(parent)
{
    WindowLook::setUp(*this, "FrmEntry", ClientWidth, ClientHeight);
    WindowLook::paintBackground(*this);
    buildControls();
    setTabOrder();
    connectHandlers();
}

FrmEntry::~FrmEntry()
{
    // The Find window shows its records through this one.
    delete m_findWindow;
    delete m_searchWindow;
}

void FrmEntry::buildControls()
{
    const QFont captionFont = ui::font(QStringLiteral("MS Sans Serif"), 9.75);
    const QFont hindiCaptionFont = ui::font(FontModes::Hindi, 12, true);
    const QFont boxFont = ui::font(QStringLiteral("Times New Roman"), 9.75);
    const QFont buttonFont = ui::font(QStringLiteral("MS Sans Serif"), 8.25, true);

    auto label = [&](const char* name, const QString& caption, int left, int top, int width, const QFont& font) {
        WindowLook::place<QLabel>(this, name, font, {left, top, width, 360}, caption);
    };
    auto textBox = [&](const char* name, int left, int top, int width, int maxLength) {
        auto* box = WindowLook::place<ui::TextBox>(this, name, boxFont, {left, top, width, 360});
        box->setMaxLength(maxLength);
        return box;
    };

    label("Label4", QStringLiteral("Name"), 240, 240, 1700, captionFont);
    CmbInit = new ui::ComboBox(this);
    CmbInit->setObjectName(QStringLiteral("CmbInit"));
    CmbInit->setGeometry(ui::twipsRect(2040, 240, 1700, 360));
    TxtName = textBox("TxtName", 3840, 240, 5160, 50);

    label("Label1", QStringLiteral("Address"), 240, 720, 1700, captionFont);
    TxtAdd = new ui::MultiLineTextBox(this);
    TxtAdd->setObjectName(QStringLiteral("TxtAdd"));
    TxtAdd->setFont(boxFont);
    TxtAdd->setGeometry(ui::twipsRect(2040, 720, 6960, 960));

    label("Label2", QStringLiteral("City"), 240, 1800, 1700, captionFont);
    TxtCity = textBox("TxtCity", 2040, 1800, 3000, 50);
    label("Label7", QStringLiteral("Dist"), 5280, 1800, 700, captionFont);
    TxtDist = textBox("TxtDist", 6000, 1800, 3000, 50);

    label("Label6", QStringLiteral("State"), 240, 2280, 1700, captionFont);
    TxtState = textBox("TxtState", 2040, 2280, 3000, 50);
    label("Label3", QStringLiteral("PinCode"), 5280, 2280, 1080, captionFont);
    TxtPin = textBox("TxtPin", 6360, 2280, 1400, RecordRules::Pin.maxLength);

    label("Label30", QStringLiteral("STD Code :"), 240, 2760, 1700, font());
    TxtStd = textBox("TxtStd", 2040, 2760, 1000, RecordRules::Std.maxLength);
    label("Label12", QStringLiteral("Qksu ua]%"), 3240, 2760, 1740, hindiCaptionFont);
    TxtPhone = textBox("TxtPhone", 5040, 2760, 1800, RecordRules::Phone.maxLength);

    label("Label15", QStringLiteral("e®ckby ua]%"), 240, 3240, 1780, hindiCaptionFont);
    TxtMob = textBox("TxtMob", 2040, 3240, 2200, RecordRules::Mobile.maxLength);

    CmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&Save"), this);
    CmdSave->setObjectName(QStringLiteral("CmdSave"));
    CmdSave->setFont(buttonFont);
    CmdSave->setGeometry(ui::twipsRect(2040, 3840, 1500, 480));
    CbtMainMenu = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Exit"), this);
    CbtMainMenu->setObjectName(QStringLiteral("CbtMainMenu"));
    CbtMainMenu->setFont(buttonFont);
    CbtMainMenu->setGeometry(ui::twipsRect(3720, 3840, 1500, 480));
    CmdSearchUpdate = new QPushButton(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Search / &Update"), this);
    CmdSearchUpdate->setObjectName(QStringLiteral("CmdSearchUpdate"));
    CmdSearchUpdate->setFont(buttonFont);
    CmdSearchUpdate->setToolTip(QStringLiteral("F3"));
    CmdSearchUpdate->setGeometry(ui::twipsRect(5400, 3840, 2200, 480));
    CmdOpenFind
        = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("&Find"), this);
    CmdOpenFind->setObjectName(QStringLiteral("CmdOpenFind"));
    CmdOpenFind->setFont(buttonFont);
    CmdOpenFind->setToolTip(QStringLiteral("Ctrl+F"));
    CmdOpenFind->setGeometry(ui::twipsRect(7780, 3840, 1220, 480));

    CmdLabels = addToolButton("CmdLabels", QStringLiteral("Labels"), QKeySequence(Qt::CTRL | Qt::Key_P), 2,
        [this] { WindowLook::openOnce<FrmLabels>(*this); });

    label("Label5", QStringLiteral("Last Record"), 240, 4500, 1700, captionFont);
    TxtLast = textBox("TxtLast", 2040, 4500, 5160, 50);
    TxtLast->setLocked(true);

    CmdOpenImport = addToolButton("CmdOpenImport", QStringLiteral("Import"), QKeySequence(Qt::CTRL | Qt::Key_I), 1,
        [this] { WindowLook::openOnce<FrmImport>(*this); });
    CmdLists = addToolButton("CmdLists", QStringLiteral("Lists"), QKeySequence(Qt::CTRL | Qt::Key_L), 3,
        [this] { WindowLook::openOnce<FrmLists>(*this).Form_Load(); });

    // Every text here is Latin: the State is stored as typed, in any letter case.
    m_cityPopup = std::make_unique<SuggestionPopup>(*this, *TxtCity, SuggestionPopup::Field::City,
        SuggestionPopup::Placement{2700, 4000, 120, 2500}, SuggestionPopup::Failures::Hide,
        Queries::LetterCase::Either);
    m_statePopup = std::make_unique<SuggestionPopup>(*this, *TxtState, SuggestionPopup::Field::State,
        SuggestionPopup::Placement{2655, 480, 120, 3015}, SuggestionPopup::Failures::Hide, Queries::LetterCase::Either);

    CmdOpenExport = addToolButton("CmdOpenExport", QStringLiteral("Export"), QKeySequence(Qt::CTRL | Qt::Key_E), 0,
        [this] { WindowLook::openOnce<FrmExport>(*this); });
    CmdDuplicates = addToolButton("CmdDuplicates", QStringLiteral("Duplicates"), QKeySequence(Qt::CTRL | Qt::Key_D), 4,
        [this] { CmdDuplicates_Click(); });
}

void FrmEntry::setTabOrder()
{
    const QList<QWidget*> order = {CmbInit, TxtName, TxtAdd, TxtCity, TxtDist, TxtState, TxtPin, TxtStd, TxtPhone,
        TxtMob, CmdSave, CbtMainMenu, TxtLast, CmdSearchUpdate, &m_cityPopup->list(), &m_statePopup->list(),
        CmdOpenFind, CmdOpenExport, CmdOpenImport, CmdLabels, CmdLists, CmdDuplicates};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    CmbInit->setFocus();
}

void FrmEntry::connectHandlers()
{
    auto capitals = [this](int code) { return EntryKeyRules::Capitals(code, FontMode); };
    TxtName->keys().keyPress = capitals;
    TxtAdd->keys().keyPress = capitals;
    TxtCity->keys().keyPress = capitals;
    for (ui::TextBox* box : {TxtPin, TxtStd, TxtPhone, TxtMob})
        box->keys().keyPress = EntryKeyRules::Digits;

    connect(CmdSave, &QPushButton::clicked, this, [this] { ui::runEvent([this] { CmdSave_Click(); }); });
    connect(CbtMainMenu, &QPushButton::clicked, this, [this] { ui::runEvent([this] { CbtMainMenu_Click(); }); });
    connect(
        CmdSearchUpdate, &QPushButton::clicked, this, [this] { ui::runEvent([this] { CmdSearchUpdate_Click(); }); });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] { ui::runEvent([this] { CmdSearchUpdate_Click(); }); });
    connect(CmdOpenFind, &QPushButton::clicked, this, [this] { ui::runEvent([this] { CmdOpenFind_Click(); }); });
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, [this] { ui::runEvent([this] { CmdOpenFind_Click(); }); });
    // A salutation added, renamed or moved in the Lists window shows here at once.
    connect(&Lists::notifier(), &Lists::Notifier::changed, this, [this] {
        ui::runEvent([this] { Module1::RefillCombo(*CmbInit, Queries::latinSalutations(), FontModes::LatinPrompt); });
    });
    // Records an import or a restore brought in: the newest shows at once.
    connect(&RecordsWritten::notifier(), &RecordsWritten::Notifier::written, this,
        [this] { ui::runEvent([this] { ShowLastRecord(); }); });
    WindowLook::addKey(*this, QKeySequence(Qt::CTRL | Qt::Key_B), DirectoryCopies::BackupToChosenFile);
}

QPushButton* FrmEntry::addToolButton(
    const char* name, const QString& caption, const QKeySequence& key, int slot, std::function<void()> open)
{
    auto* button = WindowLook::place<QPushButton>(this, name, CmdSave->font(),
        {2040 + slot * (ToolButtonWidth + ToolButtonGap), ToolRowTop, ToolButtonWidth, 480}, caption);
    button->setToolTip(key.toString(QKeySequence::NativeText));
    connect(button, &QPushButton::clicked, this, [open] { ui::runEvent(open); });
    WindowLook::addKey(*this, key, std::move(open));
    return button;
}

void FrmEntry::Form_Load()
{
    Module1::OpenDatabase();
    CmdSave->setEnabled(Module1::CanWrite());
    ShowLastRecord();
    Module1::FillCombo(*CmbInit, Queries::latinSalutations(), FontModes::LatinPrompt);
}

bool FrmEntry::ValidateEntry()
{
    return RecordForm::ValidateEntry(*CmbInit, *TxtName, *TxtAdd, *TxtCity, ui::Icon::Information);
}

void FrmEntry::CmdSave_Click()
{
    if (!ValidateEntry() || !RecordForm::ValidateNumbers(*this, RecordFields::Entry, ui::Icon::Information)
        || !RecordForm::SaveAnyway(*this, RecordFields::Entry))
        return;

    const bool saved = RecordForm::AddRecord([this](Recordset& saveSet) {
        RecordFields::writeFields(*this, RecordFields::Entry, saveSet);
    }).has_value();
    if (!saved)
        return;

    ui::showMessage({.text = QStringLiteral("Record Save !!"), .icon = ui::Icon::Information});
    // The last record's box shows the one just saved next.
    Module1::ClearControls(*this, {TxtLast});
    CmbInit->setFocus();
    ShowLastRecord();
}

void FrmEntry::ShowLastRecord()
{
    // Every text here is Latin: the record's script is not asked.
    RecordForm::ShowLastRecord(*TxtLast, false);
}

void FrmEntry::CbtMainMenu_Click()
{
    ui::endApplication();
}

// Opens the Search and Update window once, beside this one; a second press brings it to the front.
void FrmEntry::CmdSearchUpdate_Click()
{
    if (m_searchWindow) {
        m_searchWindow->show();
        m_searchWindow->raise();
        m_searchWindow->activateWindow();
        return;
    }
    auto window = std::make_unique<FrmSearchUpdate>();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Form_Load();
    m_searchWindow = window.release();
    // The larger window would hide this one if both stood in the middle of the screen.
    WindowLook::showBeside(*m_searchWindow, *this);
    m_searchWindow->activateWindow();
}

// Opens the Find window once; a record chosen there shows in the Search and Update window, which
// opens as Search / Update opens it.
void FrmEntry::CmdOpenFind_Click()
{
    FrmFind::openOnce(m_findWindow, *this, [this](qint64 serialNumber) {
        CmdSearchUpdate_Click();
        if (m_searchWindow)
            m_searchWindow->ShowRecord(serialNumber);
    });
}

// A line chosen there shows its record in the Search and Update window, opened as Search / Update
// opens it.
void FrmEntry::CmdDuplicates_Click()
{
    const QPointer<FrmEntry> self(this);
    WindowLook::openOnce<FrmDuplicates>(*this, [self](qint64 serialNumber) {
        if (!self)
            return;
        self->CmdSearchUpdate_Click();
        if (self->m_searchWindow)
            self->m_searchWindow->ShowRecord(serialNumber);
    }).Refresh();
}
