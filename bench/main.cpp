// kalvora-bench: every operator action of the program against its floor, the same result
// through the bare SQLite C API, at several directory sizes. Our run and the floor's alternate
// in one process, so that their ratio holds on a busy machine.

#include "Actions.h"
#include "Directory.h"
#include "ExportBench.h"
#include "FindActions.h"
#include "ImportCsv.h"
#include "LabelActions.h"
#include "Memory.h"
#include "Server.h"
#include "ServerActions.h"
#include "World.h"

#include "data/Connection.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace {

// records and repetitions are read by the same index: repetitions[s] runs are made at records[s]
// records, so 101 at 10,000 by default. main lengthens repetitions when it is the shorter list.
struct Options {
    std::vector<int> records = {10000, 100000, 1000000};
    // Few at a million records: a state listing there reads 30,000 rows each time.
    std::vector<int> repetitions = {101, 51, 15};
    QString data;
    // The rows of the CSV import measured; none: as many as the largest directory has records.
    int importRows = 0;
    // Only the export measured, at the sizes asked for.
    bool exportOnly = false;
    // Only the actions on a PostgreSQL server of the benchmark's own, at 100,000 records unless
    // other sizes are asked for.
    bool server = false;
    // Whether the option was typed, which the values alone cannot tell. Unless these are set,
    // runServer puts a single size and count of its own in place of the defaults.
    bool recordsGiven = false;
    bool repetitionsGiven = false;
};

// One line of the printed tables, its times medians in seconds. With an error the times stay 0, so
// error is tested before anything is divided by them.
struct Row {
    std::string action;
    int records = 0;
    double ours = 0;
    double floor = 0;
    double bare = 0; // none for an action that fills no window
    std::string error;
};

// Becomes exit code 1 once the tables are printed, so one failure does not stop the other
// measurements. An action that is not on the server yet leaves it alone.
bool g_failed = false;
// Points to the Answers that lives in main or runServer. measure dereferences it, so it is set
// before the benchmarks run.
Answers* g_answers = nullptr;
// Kept from one benchmark to the next, since loading the windows again for each action would be
// slow.
std::unique_ptr<World> g_world;
// The database of each size on the server, when the actions run there.
std::map<int, QString> g_serverDatabases;

// Gives the world of a size, building one when the size or the server's address differs from the
// world kept. The reference holds until a call for another size, so nothing may keep it beyond its
// benchmark.
World& worldOf(const QString& base, int records)
{
    const QString server = g_serverDatabases.count(records) ? g_serverDatabases[records] : QString();
    if (!g_world || g_world->records != records || g_world->server != server) {
        // The old world has to be gone before the new one is built: its destructor closes the
        // program's database and resets the chosen one, which would undo what the new constructor
        // had just set.
        g_world.reset();
        std::fprintf(stderr, "directory of %d records%s...\n", records, server.isEmpty() ? "" : " on the server");
        g_world = std::make_unique<World>(base, records, server);
    }
    return *g_world;
}

