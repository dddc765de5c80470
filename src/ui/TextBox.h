#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace ui {

// What a text box hands to its window: each typed character's code before the box takes it
// (the handler may change it, or swallow the key with 0), and every key release.
struct KeyHandlers {
    std::function<int(int code)> keyPress;
    std::function<void()> keyUp;
};

// A one-line text box. Its maximum length also cuts text put in from code.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    void setLocked(bool locked) { setReadOnly(locked); }
    KeyHandlers& keys() { return m_keys; }
    // Text put in from code shows from its beginning, however long it is.
    void setText(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void dropHalfCharacters(const QString& changed);

    KeyHandlers m_keys;
};

// A text box of several lines: Enter starts a new line, Tab moves on to the next control.
class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineTextBox(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    KeyHandlers& keys() { return m_keys; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    KeyHandlers m_keys;
};

} // namespace ui
