#include "ui/KeyCodes.h"

#include "hindi/Cp1252.h"
#include "ui/Application.h"

#include <QKeyEvent>

namespace ui {

std::optional<int> keyCode(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const int key = event.key();
    // Some keyboards report AltGr as Ctrl with Alt; it types a character.
    const bool control = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    if (control && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    const QString text = event.text();
    if (text.isEmpty() || control)
        return std::nullopt;
    const char32_t character = text.toUcs4().value(0);
    if (character < 0x20 || character == 0x7F)
        return std::nullopt;
    const int code = hindi::cp1252Code(character);
    return code < 0 ? 63 : code;
}

QString textOfCode(int code)
{
    const char32_t character = hindi::cp1252Character(code);
    return QString::fromUcs4(&character, 1);
}

KeyDecision decideKeyPress(const QKeyEvent& event, const std::function<int(int)>& handler)
{
    const std::optional<int> code = keyCode(event);
    if (!code || !handler)
        return {};
    int result = *code;
    if (!runEvent([&] { result = handler(*code); }))
        return {false, std::nullopt};
    // The handler sees and returns a signed 16-bit code, as key codes always were.
    result = qint16(result);
    if (result == 0)
        return {false, std::nullopt};
    if (result == *code)
        return {};
    if (result < 32 || result > 255)
        return {false, std::nullopt};
    return {true, textOfCode(result)};
}

} // namespace ui
