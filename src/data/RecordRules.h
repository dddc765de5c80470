#pragma once

#include <QString>

// What a record must hold to be stored, wherever it comes from: the windows check a record by
// these rules before saving it, and an import checks each row by them.
namespace RecordRules {

// The first thing a record lacks, in the order the windows ask for it.
enum class Missing { Nothing, Salutation, Name, Address, City };

Missing firstMissing(bool salutationChosen, const QString& name, const QString& address, const QString& city);

// What the windows say of it ("Select Initial", "Name Blank", ...); empty for Nothing.
QString missingText(Missing missing);

// A number field, its name in a message and how many characters its box shows.
struct NumberBox {
    const char* column;
    const char* caption;
    int maxLength;
};
inline constexpr NumberBox Pin{"Pin", "PinCode", 7};
inline constexpr NumberBox Std{"Std", "STD Code", 5};
inline constexpr NumberBox Phone{"Phone", "Phone", 9};
inline constexpr NumberBox Mobile{"Mob", "Mobile", 10};

// The largest picture file stored as a photo, in bytes.
inline constexpr qint64 LargestPicture = 660000;

// How many characters the boxes of the one-line texts take.
inline constexpr int TextLength = 50;

// Why a number cannot be stored from a box that shows maxLength characters: the box would show
// it cut when the record is found again, or it is no finite number. Empty when it fits.
QString numberMisfit(const QString& caption, double value, int maxLength);

} // namespace RecordRules
