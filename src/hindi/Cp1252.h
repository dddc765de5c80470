#pragma once

#include <QChar>

namespace hindi {

// The Windows-1252 code (0 to 255) of a character, or -1 when the code page lacks it.
int cp1252Code(char32_t character);

// The character of a Windows-1252 code; the five unassigned codes read as Latin-1.
char32_t cp1252Character(int code);

} // namespace hindi
