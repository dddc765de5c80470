#include "hindi/Cp1252.h"

namespace hindi {

namespace {

// 0x80 to 0x9F; the unassigned 0x81, 0x8D, 0x8F, 0x90 and 0x9D stay as their Latin-1 controls.
constexpr char32_t upperControls[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

} // namespace

int cp1252Code(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return int(character);
    for (int i = 0; i < 32; ++i) {
        if (upperControls[i] == character)
            return 0x80 + i;
    }
    return -1;
}

char32_t cp1252Character(int code)
{
    if (code >= 0x80 && code <= 0x9F)
        return upperControls[code - 0x80];
    return char32_t(code & 0xFF);
}

} // namespace hindi
