/*
 * Times the program's record export against a floor that reads the same rows straight through
 * SQLite and writes the same bytes, then measures the peak memory of both in child processes. For
 * each size and format the program exports once untimed; the file it leaves is mapped, and its
 * bytes are what the floor writes, so that export has to come before a floor run. Both sides must
 * read the expected number of records before their times are taken. The medians are gathered as
 * figures, which are then printed as a Markdown table with the limits they are held to.
 */
#include "ExportBench.h"

#include "Directory.h"
#include "Floor.h"
#include "Memory.h"

#include "data/Connection.h"
#include "exchange/Export.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// The columns our export reads, in one statement over the whole table.
constexpr const char* FloorRows
    = "SELECT Id, Init, Nm, Addres, City, Dist, State, Pin, Std, Phone, Mob, CategoryId1, CategoryId2, email, webside,"
      " EXISTS (SELECT 1 FROM MstPic WHERE MstPic.Code = MstReco.Id) AS HasPhoto, InitId FROM MstReco ORDER BY Id";
constexpr const char* FloorPhoto = "SELECT Pic FROM MstPic WHERE Code = ?";

constexpr std::size_t Piece = 1 << 16;

double seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of the run, on every thread of the process.
double processorSeconds(const std::function<void()>& run)
{
    auto now = [] {
        timespec time{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
    };
    const double start = now();
    run();
    return now() - start;
}

// Takes its values by copy, so sorting leaves the caller's list in its order. Five values give the
// third smallest; four would give the mean of the second and third. The list must hold at least
// one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString databaseOf(const QString& home)
{
    return home + QStringLiteral("/kalvora/Kalvora.db");
}

// The label in the table also selects the export: "CSV, texts as stored" gives CSV with
// keepAsStored set, and a label that does not begin with CSV, such as "vCard", gives vCard 4.
// Rewording a label can therefore change what is measured.
exchange::ExportOptions optionsFor(const QString& format)
{
    exchange::ExportOptions options;
    options.format
        = format.startsWith(QStringLiteral("CSV")) ? exchange::ExportFormat::Csv : exchange::ExportFormat::VCard4;
    options.keepAsStored = format.contains(QStringLiteral("as stored"));
    return options;
}

// Every row and photo read through the bare C API; between rows, bytes of output handed to write
// (the share of the output that many rows make). Returns the rows read.
qint64 floorRead(const QString& path, bool photos, qint64 outputSize, const std::function<void(qint64, qint64)>& write)
{
    Floor floor(path);
    sqlite3_stmt* rows = floor.prepare(FloorRows).handle();
    sqlite3_stmt* photo = floor.prepare(FloorPhoto).handle();
    const qint64 total = floor.prepare("SELECT COUNT(*) FROM MstReco").rows().front().front().toLongLong();
    qint64 read = 0;
    qint64 written = 0;
    std::size_t bytes = 0;
    sqlite3_reset(rows);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(rows); ++column) {
            // Each value is fetched and counted into bytes, so the reads have a use and a run that
            // fetched nothing can be told at the end.
            if (sqlite3_column_type(rows, column) == SQLITE_TEXT)
                bytes
                    += std::size_t(sqlite3_column_bytes(rows, column)) + (sqlite3_column_text(rows, column) != nullptr);
            else
                bytes += std::size_t(sqlite3_column_double(rows, column) != 0);
        }
        // Column 15, counted from 0, is HasPhoto; the photo query runs only for records that have
        // one.
        if (photos && sqlite3_column_int(rows, 15)) {
            sqlite3_bind_int64(photo, 1, sqlite3_column_int64(rows, 0));
            if (sqlite3_step(photo) == SQLITE_ROW)
                bytes += std::size_t(sqlite3_column_bytes(photo, 0)) + (sqlite3_column_blob(photo, 0) != nullptr);
            // SQLite refuses to bind to a statement that has been stepped and not reset.
            sqlite3_reset(photo);
        }
        ++read;
        // The output is shared out by rows read. With 5,000,000 bytes and 2,500 rows, the calls
        // come at rows 1,000, 2,000 and 2,500 and write 2,000,000, 2,000,000 and 1,000,000 bytes.
        // Taking each piece as the difference from what is already written keeps rounding from
        // losing bytes.
        if (read % 1000 == 0 || read == total) {
            const qint64 upTo = total ? outputSize * read / total : outputSize;
            write(written, upTo - written);
            written = upTo;
        }
    }
    sqlite3_reset(rows);
    if (bytes == 0)
        floor.fail("no rows");
    return read;
}

} // namespace

