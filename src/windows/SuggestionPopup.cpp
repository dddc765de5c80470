#include "windows/SuggestionPopup.h"

#include "data/Conversions.h"
#include "data/Messages.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/SqlError.h"
#include "module1/Module1.h"

#include "ui/Application.h"
#include "ui/Frame.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/TextBox.h"
#include "ui/Twips.h"

#include <QHeaderView>
#include <QKeyEvent>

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
    Queries::LetterCase letters, std::optional<QFont> captionFont, std::optional<QFont> entriesFont)
    : m_box(box)
    , m_field(field)
    , m_placement(placement)
    , m_failures(failures)
    , m_letters(letters)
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
    // The headers are Latin captions: they keep a Latin font when the entries are Hindi.
    m_list->header()->setFont(captionFont.value_or(window.font()));

    m_box.keys().keyUp = [this] { Refresh(); };
    m_list->onDblClick = [this] { Pick(); };
    m_box.installEventFilter(this);
    m_list->installEventFilter(this);
}

bool SuggestionPopup::eventFilter(QObject* watched, QEvent* event)
{
    // A key held while the focus leaves is released elsewhere.
    if (watched == &m_box && event->type() == QEvent::FocusOut)
        m_pressed.clear();
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (watched == &m_box)
        return press ? boxKeyPress(key) : boxKeyRelease(key);
    if (watched == m_list && press)
        return listKeyPress(key);
    return false;
}

// Down goes into a shown list, on its first line.
bool SuggestionPopup::boxKeyPress(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Down && m_frame->isVisible() && m_list->entryCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->setFocus(Qt::OtherFocusReason);
        return true;
    }
    m_pressed.insert(event.key());
    return false;
}

bool SuggestionPopup::boxKeyRelease(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return false;
    // Pressed where the focus was before, such as Enter on a line of the list or on a message
    // box: the box gets no key release of it, and so no refresh.
    return !m_pressed.remove(event.key());
}

// The list takes these keys itself: Enter must not reach the window, where it presses Find.
bool SuggestionPopup::listKeyPress(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The line the cursor is on, also when it came there without being selected.
        if (QTreeWidgetItem* line = m_list->currentItem()) {
            line->setSelected(true);
            ui::runEvent([this] { Pick(); });
        }
        return true;
    case Qt::Key_Escape:
        returnToBox();
        m_frame->hide();
        return true;
    default:
        return false;
    }
}

void SuggestionPopup::returnToBox()
{
    m_box.setFocus(Qt::OtherFocusReason);
    m_box.setCursorPosition(int(m_box.text().size()));
}

void SuggestionPopup::Refresh()
{
    const QString beginning = TrimSpaces(m_box.text());
    if (m_failedText) {
        if (*m_failedText == beginning)
            return;
        m_failedText.reset();
    }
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
        reportFailure(beginning, error.number(), error.description());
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
        reportFailure(beginning, error.number(), error.description());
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
    Module1::SqlText
        = city ? Queries::citySuggestions(beginning, m_letters) : Queries::stateSuggestions(beginning, m_letters);
    std::optional<RecordError> failure;
    std::optional<Recordset> rows = Module1::OpenRecordset(Module1::SqlText, failure);
    // The query's own failure was shown already; the refresh reports it under its number.
    if (!rows)
        throw RecordError(failure ? failure->number() : SqlError::Misuse, Messages::suggestionsUnread());
    if (rows->recordCount() <= 0)
        return false;

    m_frame->show();
    m_frame->raise();
    // The frame may stand over the box: the text being typed stays in sight above it.
    m_box.raise();
    m_frame->place(m_placement.height, m_placement.left, m_placement.top, m_placement.width);
    QStringList values;
    values.reserve(rows->recordCount());
    const QString column = city ? QStringLiteral("City") : QStringLiteral("State");
    for (; !rows->eof(); rows->moveNext())
        values.append(TrimSpaces(ValueText(rows->value(column))));
    m_list->setEntries(values);
    return true;
}

void SuggestionPopup::reportFailure(const QString& beginning, qint64 number, const QString& description)
{
    m_failedText = beginning;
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
    // The operator types on in the box. It takes the focus before the list that had it hides,
    // which would hand it to the next control.
    returnToBox();
    if (selected > 0)
        m_frame->hide();
}
