#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// What poppler's own tools read from a PDF file: its text, each word's place, its pages, its
// fonts and a page's picture.
namespace PdfReader {

struct Word {
    QString text;
    int page = 0; // from 1
    QRectF mm; // from the page's top left corner, in millimetres
};

// The text of the pages, as pdftotext extracts it for a reader's search and copy.
QString text(const QString& pdf);
// Every word with its box (pdftotext -bbox), page after page.
std::vector<Word> words(const QString& pdf);
int pages(const QString& pdf);
// pdffonts' table: each font's name, type, and whether it is embedded.
QString fonts(const QString& pdf);
// The page drawn by pdftoppm at dpi dots to the inch.
QImage page(const QString& pdf, int page, int dpi);

} // namespace PdfReader
