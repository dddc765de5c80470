#pragma once

#include "labels/Printed.h"
#include "labels/Sheets.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

class QPainter;

// Pages of labels or of the address list, drawn from records already read.
namespace Labels {

class TextMarks;

enum class Sort { Serial, Name, Pin };

// What the pages look like.
struct Layout {
    const Sheet* sheet = &defaultSheet();
    int start = 1; // the first label position on the first sheet
    bool list = false; // the address list instead of labels
    bool withMobile = false;
    // What was selected, in words, for the list's header.
    QString selectionText = QStringLiteral("All records");
};

struct Outcome {
    qint64 records = 0;
    int pages = 0;
};

// How far the job is; the job stops with Cancelled when the answer is false.
struct Step {
    enum Phase { Reading, Drawing } phase;
    qint64 done;
    qint64 total;
};
using Progress = std::function<bool(const Step&)>;

struct Cancelled { };

// A file that could not be written.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// By PIN (records without one last), then name, then serial number; or by name; or by serial number.
void sort(std::vector<Printed>& records, Sort order);

// The page layout of the pages: the sheet's, or the list's.
QPageLayout pageLayout(const Layout& layout);

// How many pages that many records take.
int pageCount(qint64 records, const Layout& layout);

// Draws the records on the painter's device from its first page on; newPage begins the next page.
// marks, when given, gets the Devanagari texts for the PDF's words.
Outcome draw(QPainter& painter, const std::function<void()>& newPage, const std::vector<Printed>& records,
    const Layout& layout, TextMarks* marks, const Progress& progress = {});

// Writes the PDF at path in full or not at all: a cancelled or failed job leaves what was there.
// Throws WriteError, std::runtime_error (a font missing) and Cancelled.
Outcome writePdf(
    const std::vector<Printed>& records, const Layout& layout, const QString& path, const Progress& progress = {});

// The first page as a picture, dotsPerMm dots to the millimetre, white where nothing is printed.
QImage firstPage(const std::vector<Printed>& records, const Layout& layout, double dotsPerMm);

} // namespace Labels
