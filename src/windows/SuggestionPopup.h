#pragma once

#include "data/Queries.h"

#include <QFont>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QKeyEvent;
class QWidget;
namespace ui {
class Frame;
class ListView;
class TextBox;
} // namespace ui

// The pop-up beside the City or State box that offers the stored values beginning with what
// has been typed. Both windows use it, each with its own placement, letter matching, fonts and
// failure handling. A value is picked with a double click, or from the keyboard: Down in the box
// goes into the list, Up and Down move, Enter or Space picks, Esc closes. The focus is then back
// in the box, after its text.
class SuggestionPopup final : public QObject {
    Q_OBJECT
public:
    enum class Field { City, State };
    enum class Failures {
        Hide, // end the refresh with the pop-up hidden
        ReportAndHide, // show the failure's description and number, then hide
    };
    // The values a refresh gives the frame: Height, Left, Top, Width in twips.
    struct Placement {
        int height;
        int left;
        int top;
        int width;
    };

    // Builds the hidden frame and its list view inside window, and serves box's keys and the
    // list's double clicks and keys.
    // The frame's caption and the list's headers are in captionFont, the entries in entriesFont;
    // either is the window's font unless given.
    SuggestionPopup(QWidget& window, ui::TextBox& box, Field field, Placement placement, Failures failures,
        Queries::LetterCase letters, std::optional<QFont> captionFont = std::nullopt,
        std::optional<QFont> entriesFont = std::nullopt);

    ui::ListView& list() { return *m_list; }

    // After every key release in the box of a key pressed there.
    void Refresh();
    // A double click in the list, or Enter or Space on a line: the chosen value replaces the
    // typed text, and the box has the focus again.
    void Pick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool boxKeyPress(const QKeyEvent& event);
    bool boxKeyRelease(const QKeyEvent& event);
    bool listKeyPress(const QKeyEvent& event);
    void returnToBox();
    void refreshCity(const QString& beginning);
    void refreshState(const QString& beginning);
    // Empties and hides the pop-up.
    void close();
    bool fill(const QString& beginning);
    void reportFailure(const QString& beginning, qint64 number, const QString& description);

    ui::TextBox& m_box;
    Field m_field;
    Placement m_placement;
    Failures m_failures;
    Queries::LetterCase m_letters;
    ui::Frame* m_frame;
    ui::ListView* m_list;
    // The keys pressed in the box and not yet released there. The release of a key pressed
    // elsewhere (in the list, or to answer a message box) refreshes nothing.
    QSet<int> m_pressed;
    // The trimmed text whose refresh failed: its failure was told once, and it is not tried
    // again until the text changes.
    std::optional<QString> m_failedText;
};
