#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Connection;

// Finding records by the beginnings of their words, for the Find window and `kalvora find`.
namespace Find {

// The lines a search shows at most, and how far it counts.
constexpr int MaxLines = 200;
constexpr int CountLimit = 10000;

// One line of the result, each value as the windows show it.
struct Line {
    qint64 serialNumber = 0;
    QString salutation;
    QString name;
    QString city;
    QString state;
    QString mobile;
};

struct Result {
    // Newest first: the highest serial numbers.
    std::vector<Line> lines;
    // The records found, counted up to CountLimit; more says there are more than that.
    int total = 0;
    bool more = false;
};

// The words of a typed text: parted at spaces and control characters.
QStringList wordsOf(const QString& typed);

// The records of which every word matches: a word of digits the beginning of the PIN, phone or
// mobile number, or the serial number exactly; any other word the beginning of a word of the
// name, address, city, district or state. Texts compare as stored, letter for letter.
// Throws RecordError.
Result run(Connection& connection, const QStringList& words);

// The same, where each word is given with the other spellings it stands for (the word first)
// and matches when one of them does.
Result run(Connection& connection, const QList<QStringList>& spellings);

// "1,234 found", or "more than 10,000 found".
QString totalText(const Result& result);

// One word's serial numbers in a bucket narrow what the words before it matched: ids (in any
// order, repeats allowed) become matching for the first word, else what both hold. Scratch is
// the caller's, kept to spare allocations. False when nothing is left.
bool narrow(std::vector<qint64>& matching, std::vector<qint64>& ids, bool firstWord, std::vector<qint64>& scratch);

} // namespace Find