ExportFigures measureExports(const QString& base, const std::vector<int>& sizes)
{
    ExportFigures figures;
    for (const int records : sizes) {
        const QString home = Directory::ensure(base, records);
        const QString path = databaseOf(home);
        for (const QString& format :
            {QStringLiteral("CSV"), QStringLiteral("CSV, texts as stored"), QStringLiteral("vCard with photos")}) {
            const QString ours = base + QStringLiteral("/export-ours.out");
            const QString floorOut = base + QStringLiteral("/export-floor.out");
            qint64 written = 0;
            // Opens its own connection on each run, as floorRead opens its own Floor, so both
            // times include opening the database.
            auto runOurs = [&] {
                Connection connection;
                connection.open(path);
                written = exchange::exportRecords(connection, Selection{}, optionsFor(format), ours).records;
            };
            runOurs();
            QFile output(ours);
            if (!output.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(ours));
            const qint64 size = output.size();
            const uchar* bytes = output.map(0, size);
            if (!bytes)
                qFatal("cannot map %s", qPrintable(ours));
            qint64 floorRows = 0;
            auto runFloor = [&] {
                std::FILE* file = std::fopen(QFile::encodeName(floorOut).constData(), "wb");
                std::vector<char> buffer(Piece);
                // setvbuf has to come before the first write, and its buffer has to outlive the
                // file: fclose below flushes it while the vector still exists.
                std::setvbuf(file, buffer.data(), _IOFBF, Piece);
                floorRows = floorRead(path, format.startsWith(QStringLiteral("vCard")), size,
                    [&](qint64 at, qint64 count) { std::fwrite(bytes + at, 1, std::size_t(count), file); });
                std::fclose(file);
            };
            runFloor();
            // Times are worth comparing only when both sides handled every record. A difference
            // ends the measuring here, with the rows gathered so far kept.
            if (floorRows != written || written != records) {
                figures.failure = QStringLiteral("%1 at %2: ours wrote %3 records, the floor read %4")
                                      .arg(format)
                                      .arg(records)
                                      .arg(written)
                                      .arg(floorRows);
                return figures;
            }
            std::vector<double> oursTimes;
            std::vector<double> floorTimes;
            std::vector<double> oursCpu;
            std::vector<double> floorCpu;
            // One run gives both figures: the wall clock is read inside the processor clock's
            // span.
            auto measure = [](const std::function<void()>& run, std::vector<double>& times, std::vector<double>& cpu) {
                cpu.push_back(processorSeconds([&] { times.push_back(seconds(run)); }));
            };
            const int repetitions = records >= 1000000 ? 3 : 5;
            for (int i = 0; i < repetitions; ++i) {
                // The sides take turns at going first, so that a warm cache or a slow drift of the
                // machine does not always favour the same one. The count of repetitions is odd,
                // which makes the median a time that was really measured.
                if (i % 2) {
                    measure(runOurs, oursTimes, oursCpu);
                    measure(runFloor, floorTimes, floorCpu);
                } else {
                    measure(runFloor, floorTimes, floorCpu);
                    measure(runOurs, oursTimes, oursCpu);
                }
            }
            output.unmap(const_cast<uchar*>(bytes));
            QFile::remove(ours);
            QFile::remove(floorOut);
            figures.rows.push_back(
                {format, records, median(oursTimes), median(floorTimes), median(oursCpu), median(floorCpu)});
            std::fprintf(stderr, "  Export: %s, %d: ratio %.2f, processor time %.2f\n", qPrintable(format), records,
                figures.rows.back().ours / figures.rows.back().floor,
                figures.rows.back().oursCpu / figures.rows.back().floorCpu);
        }
    }
    // The largest size is looked up by value, so sizes may come in any order here, but must not be
    // empty.
    const QString largest = Directory::ensure(base, *std::max_element(sizes.begin(), sizes.end()));
    figures.oursKb = childPeak("export-memory", largest);
    figures.floorKb = childPeak("export-memory-floor", largest);
    if (!figures.oursKb || !figures.floorKb)
        figures.failure = QStringLiteral("the peak memory of an export could not be measured");
    return figures;
}

