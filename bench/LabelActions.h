#pragma once

#include "Actions.h"

#include <QString>

#include <vector>

// The labels and the address list of the state of about 30,000 records at a million, as a PDF
// file, against their floor: the same texts drawn with QPainter on a QPdfWriter, in the same fonts
// and places, each text once, with no fitting.
std::vector<NamedAction> labelActions(const QString& base);

// The peak resident memory of a child writing that state's labels, in kB on standard output.
int peakMemoryLabels(const QString& home);
