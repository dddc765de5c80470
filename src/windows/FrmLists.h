#pragma once

#include "data/Lists.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
namespace ui {
class ComboBox;
class TextBox;
} // namespace ui

// The window that keeps the lists the other windows choose from: the salutations, in Latin and
// Hindi and in the order the lists show, and the categories with their sub-categories. Every
// change shows in the open windows at once.
class FrmLists : public QWidget {
    Q_OBJECT
public:
    explicit FrmLists(QWidget* parent = nullptr);

    // The controls that keep one list of Kruti Dev 010 texts.
    struct HindiListEditor {
        QTreeWidget* list = nullptr;
        QWidget* row = nullptr; // the text box and its Unicode preview
        ui::TextBox* text = nullptr;
        QLabel* unicode = nullptr;
        QPushButton* add = nullptr;
        QPushButton* rename = nullptr;
        QPushButton* remove = nullptr;
        ui::ComboBox* moveTo = nullptr;
    };

    // Opens the database when it is not open yet and shows the lists as they are in the file.
    // Errors pass to the caller's guard.
    void Form_Load();

private:
    void buildControls();
    void connectHandlers();

    // Reads the lists again, keeping what is chosen in them.
    void Refresh();
    void ShowSalutation();
    void ShowCategory();
    void ShowSubCategory();
    void enableChanges();

    void CmdAddSalutation_Click();
    void CmdChangeSalutation_Click();
    void CmdRemoveSalutation_Click();
    void MoveSalutation(int places);
    void CmdAddCategory_Click();
    void CmdRenameCategory_Click();
    void CmdRemoveCategory_Click();
    void CmdAddSubCategory_Click();
    void CmdRenameSubCategory_Click();
    void CmdRemoveSubCategory_Click();

    // Runs a change of the lists on the program's connection: a refusal of the rules or of the
    // disk is shown, and false returned.
    bool change(const std::function<void()>& write);
    // Removes an entry, its records moved to the one chosen in moveTo (none: refused if used),
    // off the windows' thread: counting and moving them reads every record.
    void removeEntry(Lists::Kind kind, const QString& name, qint32 id, const ui::ComboBox& moveTo, qint32 category = 0);

    std::optional<qint32> chosenSalutation() const;
    std::optional<qint32> chosenCategory() const;
    std::optional<qint32> chosenSubCategory() const;
    // The Kruti Dev 010 text of a Hindi box; pasted Unicode Devanagari is converted, and refused
    // (Lists::Refused) when it cannot be in full.
    static QString krutiDevOf(const ui::TextBox& box);

    std::vector<Lists::Salutation> m_salutations;
    std::vector<Lists::Category> m_categories;

    QTabWidget* TabLists = nullptr;
    QTreeWidget* LstSalutations = nullptr;
    ui::TextBox* TxtLatin = nullptr;
    ui::TextBox* TxtHindi = nullptr;
    QLabel* LabHindiUnicode = nullptr;
    QPushButton* CmdAddSalutation = nullptr;
    QPushButton* CmdChangeSalutation = nullptr;
    QPushButton* CmdRemoveSalutation = nullptr;
    QPushButton* CmdSalutationUp = nullptr;
    QPushButton* CmdSalutationDown = nullptr;
    ui::ComboBox* CmbMoveSalutation = nullptr;

    HindiListEditor m_category;
    HindiListEditor m_subCategory;

    QPushButton* CmdClose = nullptr;
};
