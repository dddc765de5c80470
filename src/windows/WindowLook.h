#pragma once

#include "ui/Twips.h"

#include <QFont>
#include <QKeySequence>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

// What both windows look like beyond their controls.
namespace WindowLook {

// Captions the window "Entry Master", fixes its client size (twips), takes away maximising and
// centres it on the screen when it first shows (unless showBeside shows it).
void setUp(QWidget& window, const char* name, int clientWidth, int clientHeight);

// Makes a control of the window, named and placed in twips; Qt owns it through its parent.
template <typename Control, typename... Args>
Control* place(QWidget* parent, const char* name, const QFont& font, const QRect& twips, Args&&... args)
{
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setFont(font);
    control->setGeometry(ui::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return control;
}

// Shows the window for the first time on the anchor's screen, beside the anchor so that both
// stay in sight: to its right where the screen has room, else to its left, top edges aligned.
// With room on neither side but for both side by side, the anchor moves to make that room;
// on a screen too small for both the window is centred as setUp's windows are.
void showBeside(QWidget& window, QWidget& anchor);

// A quiet gradient behind the controls, in place of a background picture.
void paintBackground(QWidget& window);

// A key of the window that runs run under the program's guard, wherever the focus is in it.
void addKey(QWidget& window, const QKeySequence& key, std::function<void()> run);

// The program's one window of the kind Window (made with args on first use), shown beside
// anchor, or brought to the front when it is open already. Closing it deletes it.
template <typename Window, typename... Args> Window& openOnce(QWidget& anchor, Args&&... args)
{
    static QPointer<Window> window;
    if (!window) {
        auto made = std::make_unique<Window>(std::forward<Args>(args)...);
        made->setAttribute(Qt::WA_DeleteOnClose);
        window = made.release();
        showBeside(*window, anchor);
    } else {
        window->show();
        window->raise();
    }
    window->activateWindow();
    return *window;
}

} // namespace WindowLook
