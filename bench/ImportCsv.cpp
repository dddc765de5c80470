/*
 * Measures the program's CSV import against a bare insert loop over the same file. measureImport
 * makes or reuses the CSV file, then starts this program again for each side, so that one side's
 * memory cannot count in the other's peak. Each child empties its database, times its work and
 * prints seconds and kB on standard output, which child reads back. The parent keeps the best time
 * and the highest peak of each side, and compares digests of the two databases last, while both
 * files still exist.
 */
#include "ImportCsv.h"

#include "Floor.h"
#include "Memory.h"

#include "data/Connection.h"
#include "exchange/CsvImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char* const Header = "Serial,Salutation,Name,Address,City,District,State,PIN,STD code,Phone,Mobile,Category,"
                           "Sub-category,E-mail,Web site";

// Latin rows as the Entry window types them and one in ten in Kruti Dev; no field needs quotes.
QString makeCsv(const QString& base, int rows)
{
    const QString path = base + QStringLiteral("/import-%1.csv").arg(rows);
    // A file under the final name counts as complete, since rows go to the .partial name and are
    // renamed only after the close. An interrupted run leaves just the partial, which the next one
    // overwrites.
    if (QFile::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".partial");
    std::ofstream out(QFile::encodeName(partial).constData(), std::ios::binary);
    out << Header << "\r\n";
    const char* latin[] = {"RAM", "SITA", "MOHAN", "GEETA", "SURESH", "ANITA", "VIJAY", "KAVITA"};
    const char* kruti[] = {"jke", "lhrk", "eksgu", "xhrk"};
    char line[512];
    for (int i = 1; i <= rows; ++i) {
        // Row 10 is in Kruti Dev and takes kruti[10 % 4], eksgu; row 11 is Latin and takes
        // latin[11 % 8], GEETA. The row number fixes every value, so the same count gives the same
        // file.
        if (i % 10 == 0) {
            std::snprintf(line, sizeof line,
                "%d,Jh,%s izlkn %d,%d xka/kh uxj,t;iqj%d,t;iqj,jktLFkku,%d,141,%d,%lld,,,,\r\n", i, kruti[i % 4], i,
                i % 500, i % 5000, 302000 + i % 999, 2000000 + i % 7000000, 9000000000LL + i);
        } else {
            std::snprintf(line, sizeof line,
                "%d,MR.,%s KUMAR %d,%d MG ROAD NEAR TEMPLE,CITY%d,DIST%d,STATE%d,%d,%d,%d,%lld,,,p%d@example.com,\r\n",
                i, latin[i % 8], i, i % 900, i % 5000, i % 700, i % 36, 100000 + i % 899999, 11 + i % 9000,
                1000000 + i % 8000000, 9000000000LL + i, i);
        }
        out << line;
    }
    out.close();
    QFile::rename(partial, path);
    return path;
}

double seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An empty directory of the program's schema, made as the program makes it (not timed).
void freshDirectory(const QString& path)
{
    // The journal goes too: SQLite could take one left beside a new file of the same name for its
    // own and roll it back into that file.
    for (const QString& name : {path, path + QStringLiteral("-journal")})
        QFile::remove(name);
    Connection making;
    making.open(path);
}

struct Run {
    double seconds = 0;
    long kb = 0;
};

std::optional<Run> child(const char* mode, const QString& csv, const QString& db)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The two paths share one argument with a bar between; the sides split it at the first bar, so
    // the CSV path must hold none.
    process.start(
        QCoreApplication::applicationFilePath(), {QStringLiteral("--%1=%2|%3").arg(QLatin1String(mode), csv, db)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return std::nullopt;
    // A child prints, say, 12.500000 81234 and a newline: the split gives the two figures and
    // trimmed drops the newline.
    const QStringList figures = QString::fromLatin1(process.readAllStandardOutput()).split(u' ');
    if (figures.size() < 2)
        return std::nullopt;
    return Run{figures[0].toDouble(), figures[1].trimmed().toLong()};
}

// What both sides must have written.
QString digest(const QString& path)
{
    // Sums of lengths and numbers stand for the contents, so a lost blank or a wrong PIN shows
    // without comparing row by row. An aggregate query gives one row even for an empty table, so
    // front has something to return.
    Floor floor(path);
    const std::vector<QStringList> rows
        = floor
              .prepare("SELECT COUNT(*), SUM(length(Init) + length(Nm) + length(Addres) + length(City) + length(Dist)"
                       " + length(State) + length(email)), SUM(InitId), SUM(Pin + Std + Phone + Mob),"
                       " (SELECT COUNT(*) FROM MstRecoWords) FROM MstReco")
              .rows();
    return rows.front().join(u' ');
}

// Adds the trailing blank that stored texts end with. The digest sums lengths, so leaving it out
// would make the two sides differ.
std::string stored(const std::string& text)
{
    return text + ' ';
}

} // namespace

