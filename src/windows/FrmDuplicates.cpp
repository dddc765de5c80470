#include "windows/FrmDuplicates.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/DatabaseLocation.h"
#include "data/Merge.h"
#include "data/RecordError.h"
#include "hindi/LookAlike.h"
#include "hindi/RecordScript.h"
#include "module1/Module1.h"
#include "windows/FontModes.h"
#include "windows/FrmTrash.h"
#include "windows/WindowLook.h"

#include "ui/Application.h"
#include "ui/Font.h"
#include "ui/MessageBox.h"
#include "ui/Progress.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

constexpr int ClientWidth = 12240;
constexpr int ClientHeight = 7080;

} // namespace

const QString FrmDuplicates::OlderFile = QStringLiteral(
    "This read-only directory file is of an older version: records that look the same can be listed once it has "
    "been opened where it may be written.");

namespace {

// The serial number a record line holds; a group's line holds none.
constexpr int SerialNumberRole = Qt::UserRole;

enum MergeColumn { FieldColumn, KeptColumn, TakenColumn, ResultColumn };

// Kruti Dev text is shown in its font, the rest in the list's own.
QFont fontFor(const LookAlikes::Record& record, const QFont& latin)
{
    if (hindi::recordScript({{}, record.name, {}, record.city, {}, {}}) != hindi::Script::KrutiDev)
        return latin;
    return ui::font(FontModes::Hindi, 12);
}

// A stored value as the preview shows it: an empty one, 0 among them, as nothing.
QString shownValue(const QVariant& value)
{
    return Merge::isEmpty(value) ? QString() : TrimSpaces(ValueText(value));
}

QString mobileText(double mobile)
{
    return mobile == 0 ? QString() : NumberText(mobile);
}

} // namespace

FrmDuplicates::FrmDuplicates(std::function<void(qint64)> showRecord, QWidget* parent)
    : QWidget(parent)
    , m_showRecord(std::move(showRecord))
{
    WindowLook::setUp(*this, "FrmDuplicates", ClientWidth, ClientHeight);
    setWindowTitle(QStringLiteral("Duplicates"));
    WindowLook::paintBackground(*this);
    buildControls();
    connectHandlers();
}

void FrmDuplicates::buildControls()
{
    const QFont captionFont = ui::font(QStringLiteral("MS Sans Serif"), 9.75, true);
    const QFont listFont = ui::font(QStringLiteral("Times New Roman"), 9.75);
    const QFont buttonFont = ui::font(QStringLiteral("MS Sans Serif"), 8.25, true);

    WindowLook::place<QLabel>(
        this, "LabGroups", captionFont, {120, 120, 6600, 360}, QStringLiteral("Records that look the same"));
    LstGroups = WindowLook::place<QTreeWidget>(this, "LstGroups", listFont, {120, 480, 6600, 5520});
    LstGroups->setHeaderLabels(
        {QStringLiteral("Serial"), QStringLiteral("Name"), QStringLiteral("City"), QStringLiteral("Mobile")});
    LstGroups->header()->setFont(buttonFont);
    LstGroups->setAllColumnsShowFocus(true);
    LstGroups->setSelectionMode(QAbstractItemView::SingleSelection);
    const QList<int> widths = {1260, 2700, 1500, 1000};
    for (int i = 0; i < widths.size(); ++i)
        LstGroups->setColumnWidth(i, ui::twips(widths[i]));
    LabCount = WindowLook::place<QLabel>(this, "LabCount", captionFont, {120, 6120, 6600, 360});

    LabMerge = WindowLook::place<QLabel>(
        this, "LabMerge", captionFont, {6960, 120, 5160, 360}, QStringLiteral("Choose the record to keep"));
    TblMerge = WindowLook::place<QTableWidget>(this, "TblMerge", listFont, {6960, 480, 5160, 4680});
    TblMerge->setColumnCount(4);
    TblMerge->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Kept record"),
        QStringLiteral("Take from"), QStringLiteral("Result")});
    TblMerge->horizontalHeader()->setFont(buttonFont);
    TblMerge->horizontalHeader()->setStretchLastSection(true);
    TblMerge->verticalHeader()->hide();
    TblMerge->verticalHeader()->setDefaultSectionSize(ui::twips(300));
    const QList<int> mergeWidths = {1000, 1100, 1700};
    for (int i = 0; i < mergeWidths.size(); ++i)
        TblMerge->setColumnWidth(i, ui::twips(mergeWidths[i]));
    TblMerge->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TblMerge->setSelectionMode(QAbstractItemView::NoSelection);
    LabPhoto = WindowLook::place<QLabel>(this, "LabPhoto", listFont, {6960, 5280, 5160, 360});

    auto button = [&](const char* name, const QString& caption, int left) {
        return WindowLook::place<QPushButton>(this, name, buttonFont, {left, 6360, 1200, 480}, caption);
    };
    CmdMerge = button("CmdMerge", QStringLiteral("&Merge"), 6960);
    CmdMerge->setEnabled(false);
    CmdRefresh = button("CmdRefresh", QStringLiteral("&Refresh"), 8280);
    CmdTrash = button("CmdTrash", QStringLiteral("&Trash"), 9600);
    CmdTrash->setToolTip(QStringLiteral("Ctrl+T"));
    CmdClose = button("CmdClose", QStringLiteral("&Close"), 10920);

    QWidget::setTabOrder(LstGroups, TblMerge);
    QWidget::setTabOrder(TblMerge, CmdMerge);
    QWidget::setTabOrder(CmdMerge, CmdRefresh);
    QWidget::setTabOrder(CmdRefresh, CmdTrash);
    QWidget::setTabOrder(CmdTrash, CmdClose);
}

