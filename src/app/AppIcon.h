#pragma once

#include <QIcon>

// The program's icon, an address card, at each size the desktop theme has it.
QIcon appIcon();
