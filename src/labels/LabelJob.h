#pragma once

#include "data/Selection.h"
#include "labels/Documents.h"

class Connection;
class QPagedPaintDevice;

// Mailing labels and the address list: the one job behind the Labels window and `kalvora labels`.
namespace Labels {

struct Options {
    Selection selection;
    Sort sort = Sort::Pin;
    Layout layout;
};

// A record as labels and lists print it.
Printed printed(const SelectedRecord& record);

// What was chosen, in words, for the list's header: "State उत्तर प्रदेश, city लखनऊ"; Kruti Dev
// values in Unicode, and "All records" when nothing is chosen.
QString selectionText(const QString& state, const QString& city, const QString& category, const QString& subCategory);

// The selected records as they are printed, in the order asked for. Throws RecordError, Cancelled.
std::vector<Printed> read(Connection& connection, const Options& options, const Progress& progress = {});

// Reads the selection and writes its PDF at path, in full or not at all. Throws as read and
// Labels::writePdf do.
Outcome writePdf(Connection& connection, const Options& options, const QString& path, const Progress& progress = {});

// Reads the selection and prints it on a device whose page layout is pageLayout(options.layout),
// its origin at the paper's corner, through a painter begun on it.
Outcome print(Connection& connection, const Options& options, QPagedPaintDevice& device, QPainter& painter,
    const Progress& progress = {});

} // namespace Labels
