#pragma once

#include "data/Query.h"
#include "labels/LabelJob.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Mailing labels and the address list of a state, a city or a category: chosen here, seen on a
// preview of the first page, saved as a PDF file or printed.
class FrmLabels : public QWidget {
    Q_OBJECT
public:
    explicit FrmLabels(QWidget* parent = nullptr);

    // What the window's choices ask for.
    Labels::Options options() const;

private:
    void buildControls();
    void fillLists();
    void stateChosen();
    void categoryChosen();
    void sheetChosen();
    // Refills the list that narrows the one just chosen, then the records.
    void refill(QComboBox& list, const QString& prompt, const std::optional<Query>& query);
    // The records are read again when the selection or the order changes, the page drawn anew
    // on every choice.
    void selectionChanged();
    void refreshPreview();
    void savePdf();
    void print();
    // Runs the job off the windows' thread behind a progress dialog; the outcome, or nothing when
    // it was cancelled or failed (the failure shown).
    std::optional<Labels::Outcome> runJob(
        const QString& title, const std::function<Labels::Outcome(const Labels::Progress&)>& job);
    QString doneText(const Labels::Outcome& outcome) const;

    QComboBox* m_state = nullptr;
    QComboBox* m_city = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_subCategory = nullptr;
    QComboBox* m_sheet = nullptr;
    QSpinBox* m_start = nullptr;
    QRadioButton* m_labels = nullptr;
    QRadioButton* m_list = nullptr;
    QCheckBox* m_mobile = nullptr;
    QComboBox* m_sort = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_savePdf = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<Labels::Printed> m_records;
    bool m_filling = false;
};
