#include "ui/TextBox.h"

#include "ui/Application.h"
#include "ui/KeyCodes.h"

#include <QKeyEvent>

#include <algorithm>

namespace ui {

namespace {

void pressKey(QKeyEvent* event, const KeyHandlers& keys, const std::function<void(QKeyEvent*)>& basePress)
{
    const KeyDecision decision = decideKeyPress(*event, keys.keyPress);
    if (!decision.pass) {
        event->accept();
        return;
    }
    if (decision.replacementText) {
        QKeyEvent changed(QEvent::KeyPress, Qt::Key_unknown, event->modifiers() & ~Qt::ControlModifier,
            *decision.replacementText, event->isAutoRepeat());
        basePress(&changed);
        event->setAccepted(changed.isAccepted());
        return;
    }
    basePress(event);
}

void releaseKey(QKeyEvent* event, const KeyHandlers& keys)
{
    if (keys.keyUp && !event->isAutoRepeat())
        runEvent(keys.keyUp);
}

// A key that only types text: no Ctrl, Alt or Meta, and nothing but printable characters.
bool typesText(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

} // namespace

TextBox::TextBox(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TextBox::dropHalfCharacters);
}

void TextBox::setText(const QString& text)
{
    QLineEdit::setText(text);
    setCursorPosition(0);
}

// The length limit counts UTF-16 units and may cut a character outside the Basic Multilingual
// Plane in two; the half left over is no character and must not be stored.
void TextBox::dropHalfCharacters(const QString& changed)
{
    QString whole;
    whole.reserve(changed.size());
    for (qsizetype i = 0; i < changed.size(); ++i) {
        const QChar c = changed[i];
        if (c.isHighSurrogate() && i + 1 < changed.size() && changed[i + 1].isLowSurrogate()) {
            whole.append(c);
            whole.append(changed[++i]);
        } else if (!c.isSurrogate()) {
            whole.append(c);
        }
    }
    if (whole.size() == changed.size())
        return;
    const int cursor = qMin(cursorPosition(), int(whole.size()));
    setText(whole);
    setCursorPosition(cursor);
}

bool TextBox::event(QEvent* event)
{
    // A key that types text belongs to the box, not to a shortcut: QLineEdit's answer, given
    // without comparing the key with every standard shortcut first.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        const bool plain = mods == Qt::NoModifier || mods == Qt::ShiftModifier || mods == Qt::KeypadModifier;
        if (plain && !isReadOnly() && key->key() < Qt::Key_Escape && typesText(*key)) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    pressKey(event, m_keys, [this](QKeyEvent* e) {
        // Typing goes straight to insertion, as QLineEdit would do in the end: it first compares
        // the key with every standard shortcut, which costs more than the rest of the key.
        if (!isReadOnly() && typesText(*e)) {
            insert(e->text());
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    });
}

void TextBox::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    releaseKey(event, m_keys);
}

MultiLineTextBox::MultiLineTextBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void MultiLineTextBox::keyPressEvent(QKeyEvent* event)
{
    pressKey(event, m_keys, [this](QKeyEvent* e) { QPlainTextEdit::keyPressEvent(e); });
}

void MultiLineTextBox::keyReleaseEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    releaseKey(event, m_keys);
}

} // namespace ui