// Sorts its own copy, so the caller's times keep their order. The list must not be empty. The
// times 1, 2, 3 and 10 give (2 + 3) / 2 = 2.5, and one slow run hardly moves the result.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The steady clock does not jump when the system's time is set, so a difference of two readings
// can be trusted as a duration.
double seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Checks one action at one size, warms up both sides, times them in turns and leaves the medians
// in the counters. The check comes first because a ratio between sides with different results
// would mean nothing.
void measure(benchmark::State& state, const QString& base, const NamedAction& named)
{
    const int records = int(state.range(0));
    World& world = worldOf(base, records);
    Answers& answers = *g_answers;
    Action action = named.make(world);

    QString failure = action.check ? action.check() : QString();
    // A check can pass while the program met an error that it did not report. Taking that error
    // also clears it, so the take at the end tells of the runs made after this point.
    if (failure.isEmpty())
        failure = answers.takeFailure();
    if (failure.startsWith(QLatin1String(NotOnServerYet))) {
        // Another part of the program is still to be made to work there: listed, not failed.
        state.SkipWithError(qPrintable(failure));
        return;
    }
    if (!failure.isEmpty()) {
        g_failed = true;
        state.SkipWithError(qPrintable(QStringLiteral("check failed: ") + failure));
        return;
    }

    // One timed run of a side: its preparation before and Qt's layout and painting after are untimed.
    // Each run starts from the window ready for the action and painted.
    auto ready = [&](const std::function<void(int)>& prepare, int sample) {
        if (prepare)
            prepare(sample);
        QCoreApplication::processEvents();
    };
    // The clock stops before the events and the tidy, so neither counts. The events come first,
    // while the rows the run added are still stored.
    auto timed = [&](const std::function<void(int)>& prepare, const std::function<void(int)>& run, int sample) {
        ready(prepare, sample);
        const double t = seconds([&] { run(sample); });
        QCoreApplication::processEvents();
        if (action.tidy)
            action.tidy();
        return t;
    };
    auto ours = [&](int sample) { return timed(action.prepare, action.ours, sample); };
    auto floor = [&](int sample) {
        // From the state our run starts from.
        ready(action.prepare, sample);
        // Unlike in timed, no events are processed after the run; anything queued is handled by
        // the next call of ready, before its clock starts.
        const double t = seconds([&] { action.floor(sample); });
        if (action.tidy)
            action.tidy();
        return t;
    };
    auto bare = [&](int sample) { return timed(action.barePrepare, action.bare, sample); };
    // One sample of two sides; who goes first alternates too.
    auto inTurn = [](auto& first, auto& second, int sample) {
        // Whichever side runs first, the pair holds first's time and then second's. Odd samples
        // start with first and even ones with second, so neither side keeps the advantage of
        // caches the other has warmed.
        std::pair<double, double> times;
        if (sample % 2) {
            times.first = first(sample);
            times.second = second(sample);
        } else {
            times.second = second(sample);
            times.first = first(sample);
        }
        return times;
    };
    // Once each before measuring: the statements prepared, the pages read.
    ours(0);
    floor(0);

    std::vector<double> oursTimes;
    std::vector<double> floorTimes;
    for (auto _ : state) {
        // The samples count from 1, as 0 was the warm-up. The number picks both the order of the
        // sides and the sample the action works on.
        const auto [o, f] = inTurn(ours, floor, int(oursTimes.size()) + 1);
        oursTimes.push_back(o);
        floorTimes.push_back(f);
        // The library is given our time alone, as UseManualTime asks. The printed tables do not
        // use it: they read the counters set below.
        state.SetIterationTime(o);
    }
    // The plain Qt widgets take turns with the floor on their own, after ours, so that our
    // measurement runs as it would without them; each side is then read against its own floor.
    double bareOverFloor = 0;
    // Without plain widgets bareOverFloor stays 0, and so does the counter made from it; bareCells
    // and printBareTarget take that as nothing to show.
    if (action.bare) {
        bare(0);
        std::vector<double> bareTimes;
        std::vector<double> bareFloorTimes;
        // As many turns as ours had, so that both floor medians come from the same number of runs.
        for (std::size_t i = 0; i < oursTimes.size(); ++i) {
            const auto [b, f] = inTurn(bare, floor, int(i) + 1);
            bareTimes.push_back(b);
            bareFloorTimes.push_back(f);
        }
        // If the widgets take 6 ms and the floor beside them 3 ms, this is 2. With a floor of 4 ms
        // in the turns with ours, the counter becomes 8 ms, which can be compared with our time.
        bareOverFloor = median(bareTimes) / median(bareFloorTimes);
    }
    // An error met while timing spoils the figures, since a run that broke off may look fast. The
    // action is reported as failed and gets no counters.
    if (const QString late = answers.takeFailure(); !late.isEmpty()) {
        g_failed = true;
        state.SkipWithError(qPrintable(late));
        return;
    }
    // TableReporter looks up ours, floor and bare by these names with at(), which throws when one
    // is missing, so the names must agree.
    state.counters["ours"] = median(oursTimes);
    state.counters["floor"] = median(floorTimes);
    state.counters["ratio"] = median(oursTimes) / median(floorTimes);
    // floor + bare Qt, in the measure of our run's floor
    state.counters["bare"] = bareOverFloor * median(floorTimes);
}

