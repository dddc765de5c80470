#pragma once

#include <QString>

namespace ui {

// The family the Hindi texts are stored for: their bytes are Kruti Dev 010 glyph codes.
inline const QString KrutiDevFamily = QStringLiteral("Kruti Dev 010");
// Our free font that draws the same code points as the same Devanagari pieces.
inline const QString HindiFontFamily = QStringLiteral("Kalvora Deva");

// Loads Kalvora Deva (Regular and Bold) from the fonts folder of the program's own files
// (ui/DataFiles.h) and makes it the substitute for Kruti Dev 010: controls keep asking for
// Kruti Dev 010, which still wins where it is installed.
// Needs the application object; later calls do nothing and give the first call's result.
bool registerHindiFont();

} // namespace ui
