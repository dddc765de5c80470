#pragma once

#include "World.h"

// Every name and address of the directory's Kruti Dev records to Unicode, against the floor of
// copying the same characters.
Action hindiToUnicode(World& w);