// Keeps every run for the one table printed at the end, and shows progress meanwhile.
class TableReporter final : public benchmark::BenchmarkReporter {
public:
    // Called before the first benchmark. Returning false would make the library run none of them.
    bool ReportContext(const Context& context) override
    {
        cpus = context.cpu_info.num_cpus;
        return true;
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            Row row;
            row.action = run.run_name.function_name;
            // The benchmarks are registered with a single Arg, so the argument text is just the
            // record count, such as "100000".
            row.records = std::stoi(run.run_name.args);
            // A run that ended in SkipWithError has no counters, so it must not reach the at()
            // calls below.
            if (run.error_occurred) {
                row.error = run.error_message;
                std::fprintf(stderr, "  %s, %d: %s: %s\n", row.action.c_str(), row.records,
                    row.error.rfind(NotOnServerYet, 0) == 0 ? "skipped" : "FAILED", row.error.c_str());
            } else {
                row.ours = run.counters.at("ours").value;
                row.floor = run.counters.at("floor").value;
                row.bare = run.counters.at("bare").value;
                std::fprintf(stderr, "  %s, %d: ratio %.2f\n", row.action.c_str(), row.records, row.ours / row.floor);
            }
            // Failed and skipped runs are kept too, so that the tables can list them with their
            // reason.
            rows.push_back(row);
        }
    }

    int cpus = 0;
    std::vector<Row> rows;
};