int exportMemoryOurs(const QString& home)
{
    Connection connection;
    connection.open(databaseOf(home));
    const QString out = home + QStringLiteral("/../export-memory.vcf");
    const exchange::ExportSummary summary
        = exchange::exportRecords(connection, Selection{}, optionsFor(QStringLiteral("vCard")), out);
    QFile::remove(out);
    // An export without records prints no figure and ends with 1.
    if (summary.records == 0)
        return 1;
    std::printf("%ld\n", peakKb());
    return 0;
}

int exportMemoryFloor(const QString& home)
{
    // With an output size of 0 the write calls carry no bytes: this side measures reading alone.
    if (floorRead(databaseOf(home), true, 0, [](qint64, qint64) {}) == 0)
        return 1;
    std::printf("%ld\n", peakKb());
    return 0;
}

void printExports(const ExportFigures& figures)
{
    std::printf("\n### Export\n\n| Export | N | ours | floor | ratio | ours per record ÷ at %d | processor time: ours "
                "| floor | ratio |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n",
        figures.rows.empty() ? 0 : figures.rows.front().records);
    for (const ExportFigures::Row& row : figures.rows) {
        double perRecordAtSmallest = 0;
        // The first row of a format is its yardstick, the smallest size when sizes were given in
        // ascending order. At 0.2 s for 10,000 records and 3 s for 100,000, the larger row shows
        // 1.50×.
        for (const ExportFigures::Row& first : figures.rows) {
            if (first.format == row.format) {
                perRecordAtSmallest = first.ours / first.records;
                break;
            }
        }
        std::printf("| %s | %d | %.3f s | %.3f s | %.2f× | %.2f× | %.3f s | %.3f s | %.2f× |\n", qPrintable(row.format),
            row.records, row.ours, row.floor, row.ours / row.floor, (row.ours / row.records) / perRecordAtSmallest,
            row.oursCpu, row.floorCpu, row.oursCpu / row.floorCpu);
    }
    if (figures.oursKb && figures.floorKb) {
        std::printf(
            "| Peak memory: vCard export with photos, the largest directory | | %.1f MB | %.1f MB | %.2f× | | | | |\n",
            double(*figures.oursKb) / 1024, double(*figures.floorKb) / 1024,
            double(*figures.oursKb) / double(*figures.floorKb));
    }
    std::vector<std::string> over;
    int largest = 0;
    for (const ExportFigures::Row& row : figures.rows)
        largest = std::max(largest, row.records);
    for (const ExportFigures::Row& row : figures.rows) {
        // Only the largest size is judged, and exactly 1.5× still passes.
        if (row.records == largest && row.ours > 1.5 * row.floor)
            over.push_back(qPrintable(QStringLiteral("%1 %2×").arg(row.format).arg(row.ours / row.floor, 0, 'f', 2)));
    }
    std::printf(
        "- exports at most 1.5× the floor at %d records: %s\n", largest, over.empty() ? "met by both" : "missed by");
    for (const std::string& text : over)
        std::printf("  - %s\n", text.c_str());
    if (figures.oursKb)
        std::printf("- an export's peak memory under 100 MB: %.1f MB, %s\n", double(*figures.oursKb) / 1024,
            *figures.oursKb < 100 * 1024 ? "met" : "missed");
    if (!figures.failure.isEmpty())
        std::printf("- failed: %s\n", qPrintable(figures.failure));
}
