#pragma once

#include <QFont>
#include <QString>

namespace ui {

// A font asked for by name; the system substitutes a missing one. Text in a script that needs
// no shaping is drawn glyph by glyph from the character map, as Windows draws a box's text:
// the Kruti Dev text is encoded for exactly that, and laying out a box's text costs far less.
QFont font(const QString& family, double pointSize, bool bold = false);

// The same drawing for a font made elsewhere.
QFont unshaped(QFont font);

} // namespace ui
