#pragma once

// What the converter knows of Devanagari itself, beyond the layout table.
namespace hindi::devanagari {

constexpr char16_t Candrabindu = 0x0901;
constexpr char16_t Anusvara = 0x0902;
constexpr char16_t Visarga = 0x0903;
constexpr char16_t A = 0x0905;
constexpr char16_t I = 0x0907;
constexpr char16_t Ii = 0x0908;
constexpr char16_t E = 0x090F;
constexpr char16_t Ra = 0x0930;
constexpr char16_t Nukta = 0x093C;
constexpr char16_t AaSign = 0x093E;
constexpr char16_t ISign = 0x093F;
constexpr char16_t Virama = 0x094D;
constexpr char16_t Danda = 0x0964;
constexpr char16_t DoubleDanda = 0x0965;
constexpr char16_t Zwnj = 0x200C;
constexpr char16_t Zwj = 0x200D;

constexpr bool isDevanagari(char16_t c)
{
    return c >= 0x0900 && c <= 0x097F;
}

constexpr bool isConsonant(char16_t c)
{
    return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F);
}

constexpr bool isIndependentVowel(char16_t c)
{
    return (c >= 0x0904 && c <= 0x0914) || c == 0x0960 || c == 0x0961 || (c >= 0x0972 && c <= 0x0977);
}

// The signs a vowel takes after its letter (ि among them, though it is typed before).
constexpr bool isVowelSign(char16_t c)
{
    return (c >= 0x093A && c <= 0x094C && c != Nukta && c != 0x093D) || c == 0x094E || c == 0x094F
        || (c >= 0x0955 && c <= 0x0957) || c == 0x0962 || c == 0x0963;
}

// The letter a nukta letter is made of: Unicode composes only न, र and ळ with the nukta, and
// excludes क़ to य़ from composition, so NFC keeps those as the letter and the nukta.
constexpr char16_t withoutNukta(char16_t c)
{
    switch (c) {
    case 0x0929:
        return 0x0928;
    case 0x0931:
        return 0x0930;
    case 0x0934:
        return 0x0933;
    case 0x0958:
        return 0x0915;
    case 0x0959:
        return 0x0916;
    case 0x095A:
        return 0x0917;
    case 0x095B:
        return 0x091C;
    case 0x095C:
        return 0x0921;
    case 0x095D:
        return 0x0922;
    case 0x095E:
        return 0x092B;
    case 0x095F:
        return 0x092F;
    default:
        return 0;
    }
}

// The one letter that NFC makes of a letter and the nukta: ऩ, ऱ and ऴ; 0 for the others.
constexpr char16_t withNukta(char16_t c)
{
    switch (c) {
    case 0x0928:
        return 0x0929;
    case 0x0930:
        return 0x0931;
    case 0x0933:
        return 0x0934;
    default:
        return 0;
    }
}

// ङ छ ट ठ ड ढ द ह र stand without the vertical stem at their right: a rakar goes under them and
// a ya-phala after them, where a letter with a stem takes the stroke beside its stem.
constexpr bool hasNoStem(char16_t c)
{
    switch (c) {
    case 0x0919:
    case 0x091B:
    case 0x091F:
    case 0x0920:
    case 0x0921:
    case 0x0922:
    case 0x0926:
    case 0x0939:
    case 0x0930:
        return true;
    default:
        return false;
    }
}

// Whether the half form of a letter is the letter less its stem, so that the aa stem after it
// completes the letter: not for क, फ and ह, whose half forms are cut otherwise.
constexpr bool stemCompletes(char16_t c)
{
    return !hasNoStem(c) && c != 0x0915 && c != 0x092B;
}

// A vowel sign that is drawn as the aa stem and a sign over it, ो as ा and े.
struct SignParts {
    char16_t sign;
    char16_t overStem;
};
constexpr SignParts StemSigns[] = {{0x094B, 0x0947}, {0x094C, 0x0948}, {0x0949, 0x0945}};

constexpr char16_t signOnStem(char16_t over)
{
    for (const SignParts& parts : StemSigns) {
        if (parts.overStem == over)
            return parts.sign;
    }
    return 0;
}

constexpr char16_t signOverStem(char16_t sign)
{
    for (const SignParts& parts : StemSigns) {
        if (parts.sign == sign)
            return parts.overStem;
    }
    return 0;
}

// A vowel drawn as another vowel with a sign: आ is अ with the aa stem, ई is इ with a reph-like hook.
struct VowelParts {
    char16_t vowel;
    char16_t base;
    char16_t sign; // 0 where the reph makes it
};
constexpr VowelParts ComposedVowels[] = {
    {0x0906, A, AaSign},
    {0x0913, A, 0x094B},
    {0x0914, A, 0x094C},
    {0x0911, A, 0x0949},
    {0x0972, A, 0x0945},
    {0x0910, E, 0x0947},
    {0x090D, E, 0x0945},
    {Ii, I, 0},
};

constexpr char16_t composedVowel(char16_t base, char16_t sign)
{
    for (const VowelParts& parts : ComposedVowels) {
        if (parts.base == base && parts.sign == sign)
            return parts.vowel;
    }
    return 0;
}

constexpr const VowelParts* partsOfVowel(char16_t vowel)
{
    for (const VowelParts& parts : ComposedVowels) {
        if (parts.vowel == vowel)
            return &parts;
    }
    return nullptr;
}

} // namespace hindi::devanagari