std::string timeText(double s)
{
    char text[32];
    // Chooses the unit and then the decimals, to keep about three digits: 0.00000123 s gives 1.23
    // µs, 0.0000456 s gives 45.6 µs and 0.0123 s gives 12.3 ms.
    if (s < 1e-3)
        std::snprintf(text, sizeof text, "%.*f µs", s < 1e-5 ? 2 : s < 1e-4 ? 1 : 0, s * 1e6);
    else if (s < 1)
        std::snprintf(text, sizeof text, "%.*f ms", s < 1e-2 ? 2 : s < 1e-1 ? 1 : 0, s * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

std::string countText(int n)
{
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three. For 10000 that
        // is at i = 2, with three left, giving 10,000; the test of i keeps 100000 from starting
        // with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

// The floor + bare Qt of an action that fills a window, and our run against it; empty for others.
std::pair<std::string, std::string> bareCells(const Row& row)
{
    // The two empty texts leave both table cells blank, and the division below is not reached with
    // a bare of 0.
    if (row.bare <= 0)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.2f×", row.ours / row.bare);
    return {timeText(row.bare), text};
}

// The target of the actions that fill a window, read against the floor + bare Qt.
void printBareTarget(const TableReporter& report, int records)
{
    std::vector<std::string> overBare;
    for (const Row& row : report.rows) {
        // Rows with an error or without plain widgets are passed over before the comparison. Ours
        // at 9 ms against 5 ms is listed as 1.80×; at 7 ms it is 1.40× and within the target.
        if (row.records == records && row.error.empty() && row.bare > 0 && row.ours > 1.5 * row.bare) {
            char text[160];
            std::snprintf(text, sizeof text, "%s %.2f×", row.action.c_str(), row.ours / row.bare);
            overBare.push_back(text);
        }
    }
    std::printf("- the actions that fill a window at most 1.5× the floor + bare Qt: %s\n",
        overBare.empty() ? "met by every one" : "missed by");
    for (const std::string& text : overBare)
        std::printf("  - %s\n", text.c_str());
}

// The peak resident memory of a child running one side of the memory measurement, in kB.
void printTable(
    const TableReporter& report, const Options& options, std::optional<long> oursKb, std::optional<long> floorKb)
{
    // The sizes come as the user typed them, in any order, so the smallest and the largest are
    // looked for rather than taken from the ends. The list must not be empty, which main has made
    // sure of.
    const int smallest = *std::min_element(options.records.begin(), options.records.end());
    const int largest = *std::max_element(options.records.begin(), options.records.end());
    std::map<std::string, double> oursAtSmallest;
    // A pass of its own before printing, because the row at the smallest size may come after the
    // larger ones, as with --records=100000,10000.
    for (const Row& row : report.rows) {
        if (row.records == smallest && row.error.empty())
            oursAtSmallest[row.action] = row.ours;
    }

    std::printf("\nKalvora benchmark: %d cores, SQLite %s, Qt %s, offscreen platform.\n", report.cpus,
        sqlite3_libversion(), qVersion());
    // With the defaults this reads "101 at 10,000, 51 at 100,000, 15 at 1,000,000".
    std::string runs;
    for (std::size_t s = 0; s < options.records.size(); ++s)
        runs += (s ? ", " : "") + std::to_string(options.repetitions[s]) + " at " + countText(options.records[s]);
    std::printf("Medians of %s records; our run, the floor's (the same result through the bare SQLite C API)\n"
                "and, for an action that fills a window, the floor's rows shown in plain Qt widgets (floor + bare\n"
                "Qt) take turns in one process.\n\n",
        runs.c_str());
    std::printf(
        "| Action | N | ours | floor | ratio | floor + bare Qt | ours ÷ floor + bare Qt | ours ÷ ours at %s |\n",
        countText(smallest).c_str());
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& row : report.rows) {
        if (!row.error.empty()) {
            std::printf("| %s | %s | failed: %s | | | | | |\n", row.action.c_str(), countText(row.records).c_str(),
                row.error.c_str());
            continue;
        }
        const auto [bare, overBare] = bareCells(row);
        std::string growth = "";
        // The cell stays empty at the smallest size itself and where the action failed there.
        // Without the count, operator[] would add a 0 and the growth would be a division by it.
        if (row.records != smallest && oursAtSmallest.count(row.action)) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2f×", row.ours / oursAtSmallest[row.action]);
            growth = text;
        }
        std::printf("| %s | %s | %s | %s | %.2f× | %s | %s | %s |\n", row.action.c_str(),
            countText(row.records).c_str(), timeText(row.ours).c_str(), timeText(row.floor).c_str(),
            row.ours / row.floor, bare.c_str(), overBare.c_str(), growth.c_str());
    }
    // The ratio needs both children's figures, so one that is missing turns the whole row into a
    // failure.
    if (oursKb && floorKb) {
        std::printf("| Peak memory: Search window load and a state listing | %s | %.1f MB | %.1f MB | %.2f× | | | |\n",
            countText(largest).c_str(), double(*oursKb) / 1024, double(*floorKb) / 1024,
            double(*oursKb) / double(*floorKb));
    } else {
        std::printf("| Peak memory: Search window load and a state listing | %s | failed | | | | | |\n",
            countText(largest).c_str());
    }

    std::printf("\nTargets at %s records:\n", countText(largest).c_str());
    std::vector<std::string> over;
    for (const Row& row : report.rows) {
        // The table shows every size, but this target is judged at the largest alone. Failed rows
        // are left out, so they appear neither as met nor as missed.
        if (row.records == largest && row.error.empty() && row.ours > 1.5 * row.floor) {
            char text[160];
            std::snprintf(text, sizeof text, "%s %.2f×", row.action.c_str(), row.ours / row.floor);
            over.push_back(text);
        }
    }
    std::printf("- at most 1.5× the floor: %s\n", over.empty() ? "met by every action" : "missed by");
    for (const std::string& text : over)
        std::printf("  - %s\n", text.c_str());
    printBareTarget(report, largest);
    for (const Row& row : report.rows) {
        // Found by its exact name: if the action is renamed, this target silently drops out of the
        // report. With a single size the growth is 1.
        if (row.action == "Search window: state list" && row.records == largest && row.error.empty()
            && oursAtSmallest.count(row.action)) {
            const double growth = row.ours / oursAtSmallest[row.action];
            std::printf("- the Search window's state list at most 2× its cost at %s records: %.2f×, %s\n",
                countText(smallest).c_str(), growth, growth <= 2 ? "met" : "missed");
        }
    }
    // The figure is in kB, so the limit of 100 MB is 102,400, and exactly that much counts as
    // missed.
    if (oursKb)
        std::printf("- peak memory under 100 MB: %.1f MB, %s\n", double(*oursKb) / 1024,
            *oursKb < 100 * 1024 ? "met" : "missed");
}

// The labels' own targets: their memory, and a cost that grows with the labels alone.
void printLabels(const TableReporter& report, const Options& options, std::optional<long> kb)
{
    // The same two sizes as in printTable; when one size was asked for they are equal and each
    // cost below comes out as 1.00×.
    const int smallest = *std::min_element(options.records.begin(), options.records.end());
    const int largest = *std::max_element(options.records.begin(), options.records.end());
    if (kb)
        std::printf("- peak memory writing the labels of %s at %s records under 200 MB: %.1f MB, %s\n",
            qPrintable(Directory::busyState()), countText(largest).c_str(), double(*kb) / 1024,
            *kb < 200 * 1024 ? "met" : "missed");
    else
        std::printf("- peak memory writing the labels: failed\n");
    // The state holds the same share of every directory: its labels grow as the records do.
    std::map<std::string, double> atSmallest;
    for (const Row& row : report.rows) {
        if (row.records == smallest && row.error.empty())
            atSmallest[row.action] = row.ours;
    }
    for (const Row& row : report.rows) {
        if (row.records != largest || !row.error.empty() || row.action.rfind("Labels:", 0) != 0
            || !atSmallest.count(row.action))
            continue;
        // Divides the growth in time by the growth in records. From 10,000 to 1,000,000 records, 2
        // ms becoming 300 ms is 150 / 100 = 1.50× for each label. The cast keeps the size ratio
        // from being cut to a whole number.
        const double perLabel = row.ours / atSmallest[row.action] / (double(largest) / smallest);
        std::printf("- %s: the cost of a label at %s records %.2f× its cost at %s\n", row.action.c_str(),
            countText(largest).c_str(), perLabel, countText(smallest).c_str());
    }
}

// The Find window's own targets: every refresh within one 60 Hz frame, and the word index's
// share of the file and the time its upgrade takes against the bare C API's.
void printFind(const TableReporter& report, int largest, const WordIndexFigures& index)
{
    std::vector<std::string> slow;
    for (const Row& row : report.rows) {
        // The actions are picked by how their name begins, so a new one joins this target when its
        // name starts with "Find window:".
        if (row.records == largest && row.error.empty() && row.action.rfind("Find window:", 0) == 0
            && row.ours > 1.0 / 60) {
            slow.push_back(row.action + " " + timeText(row.ours));
        }
    }
    std::printf("- the Find window's refreshes within one 60 Hz frame (16.7 ms): %s\n",
        slow.empty() ? "met by every one" : "missed by");
    for (const std::string& text : slow)
        std::printf("  - %s\n", text.c_str());
    // The figures below are divided by one another, so a failed measurement ends here. The caller
    // sets the exit code.
    if (!index.failure.isEmpty()) {
        std::printf("- the word index: failed: %s\n", qPrintable(index.failure));
        return;
    }
    // The share is taken against the file without its index: 30 MB of index in a 90 MB file is 30
    // / 60 = 0.50, just met, while the percentage printed beside it is 33% of the whole file.
    const double without = double(index.fileBytes - index.indexBytes);
    const double added = double(index.indexBytes) / without;
    std::printf("- the word index adds at most half of the file's size without it: %.1f MB to %.1f MB (%.2f×; "
                "%.0f%% of the %.1f MB file), %s\n",
        double(index.indexBytes) / 1e6, without / 1e6, added, double(index.indexBytes) / double(index.fileBytes) * 100,
        double(index.fileBytes) / 1e6, added <= 0.5 ? "met" : "missed");
    std::printf("- the upgrade of a %s-record file to the word index: %.1f s, the same index through the bare C API "
                "%.1f s (%.2f×)\n",
        countText(largest).c_str(), index.oursSeconds, index.floorSeconds, index.oursSeconds / index.floorSeconds);
}

// The CSV import: at most twice its floor, and under 100 MB while it runs.
void printImport(const ImportFigures& import)
{
    // Without this return, times that were not measured would go into the ratio.
    if (!import.failure.isEmpty()) {
        std::printf("- the CSV import: failed: %s\n", qPrintable(import.failure));
        return;
    }
    const double ratio = import.oursSeconds / import.floorSeconds;
    std::printf("- importing %s CSV rows at most 2× its floor: %.1f s, the floor %.1f s (%.2f×), %s\n",
        countText(import.rows).c_str(), import.oursSeconds, import.floorSeconds, ratio, ratio <= 2 ? "met" : "missed");
    std::printf("- peak memory while importing them under 100 MB: %.1f MB (the floor %.1f MB), %s\n",
        double(import.oursPeakKb) / 1024, double(import.floorPeakKb) / 1024,
        import.oursPeakKb < 100 * 1024 ? "met" : "missed");
}

// The actions on the server: each against its floor through libpq, at most 1.5 times.
void printServerTable(const TableReporter& report, const Options& options, const QString& version)
{
    std::string runs;
    for (std::size_t s = 0; s < options.records.size(); ++s)
        runs += (s ? ", " : "") + std::to_string(options.repetitions[s]) + " at " + countText(options.records[s]);
    std::printf("\nKalvora benchmark on PostgreSQL: %d cores, %s on the same machine, Qt %s, offscreen platform.\n",
        report.cpus, qPrintable(version), qVersion());
    std::printf("Medians of %s records; our run (the windows on the server through the record layer) and the\n"
                "floor's (the statements it sent, prepared once through libpq, every value of every row read)\n"
                "take turns in one process; for an action that fills a window, the floor's rows as libpq gave them\n"
                "shown in plain Qt widgets (floor + bare Qt) take turns with the floor after.\n\n",
        runs.c_str());
    std::printf("| Action | N | ours | floor | ratio | floor + bare Qt | ours ÷ floor + bare Qt |\n"
                "|---|---:|---:|---:|---:|---:|---:|\n");
    std::vector<std::string> over;
    std::vector<std::string> notYet;
    for (const Row& row : report.rows) {
        // Tested before the general error, because these rows carry an error text too and would
        // otherwise be printed as failed.
        if (row.error.rfind(NotOnServerYet, 0) == 0) {
            std::printf(
                "| %s | %s | not on the server yet | | | | |\n", row.action.c_str(), countText(row.records).c_str());
            // Cuts off the marker and the ": " after it, leaving the reason for the list. substr
            // throws if the text is shorter than that, so a failure that begins with the marker
            // must also have the colon and space.
            notYet.push_back(row.action + " (" + row.error.substr(std::strlen(NotOnServerYet) + 2) + ")");
            continue;
        }
        if (!row.error.empty()) {
            std::printf("| %s | %s | failed: %s | | | | |\n", row.action.c_str(), countText(row.records).c_str(),
                row.error.c_str());
            continue;
        }
        const double ratio = row.ours / row.floor;
        const auto [bare, overBare] = bareCells(row);
        std::printf("| %s | %s | %s | %s | %.2f× | %s | %s |\n", row.action.c_str(), countText(row.records).c_str(),
            timeText(row.ours).c_str(), timeText(row.floor).c_str(), ratio, bare.c_str(), overBare.c_str());
        // Every measured size is judged here, not just the largest as in printTable, which is why
        // the text names the size.
        if (ratio > 1.5) {
            char text[160];
            std::snprintf(
                text, sizeof text, "%s at %s %.2f×", row.action.c_str(), countText(row.records).c_str(), ratio);
            over.push_back(text);
        }
    }
    std::printf(
        "\nTargets:\n- at most 1.5× the floor: %s\n", over.empty() ? "met by every action measured" : "missed by");
    for (const std::string& text : over)
        std::printf("  - %s\n", text.c_str());
    for (const int records : options.records)
        printBareTarget(report, records);
    std::printf("- not on the server yet:%s\n", notYet.empty() ? " none" : "");
    for (const std::string& text : notYet)
        std::printf("  - %s\n", text.c_str());
}

// The actions on the benchmark's own server, a database of each size filled from the directory
// file of that size.
int runServer(Options& options)
{
    // Changed in options itself, so that the registration and the printed table below use the same
    // sizes and counts.
    if (!options.recordsGiven)
        options.records = {100000};
    if (!options.repetitionsGiven)
        options.repetitions = {51};
    // Lengthens the list with its last count or cuts it. With --repetitions=20 alone, main has
    // made three counts of it, and one remains for the single size.
    options.repetitions.resize(options.records.size(), options.repetitions.back());
    QString version;
    try {
        // Declared first in the block, so it is destroyed last: admin and the answers are gone
        // before the server stops, also when something throws.
        const BenchServer server;
        ServerFloor admin(server.address());
        version = QString::fromStdString(admin.column("SHOW server_version").front());
        // Keeps the text before the first space, dropping what a packager may have added after the
        // number.
        version = QStringLiteral("PostgreSQL ") + version.section(u' ', 0, 0);
        for (const int records : options.records) {
            const QString home = Directory::ensure(options.data, records);
            const QString name = QStringLiteral("bench%1").arg(records);
            // The name comes from the size, so each size may be given once: a second database of
            // the same name makes exec throw and ends the run.
            admin.exec("CREATE DATABASE " + name.toStdString());
            const QString address = server.database(name);
            {
                // The program's first connection makes the tables.
                Connection connection;
                // The connection is opened for that effect alone, and its scope ends before the
                // tables are filled.
                connection.open(address);
            }
            std::fprintf(stderr, "filling the server's database of %d records...\n", records);
            const double filled
                = seconds([&] { fillFromDirectory(address, home + QStringLiteral("/kalvora/Kalvora.db")); });
            std::fprintf(stderr, "filled in %.1f s\n", filled);
            // From here on worldOf opens this size on the server instead of on its file.
            g_serverDatabases[records] = address;
        }

        Answers answers;
        g_answers = &answers;
        // The registered functions refer to these elements and to options, so the list must stay
        // alive and unchanged until the benchmarks have run.
        std::vector<NamedAction> all = serverActions(options.data);
        // The sizes are the outer loop so that all actions of one size follow one another and
        // share a world. The other way round, worldOf would rebuild the windows for nearly every
        // benchmark.
        for (std::size_t s = 0; s < options.records.size(); ++s) {
            for (const NamedAction& named : all) {
                benchmark::RegisterBenchmark(
                    named.name, [&options, &named](benchmark::State& state) { measure(state, options.data, named); })
                    ->Arg(options.records[s])
                    ->Iterations(named.repetitions ? std::min(named.repetitions, options.repetitions[s])
                                                   : options.repetitions[s])
                    ->UseManualTime();
            }
        }
        TableReporter report;
        benchmark::RunSpecifiedBenchmarks(&report);
        // Closed while the server still runs and the answers are still in place.
        g_world.reset();
        g_answers = nullptr;
        printServerTable(report, options, version);
    } catch (const std::exception& e) {
        // The world is a global: left alone, its windows would be destroyed after main's
        // QApplication.
        g_world.reset();
        std::fprintf(stderr, "kalvora-bench --server: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}

std::vector<int> numbers(const QString& list)
{
    // Empty parts are skipped, and a part that is no number becomes 0, which main's check of the
    // least values then refuses.
    std::vector<int> result;
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts))
        result.push_back(part.toInt());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the QApplication is made, so it comes before it. A platform the caller
    // has chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kalvora"));
    // Takes the library's own --benchmark_ options out of argv, so that the loop below does not
    // answer them with the usage text.
    benchmark::Initialize(&argc, argv);

    Options options;
    options.data = QCoreApplication::applicationDirPath();
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Everything after the first equals sign, so a folder whose name has one stays whole. It
        // is empty for an option without a value.
        const QString value = arg.section(u'=', 1);
        // The options that return here each run one measurement and end the process, ignoring the
        // arguments after them. The equals sign is part of the comparison, so --peak-memory-floor=
        // is not taken for this one.
        if (arg.startsWith(QLatin1String("--peak-memory=")))
            return peakMemoryOurs(value);
        if (arg.startsWith(QLatin1String("--peak-memory-floor=")))
            return peakMemoryFloor(value);
        if (arg.startsWith(QLatin1String("--export-memory=")))
            return exportMemoryOurs(value);
        if (arg.startsWith(QLatin1String("--export-memory-floor=")))
            return exportMemoryFloor(value);
        if (arg.startsWith(QLatin1String("--import-ours=")))
            return importOurs(value);
        if (arg.startsWith(QLatin1String("--import-floor=")))
            return importFloor(value);
        if (arg.startsWith(QLatin1String("--import-rows="))) {
            options.importRows = value.toInt();
            continue;
        }
        if (arg.startsWith(QLatin1String("--peak-memory-labels=")))
            return peakMemoryLabels(value);
        if (arg == QLatin1String("--export-only")) {
            options.exportOnly = true;
            continue;
        }
        if (arg == QLatin1String("--server")) {
            options.server = true;
            continue;
        }
        if (arg.startsWith(QLatin1String("--records="))) {
            options.records = numbers(value);
            options.recordsGiven = true;
        } else if (arg.startsWith(QLatin1String("--repetitions="))) {
            options.repetitions = numbers(value);
            options.repetitionsGiven = true;
        } else if (arg.startsWith(QLatin1String("--data=")))
            options.data = QDir(value).absolutePath();
        else {
            std::fprintf(stderr,
                "usage: %s [--records=N,...] [--repetitions=R,...] [--data=FOLDER] [--export-only | --server]"
                " [--benchmark_...]\n",
                argv[0]);
            return 2;
        }
    }
    auto tooSmall = [](const std::vector<int>& values, int least) {
        // The empty list is tested first, as there min_element would return the end, which must
        // not be read.
        return values.empty() || *std::min_element(values.begin(), values.end()) < least;
    };
    if (tooSmall(options.records, 100) || tooSmall(options.repetitions, 1)) {
        std::fprintf(stderr, "%s: at least 100 records and one repetition\n", argv[0]);
        return 2;
    }
    // The last count serves the sizes that have none: --repetitions=20 means 20 at every size. The
    // check above has made sure that there is a last one.
    while (options.repetitions.size() < options.records.size())
        options.repetitions.push_back(options.repetitions.back());
    QDir().mkpath(options.data);
    // Tested before exportOnly, so --server wins when both are given.
    if (options.server)
        return runServer(options);
    if (options.exportOnly) {
        const ExportFigures exports = measureExports(options.data, options.records);
        printExports(exports);
        return exports.failure.isEmpty() ? 0 : 1;
    }

    Answers answers;
    g_answers = &answers;
    // Referred to by the registered functions, as in runServer, so it is complete before the first
    // registration: adding to it later could move its elements.
    std::vector<NamedAction> all = actions(options.data);
    for (NamedAction& named : findActions(options.data))
        all.push_back(std::move(named));
    for (NamedAction& named : labelActions(options.data))
        all.push_back(std::move(named));
    // Size by size, so that one world serves all actions of a size. An action's own repetitions
    // are an upper limit: 7 against 51 gives 7, and 0 means that it has none.
    for (std::size_t s = 0; s < options.records.size(); ++s) {
        for (const NamedAction& named : all) {
            benchmark::RegisterBenchmark(
                named.name, [&options, &named](benchmark::State& state) { measure(state, options.data, named); })
                ->Arg(options.records[s])
                ->Iterations(
                    named.repetitions ? std::min(named.repetitions, options.repetitions[s]) : options.repetitions[s])
                ->UseManualTime();
        }
    }

    TableReporter report;
    benchmark::RunSpecifiedBenchmarks(&report);
    // The windows and connections close before the measurements below work on the same
    // directories, and before the answers and the QApplication go.
    g_world.reset();

    const int largest = *std::max_element(options.records.begin(), options.records.end());
    const QString home = Directory::ensure(options.data, largest);
    // Each peak is taken in a child process, since this one's peak already includes all the
    // benchmarks. The names are those of the options handled above.
    const std::optional<long> oursKb = childPeak("peak-memory", home);
    const std::optional<long> floorKb = childPeak("peak-memory-floor", home);
    const std::optional<long> labelsKb = childPeak("peak-memory-labels", home);
    // A missing figure is noted for the exit code and the report goes on, so that the times
    // already measured are still printed.
    if (!oursKb || !floorKb || !labelsKb)
        g_failed = true;
    printTable(report, options, oursKb, floorKb);
    printLabels(report, options, labelsKb);
    const WordIndexFigures index = measureWordIndex(options.data, largest);
    if (!index.failure.isEmpty())
        g_failed = true;
    printFind(report, largest, index);
    const ExportFigures exports = measureExports(options.data, options.records);
    if (!exports.failure.isEmpty())
        g_failed = true;
    printExports(exports);
    // Without --import-rows, or with a value that is no positive number, the import has as many
    // rows as the largest directory has records.
    const ImportFigures import = measureImport(options.data, options.importRows > 0 ? options.importRows : largest);
    printImport(import);
    if (!import.failure.isEmpty())
        g_failed = true;
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
