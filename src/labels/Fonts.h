#pragma once

#include <QFont>

// The free fonts the labels and lists are printed in, loaded from their Debian packages so that
// the PDF embeds exactly these: Liberation Sans for Latin, Noto Sans Devanagari for Hindi.
namespace Labels {

// Throws std::runtime_error naming the package of a font file that is missing.
void loadFonts();

// Devanagari texts in Noto Sans Devanagari, any Latin letters among them in Liberation Sans.
QFont printFont(bool devanagari, double pointSize, bool bold = false);

} // namespace Labels
