// The text conversions and the key rules on any input: never a crash, and their promises hold.
#include "data/Conversions.h"
#include "hindi/Cp1252.h"
#include "windows/EntryKeyRules.h"
#include "windows/FontModes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Unlike assert, this still stops a build with NDEBUG, and the trap is a crash that the fuzzer
// reports together with the input.
void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input has no terminating NUL, so its size goes along; fromUtf8 turns invalid bytes into
    // U+FFFD, so each input gives a text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const double number = TextToNumber(text);
    require(!std::isnan(number));
    NumberText(number);
    RoundToInt16(number);
    if (const std::optional<qint32> rounded = RoundToInt32(number))
        require(std::fabs(double(*rounded) - number) <= 0.5);
    if (const std::optional<double> whole = WholeTextToNumber(text))
        require(std::isfinite(*whole));

    const QString trimmed = TrimSpaces(text);
    require(!trimmed.startsWith(u' ') && !trimmed.endsWith(u' '));
    const QString stored = StoredText(text);
    // Exactly one space follows the trimmed text, so an input of nothing but spaces must be stored
    // as a single space.
    require(stored.endsWith(u' ') && stored.chopped(1) == trimmed);

    // A byte pairs with the next one as low and high byte: 0xFF 0xFF gives -1. The last byte
    // stands alone, as 0 to 255.
    for (size_t i = 0; i < size; ++i) {
        // Key codes arrive as signed 16-bit numbers.
        const int code = i + 1 < size ? int(qint16(data[i] | (data[i + 1] << 8))) : data[i];
        const int capital = EntryKeyRules::Capitals(code, QString());
        require(capital == code || (capital >= 0 && capital <= 255));
        require(EntryKeyRules::Capitals(code, FontModes::Hindi) == code);
        const int digit = EntryKeyRules::Digits(code);
        require(digit == 0 || digit == code);
        const int byte = data[i];
        require(hindi::cp1252Code(hindi::cp1252Character(byte)) == byte);
    }
    return 0;
}