int importOurs(const QString& argument)
{
    const QString csv = argument.section(u'|', 0, 0);
    const QString db = argument.section(u'|', 1);
    freshDirectory(db);
    Connection connection;
    connection.open(db);
    CsvImport::Options options;
    options.path = csv;
    CsvImport::Observer quiet;
    CsvImport::Summary summary;
    const double s = seconds([&] { summary = CsvImport::run(connection, options, quiet); });
    // Refused rows are work not done and would flatter the time, so the run counts as failed; the
    // message keeps off standard output, where the parent expects figures.
    if (summary.refused > 0) {
        std::fprintf(stderr, "the import refused %lld rows\n", summary.refused);
        return 1;
    }
    std::printf("%f %ld\n", s, peakKb());
    return 0;
}

int importFloor(const QString& argument)
{
    const QString csv = argument.section(u'|', 0, 0);
    const QString db = argument.section(u'|', 1);
    freshDirectory(db);
    Floor floor(db);
    // The import's own cache, so that both write their pages alike.
    floor.exec("PRAGMA cache_size = -32768");
    const double s = seconds([&] {
        std::ifstream in(QFile::encodeName(csv).constData(), std::ios::binary);
        std::string line;
        std::getline(in, line);
        floor.exec("BEGIN IMMEDIATE");
        Floor::Statement& insert = floor.prepare(
            "INSERT INTO MstReco (Id, Init, InitId, Nm, Addres, City, State, Dist, Pin, Std, Phone, Mob, CategoryId1,"
            " CategoryId2, email, webside) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        std::vector<std::string> fields;
        qint64 id = 0;
        while (std::getline(in, line)) {
            // getline cuts at the newline alone, so the carriage return of the file's line ends is
            // taken off here, or it would end up in the last field.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            fields.clear();
            std::size_t from = 0;
            // Each turn takes the text up to the next comma: a,,b gives a, an empty field and b,
            // the last pushed after the loop. Quotes have no meaning here, which suits the files
            // makeCsv writes.
            for (std::size_t at; (at = line.find(',', from)) != std::string::npos; from = at + 1)
                fields.push_back(line.substr(from, at - from));
            fields.push_back(line.substr(from));
            const std::string& email = fields[13];
            // The columns name State before Dist while the file has the district first, hence
            // fields[6] before fields[5]. An empty e-mail stays empty, without the blank.
            insert.run(
                {++id, fields[1], qint64(1), stored(fields[2]), stored(fields[3]), stored(fields[4]), stored(fields[6]),
                    stored(fields[5]), std::strtod(fields[7].c_str(), nullptr), std::strtod(fields[8].c_str(), nullptr),
                    std::strtod(fields[9].c_str(), nullptr), std::strtod(fields[10].c_str(), nullptr), qint64(0),
                    qint64(0), email.empty() ? email : stored(email), std::string()});
        }
        floor.exec("COMMIT");
    });
    std::printf("%f %ld\n", s, peakKb());
    return 0;
}

ImportFigures measureImport(const QString& base, int rows)
{
    ImportFigures figures;
    figures.rows = rows;
    std::fprintf(stderr, "importing %d CSV rows...\n", rows);
    const QString csv = makeCsv(base, rows);
    const QString ours = base + QStringLiteral("/import-ours.db");
    const QString bare = base + QStringLiteral("/import-floor.db");
    // Turn about, twice each unless the rows take minutes.
    const int turns = rows > 200000 ? 1 : 2;
    std::vector<double> oursTimes;
    std::vector<double> floorTimes;
    for (int turn = 0; turn < turns; ++turn) {
        const std::optional<Run> o = child("import-ours", csv, ours);
        const std::optional<Run> f = child("import-floor", csv, bare);
        if (!o || !f) {
            figures.failure = QStringLiteral("a side of the import failed");
            return figures;
        }
        oursTimes.push_back(o->seconds);
        floorTimes.push_back(f->seconds);
        figures.oursPeakKb = std::max(figures.oursPeakKb, o->kb);
        figures.floorPeakKb = std::max(figures.floorPeakKb, f->kb);
    }
    figures.oursSeconds = *std::min_element(oursTimes.begin(), oursTimes.end());
    figures.floorSeconds = *std::min_element(floorTimes.begin(), floorTimes.end());
    const QString oursDigest = digest(ours);
    const QString bareDigest = digest(bare);
    if (oursDigest != bareDigest)
        figures.failure = QStringLiteral("the import wrote %1, its floor %2").arg(oursDigest, bareDigest);
    // Half a gigabyte each at a million rows: the CSV file is kept for the next run, they are not.
    for (const QString& made : {ours, bare})
        QFile::remove(made);
    return figures;
}
