#include "windows/EntryKeyRules.h"

#include "windows/FontModes.h"

int EntryKeyRules::Capitals(int keyCode, const QString& fontMode)
{
    if (fontMode == FontModes::Hindi)
        return keyCode;
    if (keyCode >= 'a' && keyCode <= 'z')
        return keyCode - 32;
    // Latin-1 accented small letters; 0xF7 is the division sign.
    if (keyCode >= 0xE0 && keyCode <= 0xFE && keyCode != 0xF7)
        return keyCode - 32;
    switch (keyCode) {
    case 0x9A: // š
        return 0x8A;
    case 0x9C: // œ
        return 0x8C;
    case 0x9E: // ž
        return 0x8E;
    case 0xFF: // ÿ
        return 0x9F;
    default:
        return keyCode;
    }
}

int EntryKeyRules::Digits(int keyCode)
{
    const qint16 code = qint16(keyCode);
    if (code > 45 && (code < 48 || code > 57))
        return 0;
    return keyCode;
}
