#pragma once

#include <QStringList>

namespace Schema {

// The statements that make a new, empty database as the first files were made (version 0): the
// four tables, their indexes and the starter salutations, so that a new user can save a record at
// once. The migrations then bring it up to date.
QStringList creation();

// The statement that fills MstInit with the starter salutations, on either engine.
QString starterSalutations();

// The column definitions of MstReco as made there, which the trash keeps too.
QString recordColumns();

} // namespace Schema
