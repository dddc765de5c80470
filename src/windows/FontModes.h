#pragma once

#include "ui/HindiFont.h"

#include <QString>

// A window's font mode: the Hindi mode shows and takes text in the Kruti Dev 010 encoding.
namespace FontModes {

inline const QString& Hindi = ui::KrutiDevFamily;
inline const QString LatinPrompt = QStringLiteral("<-Select Init->");
// "Choose" in Kruti Dev 010.
inline const QString HindiPrompt = QStringLiteral("%& PkqU® &%");

} // namespace FontModes
