#include "windows/SuggestionPopup.h"

#include "data/Conversions.h"
#include "data/Messages.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/SqlError.h"
#include "module1/Module1.h"

#include "ui/Frame.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/TextBox.h"
#include "ui/Twips.h"

namespace {

// The list view is far larger than its frame when shown: the frame cuts off its right and
// bottom parts.
constexpr int ListLeft = 120;
constexpr int ListTop = 240;

struct Design {
    const char* frameName;
    const char* caption;
    const char* listName;
    const char* header;
    int listWidth;
    int listHeight;
};

constexpr Design CityDesign{"FrmSendNm", "City Name", "LstVwEdCd", "City Name", 10935, 4695};
constexpr Design StateDesign{"FrmState", "State Name", "LstViewState", "State Name", 2775, 2295};

} // namespace

SuggestionPopup::SuggestionPopup(QWidget& window, ui::TextBox& box, Field field, Placement placement, Failures failures,
    std::optional<QFont> captionFont, std::optional<QFont> entriesFont)
    : m_box(box)
    , m_field(field)
    , m_placement(placement)
    , m_failures(failures)
{
    const Design& design = field == Field::City ? CityDesign : StateDesign;
    m_frame = new ui::Frame(QString::fromLatin1(design.caption), &window);
    m_frame->setObjectName(QString::fromLatin1(design.frameName));
    if (captionFont)
        m_frame->setFont(*captionFont);
    // Shown over other fields: it must hide them, not let them show through.
    m_frame->setAutoFillBackground(true);
    m_frame->hide();

    m_list = new ui::ListView(QStringLiteral("Sr.No"), QString::fromLatin1(design.header), m_frame);
    m_list->setObjectName(QString::fromLatin1(design.listName));
    m_list->setGeometry(ui::twipsRect(ListLeft, ListTop, design.listWidth, design.listHeight));
    m_list->setColumnWidth(0, ui::twips(660));
    // The caption font is the frame's; the entries keep the list's own.
    m_list->setFont(entriesFont.value_or(window.font()));

    m_box.keys().keyUp = [this] { Refresh(); };
    m_list->onDblClick = [this] { Pick(); };
}

void SuggestionPopup::Refresh()
{
    const QString beginning = TrimSpaces(m_box.text());
    if (m_field == Field::City)
        refreshCity(beginning);
    else
        refreshState(beginning);
}

void SuggestionPopup::refreshCity(const QString& beginning)
{
    // An empty City box leaves the pop-up as it was.
    if (beginning.isEmpty())
        return;
    try {
        if (!fill(beginning))
            close();
    } catch (const RecordError& error) {
        reportFailure(error.number(), error.description());
    }
}

// Ends emptied and hidden unless stored values begin with the text. A pop-up that stays is only
// refilled: hiding and showing it again in between would cost a layout of the whole frame.
void SuggestionPopup::refreshState(const QString& beginning)
{
    if (beginning.isEmpty()) {
        close();
        return;
    }
    try {
        if (!fill(beginning))
            close();
    } catch (const RecordError& error) {
        close();
        reportFailure(error.number(), error.description());
    }
}

void SuggestionPopup::close()
{
    m_list->clearEntries();
    m_frame->hide();
}

// Shows, places and fills the pop-up when stored values begin with the text; false when none do.
bool SuggestionPopup::fill(const QString& beginning)
{
    const bool city = m_field == Field::City;
    Module1::SqlText = city ? Queries::citySuggestions(beginning) : Queries::stateSuggestions(beginning);
    std::optional<RecordError> failure;
    std::optional<Recordset> rows = Module1::OpenRecordset(Module1::SqlText, failure);
    // The query's own failure was shown already; the refresh reports it under its number.
    if (!rows)
        throw RecordError(failure ? failure->number() : SqlError::Misuse, Messages::suggestionsUnread());
    if (rows->recordCount() <= 0)
        return false;

    m_frame->show();
    m_frame->raise();
    m_frame->place(m_placement.height, m_placement.left, m_placement.top, m_placement.width);
    QStringList values;
    values.reserve(rows->recordCount());
    const QString column = city ? QStringLiteral("City") : QStringLiteral("State");
    for (; !rows->eof(); rows->moveNext())
        values.append(TrimSpaces(ValueText(rows->value(column))));
    m_list->setEntries(values);
    return true;
}

void SuggestionPopup::reportFailure(qint64 number, const QString& description)
{
    if (m_failures == Failures::ReportAndHide)
        ui::showMessage({.text = QStringLiteral("%1 (%2)").arg(description).arg(number)});
    m_frame->hide();
}

void SuggestionPopup::Pick()
{
    if (m_list->entryCount() == 0)
        return;
    const int selected = m_list->selectedIndex();
    // With entries but none selected the box is emptied and the pop-up stays.
    m_box.setText(selected > 0 ? m_list->subItem(selected) : QString());
    // Typing goes on after the picked value.
    m_box.setCursorPosition(int(m_box.text().size()));
    if (selected > 0)
        m_frame->hide();
}
