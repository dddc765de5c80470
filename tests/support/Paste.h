#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

// Pastes text into a box of a window with Ctrl+V, as an operator would: the way text that no
// key types (Unicode Devanagari, control characters) reaches a box.
template <typename Window> void paste(const Window& w, const char* box, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QWidget* control = w.control(box);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
}
