/*
 * Keeps the salutations, categories and sub-categories that records are filed under: adds,
 * changes, reorders and removes them. The lines in the three lists carry their entry's id, and the
 * handlers work from the id of the chosen line. Writes go through change, which shows a refusal;
 * the notifier of Lists then calls Refresh, which reads everything anew and chooses the same ids
 * again. Removal differs: it asks first and runs on a worker with its own connection, so that it
 * can be cancelled. Hindi texts are held in Kruti Dev 010, with Unicode beside them for reading.
 */
#include "windows/FrmLists.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/DatabaseLocation.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/SqlError.h"
#include "hindi/Conversion.h"
#include "module1/Module1.h"
#include "windows/EntryKeyRules.h"
#include "windows/FontModes.h"
#include "windows/WindowLook.h"

#include "ui/Application.h"
#include "ui/ComboBox.h"
#include "ui/Font.h"
#include "ui/MessageBox.h"
#include "ui/Progress.h"
#include "ui/TextBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Made at the first call and then shared. A function is used and not a constant, because a QFont
// needs the application object to exist first.
const QFont& hindiFont()
{
    static const QFont font = ui::font(FontModes::Hindi, 12);
    return font;
}

// Takes the converted text and passes over any problems; it serves display only.
QString unicodeOf(const QString& kruti)
{
    return hindi::toUnicode(kruti).text;
}

// A list of entries, one line each, the Hindi columns in the Kruti Dev font.
QTreeWidget* entryList(const char* name, const QStringList& headings, QWidget* parent)
{
    // The number of headings sets the number of columns, so a line added later needs its texts in
    // the same order.
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels(headings);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The columns share the width of the list evenly and cannot be dragged.
    list->header()->setSectionResizeMode(QHeaderView::Stretch);
    return list;
}

// The item is appended by its constructor and belongs to the list. The id sits in column 0 under
// Qt::UserRole, where chosenIn and choose look for it.
QTreeWidgetItem* addLine(QTreeWidget& list, qint32 id, const QStringList& texts, const QList<int>& hindiColumns)
{
    auto* item = new QTreeWidgetItem(&list, texts);
    item->setData(0, Qt::UserRole, id);
    for (const int column : hindiColumns)
        item->setFont(column, hindiFont());
    return item;
}

// The id of the chosen line, or nothing. A result of 0 would still count as chosen, since callers
// test the optional and not the number.
std::optional<qint32> chosenIn(const QTreeWidget& list)
{
    const QTreeWidgetItem* item = list.currentItem();
    // A line can be current without being selected, as after a Ctrl+click that deselects it, so
    // both are tested.
    if (!item || !item->isSelected())
        return std::nullopt;
    return item->data(0, Qt::UserRole).toInt();
}

// Makes the line with this id current. With no id, or one that is no longer in the list, nothing
// is chosen afterwards. The list's selection signal fires unless the caller has blocked it.
void choose(QTreeWidget& list, std::optional<qint32> id)
{
    // The test of id comes first in the condition, so an empty optional is never read.
    for (int i = 0; id && i < list.topLevelItemCount(); ++i) {
        if (list.topLevelItem(i)->data(0, Qt::UserRole).toInt() == *id) {
            list.setCurrentItem(list.topLevelItem(i));
            return;
        }
    }
    list.setCurrentItem(nullptr);
    list.clearSelection();
}

// The limit of 50 counts characters as typed, which for a Hindi box are Kruti Dev characters and
// not Devanagari letters.
ui::TextBox* textBox(const char* name, QWidget* parent, const QFont& font)
{
    auto* box = new ui::TextBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(font);
    box->setMaxLength(50);
    box->setMinimumWidth(140);
    return box;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(QString::fromLatin1(name));
    return pushButton;
}

QLabel* preview(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(100);
    return label;
}

ui::ComboBox* moveToList(const char* name, QWidget* parent, const QFont& font)
{
    auto* list = new ui::ComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFont(font);
    list->setMinimumWidth(140);
    return list;
}

