#pragma once

#include <QString>

// The Entry window's rules for typed keys; each takes a key code and gives the code the box takes
// (0 swallows the key).
namespace EntryKeyRules {

// Small letters become capitals (a to z, and the Windows-1252 small letters that have one),
// unless the window is in the Hindi font mode.
int Capitals(int keyCode, const QString& fontMode);

// Codes above 45 that are not digits are swallowed: letters, the full stop, the slash and
// everything of the code page's upper half.
int Digits(int keyCode);

} // namespace EntryKeyRules
