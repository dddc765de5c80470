#pragma once

#include "Actions.h"

#include <QString>

#include <vector>

// How a check's failure begins when the action does not run on a server yet: the run goes on and
// the table lists it so, and it is measured as soon as it works.
inline constexpr const char* NotOnServerYet = "not on the server yet";

// The bench's actions with the windows on a PostgreSQL server, each against its floor: the
// statements the record layer sent for it, as it sent them, prepared once through libpq and run
// again and again, every value of every row read. Their rows must be those our run got.
std::vector<NamedAction> serverActions(const QString& base);