void FrmDuplicates::connectHandlers()
{
    connect(CmdMerge, &QPushButton::clicked, this, [this] { ui::runEvent([this] { CmdMerge_Click(); }); });
    connect(CmdRefresh, &QPushButton::clicked, this, [this] { ui::runEvent([this] { Refresh(); }); });
    connect(CmdTrash, &QPushButton::clicked, this, [this] { ui::runEvent([this] { CmdTrash_Click(); }); });
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    WindowLook::addKey(*this, QKeySequence(Qt::CTRL | Qt::Key_T), [this] { CmdTrash_Click(); });
    WindowLook::addKey(*this, QKeySequence(Qt::Key_Escape), [this] { close(); });
    connect(LstGroups, &QTreeWidget::itemActivated, this, [this] { ui::runEvent([this] { ShowChosen(); }); });
    connect(LstGroups, &QTreeWidget::currentItemChanged, this, [this] { ui::runEvent([this] { Preview(); }); });
    connect(TblMerge, &QTableWidget::itemChanged, this, [this] { ShowResult(); });
}

void FrmDuplicates::Refresh()
{
    std::vector<LookAlikes::Group> groups;
    bool cancelled = false;
    bool older = false;
    const bool built = Module1::RunOrReport([&] {
        // A read-only file of an older version is read without its upgrade, and so without the keys.
        if (!Module1::CanWrite() && Module1::DbConnection().isReadOnly()) {
            try {
                LookAlikes::missingKeys(Module1::DbConnection(), 1);
            } catch (const RecordError& error) {
                if (error.number() != RecordError::MissingTable)
                    throw;
                older = true;
                return;
            }
        }
        Module1::CompleteLookAlikeKeys();
        // Off the windows' thread, on a connection of its own.
        ui::runWithProgress(QStringLiteral("Duplicates"), [&](ui::Progress& progress) {
            progress.setText(QStringLiteral("Looking for records that look the same."));
            Connection connection;
            connection.open(DatabaseLocation::database());
            groups = LookAlikes::groups(connection, &hindi::lookAlikeKey, [&progress](qint64 read) {
                progress.setText(QStringLiteral("Looking for records that look the same: %L1 read.").arg(read));
                return progress.cancelled();
            });
            cancelled = progress.cancelled();
        });
    });
    if (!built)
        return;
    if (older) {
        m_groups.clear();
        ShowGroups();
        LabCount->setText(OlderFile);
        return;
    }
    m_groups = std::move(groups);
    ShowGroups();
    if (cancelled)
        LabCount->setText(QStringLiteral("Cancelled: Refresh looks again."));
}

void FrmDuplicates::ShowGroups()
{
    LstGroups->clear();
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const LookAlikes::Group& group = m_groups[g];
        auto* heading = new QTreeWidgetItem(LstGroups, {QStringLiteral("%1 records").arg(group.size())});
        heading->setFirstColumnSpanned(true);
        heading->setFlags(Qt::ItemIsEnabled);
        for (const LookAlikes::Record& record : group) {
            auto* line = new QTreeWidgetItem(heading,
                {QString::number(record.serialNumber), TrimSpaces(record.name), TrimSpaces(record.city),
                    mobileText(record.mobile)});
            line->setData(0, SerialNumberRole, record.serialNumber);
            const QFont font = fontFor(record, LstGroups->font());
            line->setFont(1, font);
            line->setFont(2, font);
        }
    }
    LstGroups->expandAll();
    LabCount->setText(m_groups.empty() ? QStringLiteral("No records look the same.") : LookAlikes::countText(m_groups));
    Preview();
}

const LookAlikes::Group* FrmDuplicates::chosenGroup(qint64& serialNumber) const
{
    const QTreeWidgetItem* line = LstGroups->currentItem();
    if (!line || !line->parent())
        return nullptr;
    const int group = LstGroups->indexOfTopLevelItem(line->parent());
    if (group < 0 || std::size_t(group) >= m_groups.size())
        return nullptr;
    serialNumber = line->data(0, SerialNumberRole).toLongLong();
    return &m_groups[std::size_t(group)];
}

void FrmDuplicates::ShowChosen()
{
    qint64 serialNumber = 0;
    if (chosenGroup(serialNumber))
        m_showRecord(serialNumber);
}

