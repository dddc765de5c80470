#pragma once

#include <span>
#include <string_view>

namespace hindi {

// A code point of the Kruti Dev 010 layout, as src/hindi/KrutiDev010.tsv gives it (compiled in at
// build time by tools/make_hindi_table.py).
struct LayoutRow {
    char16_t code; // the character, as Windows-1252 decodes its byte
    unsigned char byte;
    std::u16string_view reads; // the Unicode text it stands for
    bool typed; // written by the converter; a second way of drawing the same thing is only read
    std::string_view kind; // vowel, consonant, half form, conjunct, vowel sign, sign, Devanagari digit, ...
    std::u16string_view cutFrom; // for a piece drawn as a conjunct less its first letter, that letter
};

// Every row of the table, in its order.
std::span<const LayoutRow> krutiDevLayout();

} // namespace hindi
