#include "windows/FrmFind.h"

#include "data/Find.h"
#include "data/Messages.h"
#include "data/RecordError.h"
#include "module1/Module1.h"
#include "windows/DevanagariInput.h"
#include "windows/EntryKeyRules.h"
#include "windows/FontModes.h"
#include "windows/WindowLook.h"

#include "ui/Application.h"
#include "ui/Font.h"
#include "ui/TextBox.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

namespace {

constexpr int ClientWidth = 10800;
constexpr int ClientHeight = 6480;

// The Hindi mode's look, as the Search and Update window gives its controls: Kruti Dev 010 at 12
// points.
QFont hindiLook(QFont font)
{
    font.setFamily(FontModes::Hindi);
    font.setPointSizeF(12);
    return font;
}

} // namespace

FrmFind::FrmFind(std::function<void(qint64)> showRecord, QWidget* parent)
    : QWidget(parent)
    , m_showRecord(std::move(showRecord))
{
    WindowLook::setUp(*this, "FrmFind", ClientWidth, ClientHeight);
    setWindowTitle(QStringLiteral("Find"));
    WindowLook::paintBackground(*this);
    buildControls();
    connectHandlers();
}

void FrmFind::buildControls()
{
    TxtFind = WindowLook::place<ui::TextBox>(
        this, "TxtFind", ui::font(QStringLiteral("Times New Roman"), 9.75), {120, 120, 8760, 360});
    ChkHindi = WindowLook::place<QCheckBox>(
        this, "ChkHindi", ui::font(QStringLiteral("MS Sans Serif"), 8.25, true), {9120, 120, 1560, 360});
    ChkHindi->setText(QStringLiteral("&Hindi"));

    LstFound = WindowLook::place<QTreeWidget>(this, "LstFound", font(), {120, 600, 10560, 5280});
    LstFound->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Init"), QStringLiteral("Name"),
        QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Mobile")});
    LstFound->setRootIsDecorated(false);
    LstFound->setUniformRowHeights(true);
    LstFound->setAllColumnsShowFocus(true);
    LstFound->setSelectionMode(QAbstractItemView::SingleSelection);
    LstFound->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QList<int> widths = {900, 900, 3300, 2100, 2100, 1200};
    for (int i = 0; i < widths.size(); ++i)
        LstFound->setColumnWidth(i, ui::twips(widths[i]));
    // The header keeps the Latin look in both modes.
    LstFound->header()->setFont(font());

    LabFound = WindowLook::place<QLabel>(
        this, "LabFound", ui::font(QStringLiteral("MS Sans Serif"), 9.75, true), {120, 6000, 10560, 360});

    QWidget::setTabOrder(TxtFind, ChkHindi);
    QWidget::setTabOrder(ChkHindi, LstFound);
    TxtFind->setFocus();
}

void FrmFind::connectHandlers()
{
    TxtFind->keys().keyPress = [this](int code) { return EntryKeyRules::Capitals(code, FontMode); };
    connect(TxtFind, &QLineEdit::textChanged, this, [this] { ui::runEvent([this] { Refresh(); }); });
    connect(ChkHindi, &QCheckBox::toggled, this, [this] { ui::runEvent([this] { ChkHindi_Click(); }); });
    connect(LstFound, &QTreeWidget::itemDoubleClicked, this, [this] { ui::runEvent([this] { ShowChosen(); }); });
}

// Enter shows the chosen line, from the box or the list; Up and Down choose from the box; Esc
// closes the window.
void FrmFind::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ui::runEvent([this] { ShowChosen(); });
        break;
    case Qt::Key_Up:
        MoveChoice(-1);
        break;
    case Qt::Key_Down:
        MoveChoice(+1);
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void FrmFind::ChkHindi_Click()
{
    FontMode = ChkHindi->isChecked() ? FontModes::Hindi : QString();
    const QFont boxFont = ui::font(QStringLiteral("Times New Roman"), 9.75);
    TxtFind->setFont(FontMode.isEmpty() ? boxFont : hindiLook(boxFont));
    LstFound->setFont(FontMode.isEmpty() ? font() : hindiLook(font()));
    LstFound->header()->setFont(font());
    TxtFind->setFocus();
}

void FrmFind::Refresh()
{
    LstFound->clear();
    const QStringList words = Find::wordsOf(DevanagariInput::toKrutiDev(TxtFind->text()));
    if (words.isEmpty()) {
        LabFound->clear();
        return;
    }
    Find::Result result;
    try {
        result = Find::run(Module1::DbConnection(), words);
    } catch (const RecordError& error) {
        // Said where the count stands, not in a box on every key.
        LabFound->setText(Messages::failure(error));
        return;
    }
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(result.lines.size()));
    for (const Find::Line& line : result.lines) {
        items.append(new QTreeWidgetItem(QStringList{
            QString::number(line.serialNumber), line.salutation, line.name, line.city, line.state, line.mobile}));
        items.back()->setData(0, Qt::UserRole, line.serialNumber);
    }
    LstFound->addTopLevelItems(items);
    if (!items.isEmpty())
        LstFound->setCurrentItem(items.front());
    LabFound->setText(Find::totalText(result));
}

void FrmFind::MoveChoice(int by)
{
    const int count = LstFound->topLevelItemCount();
    if (count == 0)
        return;
    const int row = std::clamp(LstFound->indexOfTopLevelItem(LstFound->currentItem()) + by, 0, count - 1);
    LstFound->setCurrentItem(LstFound->topLevelItem(row));
}

void FrmFind::ShowChosen()
{
    const QTreeWidgetItem* chosen = LstFound->currentItem();
    if (!chosen)
        return;
    m_showRecord(chosen->data(0, Qt::UserRole).toLongLong());
}