// A box for Kruti Dev 010 text with its Unicode preview beside it, in a row of their own.
QWidget* hindiField(const char* boxName, const char* previewName, ui::TextBox*& box, QLabel*& unicode, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The caller's pointers are set here through the references, while the row that holds both is
    // what goes into the layout.
    box = textBox(boxName, row, hindiFont());
    unicode = preview(previewName, row);
    layout->addWidget(box);
    layout->addWidget(unicode);
    return row;
}

// The controls of one list of Kruti Dev texts, named after it (TxtCategory, LstCategories, ...).
FrmLists::HindiListEditor hindiListEditor(const char* one, const char* many, const QString& heading, QWidget* parent)
{
    // Puts a name into a pattern: "CmdRename%1" with "SubCategory" gives CmdRenameSubCategory. The
    // bytes are a temporary that lasts to the end of the statement, long enough because the
    // helpers copy the name into a QString.
    const auto name = [](const char* format, const char* what) {
        return QString::fromLatin1(format).arg(QLatin1String(what)).toLatin1();
    };
    FrmLists::HindiListEditor editor;
    editor.list = entryList(
        name("Lst%1", many).constData(), {heading + QStringLiteral(" (Kruti Dev)"), QStringLiteral("Unicode")}, parent);
    editor.row = hindiField(
        name("Txt%1", one).constData(), name("Lab%1Unicode", one).constData(), editor.text, editor.unicode, parent);
    editor.add = button(name("CmdAdd%1", one).constData(), QStringLiteral("Add"), parent);
    editor.rename = button(name("CmdRename%1", one).constData(), QStringLiteral("Rename"), parent);
    editor.remove = button(name("CmdRemove%1", one).constData(), QStringLiteral("Remove"), parent);
    editor.moveTo = moveToList(name("CmbMove%1", one).constData(), parent, hindiFont());
    return editor;
}

// A box, its Unicode preview and its buttons, with the list that records move to on removal.
QGroupBox* editor(const QString& title, QTreeWidget* list, const QList<std::pair<QString, QWidget*>>& fields,
    const QList<QPushButton*>& buttons, ui::ComboBox* moveTo, QWidget* parent)
{
    // The controls come in with the tab as their parent; adding them to this group's layout makes
    // them children of the group.
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QGridLayout(group);
    layout->setColumnStretch(1, 1);
    layout->addWidget(list, 0, 0, 1, 2);
    // Row 0 holds the list and the fields follow. Salutations, with two fields, have their buttons
    // in row 3 and the list to move to in row 4; categories, with one, have them in rows 2 and 3.
    int row = 1;
    for (const auto& [caption, field] : fields) {
        layout->addWidget(new QLabel(caption, group), row, 0);
        layout->addWidget(field, row++, 1);
    }
    auto* row1 = new QHBoxLayout;
    for (QPushButton* b : buttons)
        row1->addWidget(b);
    row1->addStretch();
    layout->addLayout(row1, row++, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Move its records to:"), group), row, 0);
    layout->addWidget(moveTo, row, 1);
    return group;
}

} // namespace

// Builds an empty window. The lists are filled by Form_Load, which has to be called before the
// window is of use.
FrmLists::FrmLists(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmLists"));
    setWindowTitle(QStringLiteral("Lists"));
    setWindowFlags(Qt::Window);
    buildControls();
    connectHandlers();
    resize(760, 520);
}

