#pragma once

#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include "ui/Application.h"
#include "ui/TextBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

// One of the program's windows on a database file of its own, loaded, shown and active, its
// dialogs scripted.
// The control of that object name in the window; the test run fails without one.
template <typename T = QWidget> T* controlIn(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

template <typename Window> struct OpenWindow {
    TestDatabase db;
    ScriptedDialogs dialogs;
    std::unique_ptr<Window> window;
    bool loaded = false;

    // prepare, when given, fills the database file before the window opens it.
    explicit OpenWindow(const std::function<void(TestDatabase&)>& prepare = {})
    {
        if (prepare) {
            db.create();
            prepare(db);
        }
        window = std::make_unique<Window>();
        loaded = ui::runEvent([this] { window->Form_Load(); });
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
    }

    template <typename T = QWidget> T* control(const char* name) const { return controlIn<T>(*window, name); }
    ui::TextBox* box(const char* name) const { return control<ui::TextBox>(name); }

    // The object name of the control that has the focus.
    QString focused() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    // Puts the focus in the control and types the text key by key.
    void type(const char* name, const QString& text) const
    {
        QWidget* w = control(name);
        w->setFocus();
        QTest::keyClicks(w, text);
    }

    // Clicks a button as the operator does. One they could not click fails the test: a click on a
    // disabled button does nothing, and one sent to a hidden button does what no operator can.
    void click(const char* name) const
    {
        auto* button = control<QAbstractButton>(name);
        const QString state = button->isVisible() ? QStringLiteral("disabled") : QStringLiteral("hidden");
        // One verification, so that a test expecting the refusal expects this one.
        QVERIFY2(button->isVisible() && button->isEnabled(),
            qPrintable(QStringLiteral("%1 is %2").arg(QLatin1String(name), state)));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Empties a box and types the text into it.
    void retype(const char* name, const QString& text) const
    {
        box(name)->clear();
        type(name, text);
    }
};
