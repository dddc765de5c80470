#include "windows/FrmFind.h"

#include "data/Find.h"
#include "data/Messages.h"
#include "data/RecordError.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"
#include "module1/Module1.h"
#include "windows/EntryKeyRules.h"
#include "windows/FontModes.h"
#include "windows/RecordLook.h"
#include "windows/WindowLook.h"

#include "ui/Application.h"
#include "ui/Font.h"
#include "ui/RowFontDelegate.h"
#include "ui/TextBox.h"
#include "ui/Twips.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

// Unicode Devanagari typed or pasted is looked for as the directory stores it, in Kruti Dev 010.
QString storedForm(const QString& typed)
{
    return hindi::hasDevanagari(typed) ? hindi::toKrutiDev(typed).text : typed;
}

constexpr int ClientWidth = 10800;
constexpr int ClientHeight = 6480;

} // namespace

// The lines of a result, shown as they are: a view over the result's own lines draws only the
// rows in sight, so that two hundred lines cost no more than a screenful on every key.
class FoundLines final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setLines(std::vector<Find::Line> lines)
    {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
    }
    qint64 serialNumberAt(int row) const { return m_lines[std::size_t(row)].serialNumber; }
    // By the texts the line shows, for a record that cannot be read as a whole.
    bool showsHindi(int row) const
    {
        const Find::Line& line = m_lines[std::size_t(row)];
        return hindi::recordScript({line.salutation, line.name, {}, line.city, {}, line.state})
            == hindi::Script::KrutiDev;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const Find::Line& line = m_lines[std::size_t(index.row())];
        switch (index.column()) {
        case 0:
            return QString::number(line.serialNumber);
        case 1:
            return line.salutation;
        case 2:
            return line.name;
        case 3:
            return line.city;
        case 4:
            return line.state;
        default:
            return line.mobile;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList headers = {QStringLiteral("No."), QStringLiteral("Init"), QStringLiteral("Name"),
            QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Mobile")};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return headers.value(section);
    }

private:
    std::vector<Find::Line> m_lines;
};

FrmFind::FrmFind(std::function<void(qint64)> showRecord, QWidget* parent)
    : QWidget(parent)
    , m_showRecord(std::move(showRecord))
    , m_scripts(std::make_unique<RecordScripts>())
{
    WindowLook::setUp(*this, "FrmFind", ClientWidth, ClientHeight);
    setWindowTitle(QStringLiteral("Find"));
    WindowLook::paintBackground(*this);
    buildControls();
    connectHandlers();
}

FrmFind::~FrmFind() = default;

void FrmFind::buildControls()
{
    TxtFind = WindowLook::place<ui::TextBox>(
        this, "TxtFind", ui::font(QStringLiteral("Times New Roman"), 9.75), {120, 120, 8760, 360});
    ChkHindi = WindowLook::place<QCheckBox>(
        this, "ChkHindi", ui::font(QStringLiteral("MS Sans Serif"), 8.25, true), {9120, 120, 1560, 360});
    ChkHindi->setText(QStringLiteral("&Hindi"));

    LstFound = WindowLook::place<QTreeView>(this, "LstFound", font(), {120, 600, 10560, 5280});
    m_lines = new FoundLines(LstFound);
    LstFound->setModel(m_lines);
    LstFound->setRootIsDecorated(false);
    LstFound->setUniformRowHeights(true);
    LstFound->setAllColumnsShowFocus(true);
    LstFound->setSelectionMode(QAbstractItemView::SingleSelection);
    LstFound->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each line in the font of its record's script, in either mode of the box.
    LstFound->setItemDelegate(new ui::RowFontDelegate(
        {RecordLook::hindiLook(font()), font()},
        [this](const QModelIndex& index) -> qsizetype {
            const int row = index.row();
            const std::optional<bool> hindi = m_scripts->isHindi(m_lines->serialNumberAt(row));
            return (hindi ? *hindi : m_lines->showsHindi(row)) ? 0 : 1;
        },
        LstFound));
    const QList<int> widths = {900, 900, 3000, 2100, 2100, 1500};
    for (int i = 0; i < widths.size(); ++i)
        LstFound->setColumnWidth(i, ui::twips(widths[i]));
    // The header keeps the Latin look in both modes: a font of its own, not the list's.
    LstFound->header()->setFont(ui::font(QStringLiteral("MS Sans Serif"), 8.25, true));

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
    connect(LstFound, &QTreeView::doubleClicked, this, [this] { ui::runEvent([this] { ShowChosen(); }); });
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
    TxtFind->setFont(FontMode.isEmpty() ? boxFont : RecordLook::hindiLook(boxFont));
    // The list's own look; each line is drawn in its record's.
    LstFound->setFont(FontMode.isEmpty() ? font() : RecordLook::hindiLook(font()));
    TxtFind->setFocus();
}

void FrmFind::Refresh()
{
    const QString typed = TxtFind->text();
    const QStringList words = Find::wordsOf(storedForm(typed));
    Find::Result result;
    if (!words.isEmpty()) {
        try {
            // Kruti Dev text, typed or converted, compares letter for letter.
            result = FontMode.isEmpty() && !hindi::hasDevanagari(typed)
                ? Find::run(Module1::DbConnection(), hindi::latinSpellings(words))
                : Find::run(Module1::DbConnection(), words);
        } catch (const RecordError& error) {
            // Said where the count stands, not in a box on every key. A read-only file of an
            // older version is read without its upgrade, and so without the index of words.
            m_lines->setLines({});
            LabFound->setText(error.number() == RecordError::MissingTable && Module1::DbConnection().isReadOnly()
                    ? QStringLiteral(
                        "This read-only directory file is of an older version and has no index of "
                        "words: records can be found here once it has been opened where it may be written.")
                    : Messages::failure(error));
            return;
        }
    }
    const bool found = !result.lines.empty();
    // Records change between searches: each listed one is read again.
    m_scripts->clear();
    m_lines->setLines(std::move(result.lines));
    if (found)
        LstFound->setCurrentIndex(m_lines->index(0, 0));
    LabFound->setText(words.isEmpty() ? QString() : Find::totalText(result));
}

void FrmFind::MoveChoice(int by)
{
    const int count = m_lines->rowCount();
    if (count == 0)
        return;
    const int row = std::clamp(LstFound->currentIndex().row() + by, 0, count - 1);
    LstFound->setCurrentIndex(m_lines->index(row, 0));
}

void FrmFind::ShowChosen()
{
    const QModelIndex chosen = LstFound->currentIndex();
    if (!chosen.isValid())
        return;
    m_showRecord(m_lines->serialNumberAt(chosen.row()));
}

void FrmFind::openOnce(QPointer<FrmFind>& window, QWidget& beside, std::function<void(qint64)> showRecord)
{
    if (!window) {
        auto made = std::make_unique<FrmFind>(std::move(showRecord));
        made->setAttribute(Qt::WA_DeleteOnClose);
        window = made.release();
        WindowLook::showBeside(*window, beside);
    } else {
        window->show();
        window->raise();
    }
    window->activateWindow();
}