// Creates both tabs. The salutations have two texts and an order, so their controls are made one
// by one; categories and sub-categories share one shape and come from hindiListEditor.
void FrmLists::buildControls()
{
    const QFont latinBox = ui::font(QStringLiteral("Times New Roman"), 9.75);
    TabLists = new QTabWidget(this);
    TabLists->setObjectName(QStringLiteral("TabLists"));

    auto* salutationsTab = new QWidget(TabLists);
    salutationsTab->setObjectName(QStringLiteral("TabSalutations"));
    LstSalutations = entryList("LstSalutations",
        {QStringLiteral("Latin"), QStringLiteral("Hindi"), QStringLiteral("Hindi (Unicode)")}, salutationsTab);
    TxtLatin = textBox("TxtLatin", salutationsTab, latinBox);
    // Fills TxtHindi and LabHindiUnicode as well as giving back the row.
    QWidget* hindiRow = hindiField("TxtHindi", "LabHindiUnicode", TxtHindi, LabHindiUnicode, salutationsTab);
    CmdAddSalutation = button("CmdAddSalutation", QStringLiteral("&Add"), salutationsTab);
    CmdChangeSalutation = button("CmdChangeSalutation", QStringLiteral("&Change"), salutationsTab);
    CmdRemoveSalutation = button("CmdRemoveSalutation", QStringLiteral("&Remove"), salutationsTab);
    CmdSalutationUp = button("CmdSalutationUp", QStringLiteral("Move &up"), salutationsTab);
    CmdSalutationDown = button("CmdSalutationDown", QStringLiteral("Move &down"), salutationsTab);
    // This list shows Latin salutations and so has the Latin font; the lists for the other two
    // kinds show Kruti Dev text.
    CmbMoveSalutation = moveToList("CmbMoveSalutation", salutationsTab, latinBox);
    auto* salutationsLayout = new QVBoxLayout(salutationsTab);
    salutationsLayout->addWidget(editor(QStringLiteral("Salutations, in the order the lists show them"), LstSalutations,
        {{QStringLiteral("Latin"), TxtLatin}, {QStringLiteral("Hindi (Kruti Dev)"), hindiRow}},
        {CmdAddSalutation, CmdChangeSalutation, CmdRemoveSalutation, CmdSalutationUp, CmdSalutationDown},
        CmbMoveSalutation, salutationsTab));
    TabLists->addTab(salutationsTab, QStringLiteral("&Salutations"));

    auto* categoriesTab = new QWidget(TabLists);
    categoriesTab->setObjectName(QStringLiteral("TabCategories"));
    m_category = hindiListEditor("Category", "Categories", QStringLiteral("Category"), categoriesTab);
    m_subCategory = hindiListEditor("SubCategory", "SubCategories", QStringLiteral("Sub-category"), categoriesTab);

    auto* categoriesLayout = new QHBoxLayout(categoriesTab);
    categoriesLayout->addWidget(
        editor(QStringLiteral("Categories"), m_category.list, {{QStringLiteral("Text"), m_category.row}},
            {m_category.add, m_category.rename, m_category.remove}, m_category.moveTo, categoriesTab));
    categoriesLayout->addWidget(editor(QStringLiteral("Sub-categories of the chosen category"), m_subCategory.list,
        {{QStringLiteral("Text"), m_subCategory.row}}, {m_subCategory.add, m_subCategory.rename, m_subCategory.remove},
        m_subCategory.moveTo, categoriesTab));
    TabLists->addTab(categoriesTab, QStringLiteral("Ca&tegories"));

    CmdClose = button("CmdClose", QStringLiteral("Close"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabLists);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(CmdClose);
    layout->addLayout(closeRow);
}

void FrmLists::connectHandlers()
{
    // Typed as the Entry window types its Latin texts.
    TxtLatin->keys().keyPress = [](int code) { return EntryKeyRules::Capitals(code, QString()); };
    // The boxes and their labels are taken in pairs, so the three Hindi fields behave alike.
    for (auto [box, label] : {std::pair{TxtHindi, LabHindiUnicode}, std::pair{m_category.text, m_category.unicode},
             std::pair{m_subCategory.text, m_subCategory.unicode}}) {
        // The text is first brought to Kruti Dev and then to Unicode, so the label shows the text
        // as it would be stored. Problems are passed over while typing; krutiDevOf refuses them
        // when the text is saved.
        connect(box, &QLineEdit::textChanged, label,
            [box, label] { label->setText(unicodeOf(hindi::asKrutiDev(box->text()).text)); });
    }
    auto onClick = [this](QPushButton* b, std::function<void()> handler) {
        connect(b, &QPushButton::clicked, this, [handler = std::move(handler)] { ui::runEvent(handler); });
    };
    onClick(CmdAddSalutation, [this] { CmdAddSalutation_Click(); });
    onClick(CmdChangeSalutation, [this] { CmdChangeSalutation_Click(); });
    onClick(CmdRemoveSalutation, [this] { CmdRemoveSalutation_Click(); });
    // A negative number moves the salutation towards the top of the list.
    onClick(CmdSalutationUp, [this] { MoveSalutation(-1); });
    onClick(CmdSalutationDown, [this] { MoveSalutation(+1); });
    onClick(m_category.add, [this] { CmdAddCategory_Click(); });
    onClick(m_category.rename, [this] { CmdRenameCategory_Click(); });
    onClick(m_category.remove, [this] { CmdRemoveCategory_Click(); });
    onClick(m_subCategory.add, [this] { CmdAddSubCategory_Click(); });
    onClick(m_subCategory.rename, [this] { CmdRenameSubCategory_Click(); });
    onClick(m_subCategory.remove, [this] { CmdRemoveSubCategory_Click(); });
    onClick(CmdClose, [this] { close(); });
    // As the Find window: Esc closes it.
    WindowLook::addKey(*this, QKeySequence(Qt::Key_Escape), [this] { close(); });
    // These signals fire for a choice made by the operator and also for one made by choose, which
    // is how a newly added entry gets its texts shown.
    connect(LstSalutations, &QTreeWidget::itemSelectionChanged, this,
        [this] { ui::runEvent([this] { ShowSalutation(); }); });
    connect(m_category.list, &QTreeWidget::itemSelectionChanged, this,
        [this] { ui::runEvent([this] { ShowCategory(); }); });
    connect(m_subCategory.list, &QTreeWidget::itemSelectionChanged, this,
        [this] { ui::runEvent([this] { ShowSubCategory(); }); });
    // A change made here, or by a removal on its own thread, shows at once.
    connect(&Lists::notifier(), &Lists::Notifier::changed, this, [this] { ui::runEvent([this] { Refresh(); }); });
}

// The database has to be open first, because Refresh does nothing without an open connection.
void FrmLists::Form_Load()
{
    Module1::OpenDatabase();
    Refresh();
}

// The box's text in Kruti Dev 010, or an exception that names the first problem. Lists::Refused is
// caught in change, so this has to be called inside the function given to it.
QString FrmLists::krutiDevOf(const ui::TextBox& box)
{
    const hindi::Converted converted = hindi::asKrutiDev(box.text());
    if (!converted.problems.isEmpty())
        throw Lists::Refused(QStringLiteral("The text cannot be written in Kruti Dev 010: %1.")
                                 .arg(hindi::describe(converted.problems.first(), box.text())));
    return converted.text;
}

std::optional<qint32> FrmLists::chosenSalutation() const
{
    return chosenIn(*LstSalutations);
}

std::optional<qint32> FrmLists::chosenCategory() const
{
    return chosenIn(*m_category.list);
}

std::optional<qint32> FrmLists::chosenSubCategory() const
{
    return chosenIn(*m_subCategory.list);
}

// Reads the lists anew and puts the choice back by id. The ids are noted before the lists are
// cleared, as clearing loses the choice. An entry that was removed in the meantime is simply no
// longer chosen.
void FrmLists::Refresh()
{
    // The notifier can call this at a time when the database is closed.
    if (!Module1::DbConnection().isOpen())
        return;
    Connection& connection = Module1::DbConnection();
    const std::optional<qint32> salutation = chosenSalutation();
    const std::optional<qint32> category = chosenCategory();
    const std::optional<qint32> subCategory = chosenSubCategory();
    m_salutations = Lists::salutations(connection);
    m_categories = Lists::categories(connection);

    {
        // Without the blocker, clearing and choosing would call ShowSalutation for each step. As
        // it is silent here, a text being typed into the salutation boxes survives a refresh.
        const QSignalBlocker quiet(LstSalutations);
        LstSalutations->clear();
        for (const Lists::Salutation& s : m_salutations)
            addLine(*LstSalutations, s.id, {s.latin, s.hindi, unicodeOf(s.hindi)}, {1});
        choose(*LstSalutations, salutation);
    }
    {
        const QSignalBlocker quiet(m_category.list);
        m_category.list->clear();
        for (const Lists::Category& c : m_categories)
            addLine(*m_category.list, c.id, {c.text, unicodeOf(c.text)}, {0});
        // The category has to be chosen again before ShowCategory is called below, since that
        // fills the sub-categories of the chosen one.
        choose(*m_category.list, category);
    }
    Module1::RefillCombo(*CmbMoveSalutation, Queries::latinSalutations(), FontModes::LatinPrompt);
    Module1::RefillCombo(*m_category.moveTo, Queries::categories(), FontModes::HindiPrompt);
    // Called by hand because the signals were blocked. It also puts the category's stored text
    // back into its box.
    ShowCategory();
    {
        // ShowCategory has rebuilt this list, so only now can the earlier sub-category be found in
        // it. If another category is chosen by then, the id is absent and nothing is chosen.
        const QSignalBlocker quiet(m_subCategory.list);
        choose(*m_subCategory.list, subCategory);
    }
    // Needed although ShowCategory made the same call: at that time no sub-category was chosen
    // yet.
    enableChanges();
}

// Copies the chosen salutation into the boxes, ready to be changed. With nothing chosen the boxes
// keep their text, so it can still be added as a new entry.
void FrmLists::ShowSalutation()
{
    if (const std::optional<qint32> id = chosenSalutation()) {
        for (const Lists::Salutation& s : m_salutations) {
            if (s.id == *id) {
                TxtLatin->setText(s.latin);
                TxtHindi->setText(s.hindi);
            }
        }
    }
    enableChanges();
}

// The chosen category's sub-categories, and those that its records may move to.
void FrmLists::ShowCategory()
{
    // Held to the end of the function, so neither clearing nor filling the list calls
    // ShowSubCategory; the buttons are brought up to date at the end.
    const QSignalBlocker quiet(m_subCategory.list);
    m_subCategory.list->clear();
    // Starts from the prompt alone, which is what remains when no category is chosen. Its value 0
    // stands for no target, as removeEntry expects.
    m_subCategory.moveTo->setItems({{FontModes::HindiPrompt, 0}});
    m_subCategory.moveTo->setListIndex(0);
    if (const std::optional<qint32> id = chosenCategory()) {
        for (const Lists::Category& c : m_categories) {
            if (c.id != *id)
                continue;
            m_category.text->setText(c.text);
            // Built beside the list so that both have the same sub-categories in the same order,
            // the prompt coming first. Records can thus be moved only within the chosen category.
            std::vector<std::pair<QString, qint32>> moveTo{{FontModes::HindiPrompt, 0}};
            for (const Lists::SubCategory& sub : c.subCategories) {
                addLine(*m_subCategory.list, sub.id, {sub.text, unicodeOf(sub.text)}, {0});
                moveTo.emplace_back(sub.text, sub.id);
            }
            m_subCategory.moveTo->setItems(moveTo);
            m_subCategory.moveTo->setListIndex(0);
        }
    }
    enableChanges();
}

// Takes the Kruti Dev text from column 0 of the line itself, not from m_categories; column 1 holds
// the Unicode form and would be wrong in the box.
void FrmLists::ShowSubCategory()
{
    if (const std::optional<qint32> id = chosenSubCategory()) {
        for (int i = 0; i < m_subCategory.list->topLevelItemCount(); ++i) {
            if (m_subCategory.list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == *id)
                m_subCategory.text->setText(m_subCategory.list->topLevelItem(i)->text(0));
        }
    }
    enableChanges();
}

// A file that may only be read takes no change; a change to an entry needs one chosen.
void FrmLists::enableChanges()
{
    const bool canWrite = Module1::CanWrite();
    const bool salutation = canWrite && chosenSalutation();
    const bool category = canWrite && chosenCategory();
    // A sub-category counts only together with its category, because renaming and removing it need
    // both ids.
    const bool subCategory = category && chosenSubCategory();
    CmdAddSalutation->setEnabled(canWrite);
    CmdChangeSalutation->setEnabled(salutation);
    CmdRemoveSalutation->setEnabled(salutation);
    CmdSalutationUp->setEnabled(salutation);
    CmdSalutationDown->setEnabled(salutation);
    m_category.add->setEnabled(canWrite);
    m_category.rename->setEnabled(category);
    m_category.remove->setEnabled(category);
    m_subCategory.add->setEnabled(category);
    m_subCategory.rename->setEnabled(subCategory);
    m_subCategory.remove->setEnabled(subCategory);
}

// Runs a write on the windows' side and says whether it was made. A refusal by Lists or krutiDevOf
// is shown here and gives false. Errors that WriteOrExplain lets through reach the caller, which
// removeEntry uses to recognise a cancelled removal.
bool FrmLists::change(const std::function<void()>& write)
{
    try {
        return Module1::WriteOrExplain(QStringLiteral("The lists were not changed"), write);
    } catch (const Lists::Refused& refused) {
        ui::showMessage({.text = refused.text(), .icon = ui::Icon::Exclamation});
        return false;
    }
}

void FrmLists::CmdAddSalutation_Click()
{
    qint32 id = 0;
    // By the time choose runs, the notifier has led to a Refresh and the new line is in the list;
    // before that its id would not be found and the choice would be cleared. After a failure the
    // text stays in the box for correction.
    if (change([&] { id = Lists::addSalutation(Module1::DbConnection(), TxtLatin->text(), krutiDevOf(*TxtHindi)); }))
        choose(*LstSalutations, id);
    else
        TxtLatin->setFocus();
}

void FrmLists::CmdChangeSalutation_Click()
{
    // The result of change is not needed: success shows through Refresh, and a refusal has been
    // told.
    if (const std::optional<qint32> id = chosenSalutation()) {
        change([&] { Lists::changeSalutation(Module1::DbConnection(), *id, TxtLatin->text(), krutiDevOf(*TxtHindi)); });
    }
}

// Refresh chooses the same id at its new place, so pressing the button again moves the same
// salutation further.
void FrmLists::MoveSalutation(int places)
{
    if (const std::optional<qint32> id = chosenSalutation())
        change([&] { Lists::moveSalutation(Module1::DbConnection(), *id, places); });
}

void FrmLists::CmdRemoveSalutation_Click()
{
    // The current item can be used unchecked, since chosenSalutation gives an id only when there
    // is one. Column 0 is the Latin text, fit for a message.
    if (const std::optional<qint32> id = chosenSalutation())
        removeEntry(Lists::Kind::Salutation, LstSalutations->currentItem()->text(0), *id, *CmbMoveSalutation);
}

void FrmLists::CmdAddCategory_Click()
{
    qint32 id = 0;
    // Choosing the new category also empties the sub-category list for it, so the typing can go on
    // there.
    if (change([&] { id = Lists::addCategory(Module1::DbConnection(), krutiDevOf(*m_category.text)); })) {
        choose(*m_category.list, id);
        m_subCategory.text->setFocus();
    } else {
        m_category.text->setFocus();
    }
}

void FrmLists::CmdRenameCategory_Click()
{
    if (const std::optional<qint32> id = chosenCategory())
        change([&] { Lists::renameCategory(Module1::DbConnection(), *id, krutiDevOf(*m_category.text)); });
}

void FrmLists::CmdRemoveCategory_Click()
{
    // Column 1 is the Unicode text; the Kruti Dev text of column 0 would be unreadable in a
    // message box's font.
    if (const std::optional<qint32> id = chosenCategory())
        removeEntry(Lists::Kind::Category, m_category.list->currentItem()->text(1), *id, *m_category.moveTo);
}

void FrmLists::CmdAddSubCategory_Click()
{
    // The category is fixed before the write, because the Refresh that follows it rebuilds the
    // lists.
    const std::optional<qint32> category = chosenCategory();
    if (!category)
        return;
    qint32 id = 0;
    if (change(
            [&] { id = Lists::addSubCategory(Module1::DbConnection(), *category, krutiDevOf(*m_subCategory.text)); }))
        choose(*m_subCategory.list, id);
    else
        m_subCategory.text->setFocus();
}

void FrmLists::CmdRenameSubCategory_Click()
{
    const std::optional<qint32> category = chosenCategory();
    const std::optional<qint32> id = chosenSubCategory();
    // Both ids are needed: Lists finds a sub-category by its category as well.
    if (category && id) {
        change([&] {
            Lists::renameSubCategory(Module1::DbConnection(), *category, *id, krutiDevOf(*m_subCategory.text));
        });
    }
}

void FrmLists::CmdRemoveSubCategory_Click()
{
    const std::optional<qint32> category = chosenCategory();
    const std::optional<qint32> id = chosenSubCategory();
    if (category && id) {
        removeEntry(Lists::Kind::SubCategory, m_subCategory.list->currentItem()->text(1), *id, *m_subCategory.moveTo,
            *category);
    }
}

// Asks, then removes the entry, moving its records when a target is chosen. The category matters
// for a sub-category only; the other callers leave it to its default.
void FrmLists::removeEntry(
    Lists::Kind kind, const QString& name, qint32 id, const ui::ComboBox& moveTo, qint32 category)
{
    // The prompt at index 0, or no item at all at -1, gives 0 for no target. With the third item
    // chosen, index 2, the target is that item's id.
    const qint32 target = moveTo.listIndex() > 0 ? moveTo.itemData32(moveTo.listIndex()) : 0;
    // The question names the target, so the operator sees where the records go. Both names are put
    // in by one call of arg, so a % in the first is not taken for a place of the second. Category
    // names are turned into Unicode; salutations are Latin already.
    const QString question = target == 0
        ? QStringLiteral("Remove %1 from the list?").arg(name)
        : QStringLiteral("Remove %1 from the list, and move the records that use it to %2?")
              .arg(name,
                  kind == Lists::Kind::Salutation ? TrimSpaces(moveTo.text()) : unicodeOf(TrimSpaces(moveTo.text())));
    if (ui::showMessage({.text = question, .icon = ui::Icon::Question, .buttons = ui::Buttons::YesNo})
        != ui::Answer::Yes)
        return;
    // From here on the absence of a target is an empty optional, no longer the 0 of the list.
    const std::optional<qint32> moveToId = target == 0 ? std::nullopt : std::optional<qint32>(target);
    // Read before the work begins, so the worker is given a plain path and not left to ask for it.
    const QString path = DatabaseLocation::database();
    try {
        change([&] {
            ui::runWithProgress(QStringLiteral("Removing from the list"), [&](ui::Progress& progress) {
                progress.setText(QStringLiteral("Counting and moving the records that use %1.").arg(name));
                // A connection belongs to the thread that opened it, so the shared one cannot be
                // used in here.
                Connection working;
                working.open(path);
                // Lets the Cancel button interrupt a statement that is running. It is declared
                // after the connection and so is destroyed before it.
                const Connection::Cancellable cancellable(working, [&progress] { return progress.cancelled(); });
                Lists::remove(working, kind, id, moveToId, category);
            });
        });
    } catch (const RecordError& error) {
        // An interrupted statement is how a cancellation arrives. Any other error is passed on,
        // and the lists are then not refreshed here.
        if (error.number() != SqlError::Interrupt)
            throw;
        ui::showMessage(
            {.text = QStringLiteral("The removal was cancelled: nothing was changed."), .icon = ui::Icon::Information});
    }
    // The change was told from the removal's thread; the lists show it now.
    Refresh();
}
