#pragma once

#include <QString>

// Unicode Devanagari typed or pasted where Kruti Dev 010 text is searched: the text the files
// store for it. The conversion belongs to the hindi library; until the build has it, converts()
// says no and the text stays as it came.
namespace DevanagariInput {

bool converts();
QString toKrutiDev(const QString& text);

} // namespace DevanagariInput