// What merging the chosen record's group into it would give, a line for each field it lacks.
void FrmDuplicates::Preview()
{
    const QSignalBlocker quiet(TblMerge);
    TblMerge->setRowCount(0);
    LabPhoto->clear();
    qint64 keep = 0;
    const LookAlikes::Group* group = chosenGroup(keep);
    CmdMerge->setEnabled(group && Module1::CanWrite());
    if (!group) {
        LabMerge->setText(QStringLiteral("Choose the record to keep"));
        return;
    }
    std::vector<qint64> others;
    for (const LookAlikes::Record& record : *group) {
        if (record.serialNumber != keep)
            others.push_back(record.serialNumber);
    }
    std::vector<Merge::Offer> offers;
    qint64 donor = 0;
    if (!Module1::RunOrReport([&] {
            offers = Merge::offers(Module1::DbConnection(), keep, others);
            donor = Merge::photoDonor(Module1::DbConnection(), keep, others);
        }))
        return;
    LabMerge->setText(QStringLiteral("Keep record %1; the others go to the trash").arg(keep));
    TblMerge->setRowCount(int(offers.size()));
    for (int row = 0; row < int(offers.size()); ++row) {
        const Merge::Offer& offer = offers[std::size_t(row)];
        auto* field = new QTableWidgetItem(offer.caption);
        field->setData(Qt::UserRole, offer.column);
        TblMerge->setItem(row, FieldColumn, field);
        TblMerge->setItem(row, KeptColumn, new QTableWidgetItem(shownValue(offer.kept)));
        auto* taken = new QTableWidgetItem(QStringLiteral("%1: %2").arg(offer.from).arg(shownValue(offer.taken)));
        taken->setData(Qt::UserRole, offer.from);
        taken->setData(Qt::UserRole + 1, offer.taken);
        taken->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        taken->setCheckState(Qt::Checked);
        TblMerge->setItem(row, TakenColumn, taken);
        TblMerge->setItem(row, ResultColumn, new QTableWidgetItem);
    }
    if (donor != 0)
        LabPhoto->setText(QStringLiteral("Photo: taken from record %1").arg(donor));
    else if (offers.empty())
        LabPhoto->setText(QStringLiteral("The kept record lacks nothing the others have."));
    ShowResult();
}

void FrmDuplicates::ShowResult()
{
    const QSignalBlocker quiet(TblMerge);
    for (int row = 0; row < TblMerge->rowCount(); ++row) {
        const QTableWidgetItem* taken = TblMerge->item(row, TakenColumn);
        QTableWidgetItem* result = TblMerge->item(row, ResultColumn);
        if (!taken || !result)
            continue;
        result->setText(taken->checkState() == Qt::Checked ? shownValue(taken->data(Qt::UserRole + 1))
                                                           : TblMerge->item(row, KeptColumn)->text());
    }
}

void FrmDuplicates::CmdMerge_Click()
{
    qint64 keep = 0;
    const LookAlikes::Group* group = chosenGroup(keep);
    if (!group)
        return;
    std::vector<qint64> others;
    const LookAlikes::Record* kept = nullptr;
    for (const LookAlikes::Record& record : *group) {
        if (record.serialNumber == keep)
            kept = &record;
        else
            others.push_back(record.serialNumber);
    }
    std::vector<Merge::Offer> taken;
    for (int row = 0; row < TblMerge->rowCount(); ++row) {
        const QTableWidgetItem* offer = TblMerge->item(row, TakenColumn);
        if (offer->checkState() != Qt::Checked)
            continue;
        Merge::Offer chosen;
        chosen.column = TblMerge->item(row, FieldColumn)->data(Qt::UserRole).toString();
        chosen.from = offer->data(Qt::UserRole).toLongLong();
        taken.push_back(std::move(chosen));
    }
    const QString question = QStringLiteral("Keep record %1 and move %2 to the trash?")
                                 .arg(LookAlikes::describe(*kept),
                                     others.size() == 1 ? QStringLiteral("the other")
                                                        : QStringLiteral("the %1 others").arg(others.size()));
    if (ui::showMessage(
            {.text = question, .icon = ui::Icon::Question, .buttons = ui::Buttons::YesNo, .secondButtonDefault = true})
        != ui::Answer::Yes)
        return;
    // A record deleted meanwhile, by another window or program, is told, not the end of the program.
    bool merged = false;
    Module1::RunOrReport([&] {
        merged = Module1::WriteOrExplain(QStringLiteral("The records were not merged"),
            [&] { Merge::merge(Module1::DbConnection(), keep, others, taken, QDateTime::currentDateTime()); });
    });
    if (!merged)
        return;
    Module1::RunOrReport([] { Module1::CompleteLookAlikeKeys(); });
    Refresh();
}

void FrmDuplicates::CmdTrash_Click()
{
    WindowLook::openOnce<FrmTrash>(*this).Refresh();
}
