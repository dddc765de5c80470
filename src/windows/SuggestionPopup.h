#pragma once

#include <QFont>
#include <QString>

#include <optional>

class QWidget;
namespace ui {
class Frame;
class ListView;
class TextBox;
} // namespace ui

// The pop-up beside the City or State box that offers the stored values beginning with what
// has been typed. Both windows use it, each with its own placement, list font and failure
// handling.
class SuggestionPopup {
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

    // Builds the hidden frame and its list view inside window, and serves box's key releases
    // and the list's double clicks.
    // The entries are in the window's font unless entriesFont is given.
    SuggestionPopup(QWidget& window, ui::TextBox& box, Field field, Placement placement, Failures failures,
        std::optional<QFont> captionFont = std::nullopt, std::optional<QFont> entriesFont = std::nullopt);

    ui::ListView& list() { return *m_list; }

    // After every key release in the box.
    void Refresh();
    // A double click in the list: the chosen value replaces the typed text.
    void Pick();

private:
    void refreshCity(const QString& beginning);
    void refreshState(const QString& beginning);
    // Empties and hides the pop-up.
    void close();
    bool fill(const QString& beginning);
    void reportFailure(qint64 number, const QString& description);

    ui::TextBox& m_box;
    Field m_field;
    Placement m_placement;
    Failures m_failures;
    ui::Frame* m_frame;
    ui::ListView* m_list;
};
