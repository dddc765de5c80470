#pragma once

#include <QString>

#include <optional>
#include <vector>

// `kalvora export` to CSV, and to vCard with the directory's photos, against its floor: the same
// rows read through the bare SQLite C API (one statement, every column, the photos of the records
// that have one) and the same bytes written with plain buffered writes. And the peak memory of an
// export of the largest directory.
struct ExportFigures {
    struct Row {
        QString format;
        int records = 0;
        double ours = 0;
        double floor = 0;
        // Processor time, every thread's: what a machine with no core to spare pays.
        double oursCpu = 0;
        double floorCpu = 0;
    };
    std::vector<Row> rows;
    std::optional<long> oursKb;
    std::optional<long> floorKb;
    QString failure;
};

ExportFigures measureExports(const QString& base, const std::vector<int>& sizes);
void printExports(const ExportFigures& figures);

// The two sides of the memory measurement, each in a child process: an export of every record as
// vCards with their photos, or the same rows and photos read through the floor. Each prints its
// peak resident memory in kB.
int exportMemoryOurs(const QString& home);
int exportMemoryFloor(const QString& home);
