#pragma once

#include "data/RecordRules.h"

#include <QString>

class Recordset;

namespace SavePic {

// The largest picture file stored, in bytes, and the pieces it is copied in.
constexpr qint64 LargestPicture = RecordRules::LargestPicture;
constexpr qint64 PieceSize = 100000;

// Copies the picture file into Pic of the recordset's current row, the remainder of the
// piece size first and then whole pieces, and its length into PicLen. The row is not saved.
// Refusals and failures are shown here; the result says whether the picture was stored.
bool StorePicture(Recordset& photoSet, const QString& path);

} // namespace SavePic
