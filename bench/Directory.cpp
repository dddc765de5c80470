/*
 * Generates the SQLite directory that the benchmark runs on, the same for the same number of
 * records. ensure reuses a finished file or has the program's Connection create the schema in a
 * side folder, lets fill insert the rows, and then renames the folder into place. fill derives
 * each record from its number through mix, taking separate bit ranges for the state, city, name
 * and numbers. The remaining functions give search texts that the generated data is known to
 * match.
 */
#include "Directory.h"

#include "data/Connection.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Every part of the file is a function of the record's number: the same count, the same file.
quint64 mix(quint64 x)
{
    // Each step can be undone, so different record numbers give different results, with the
    // input's bits spread over the whole word.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Source texts are UTF-8: Kruti Dev's Windows-1252 characters reach the file as their Unicode
// letters, as the windows store them. States 0 to 17 carry Kruti Dev 010 names, 18 to 35 Latin
// ones; the records of a state are written in its script.
constexpr int FirstLatinState = 18;
constexpr std::array<const char*, Directory::StateCount> States = {"mRrj izns'k", "fcgkj", "e/; izns'k", "jktLFkku",
    "fnYyh", "gfj;k.kk", "iatkc", "xqtjkr", "egkjk\"Vª", "mRrjk[k.M", "NÙkhlx<+", ">kj[k.M", "if'pe caxky", "vksfM'kk",
    "vle", "fgekpy izns'k", "tEew d'ehj", "pkaMhx<+", "ANDHRA PRADESH", "ARUNACHAL PRADESH", "GOA", "KARNATAKA",
    "KERALA", "TAMIL NADU", "TELANGANA", "MANIPUR", "MEGHALAYA", "MIZORAM", "NAGALAND", "SIKKIM", "TRIPURA",
    "PUDUCHERRY", "LADAKH", "LAKSHADWEEP", "ANDAMAN AND NICOBAR", "DADRA AND NAGAR HAVELI"};

// The array sizes appear again as plain moduli in cityNames and fill, so a list cannot grow or
// shrink without changing them there too.
struct Script {
    std::array<const char*, 24> firstNames;
    std::array<const char*, 16> surnames;
    // City names: a two-character beginning, a two-character middle and an ending.
    std::array<const char*, 20> cityBeginnings;
    std::array<const char*, 16> cityMiddles;
    std::array<const char*, 8> cityEndings;
    std::array<const char*, 4> roads;
    std::array<const char*, 4> landmarks;
    std::array<const char*, 5> salutations;
};

constexpr Script Hindi = {
    {"jke", "';ke", "lhrk", "xhrk", "eksgu", "lksgu", "jk/kk", "d`\".k", "vfuy", "lquhy", "vk'kk", "m\"kk", "fot;",
        "vt;", "deyk", "foeyk", "jkts'k", "lqjs'k", "ehuk", "jhuk", "v#.k", "o#.k", "iwtk", "usgk"},
    {"yky", "nsoh", "'kekZ", "xqIrk", "flag", "oekZ", ";kno", "feJk", "vxzoky", "tSu", "dqekj", "iVsy", "nkl", "jko",
        "uk;j", "jsM~Mh"},
    {"vk", "dk", "xk", "pa", "tk", "yk", "ek", "jk", "lk", "gk", "ck", "uk", "ik", "fc", "nk", "ok", "Hk", "/k", "Fk",
        "Nk"},
    {"ui", "jk", "ey", "dj", "fg", "lw", "eS", "vy", "xq", "Vs", "Mh", "fu", "ik", "js", "cs", "lq"},
    {"iqj", "xat", "uxj", "xk¡o", "dksV", "kckn", "xf<+", "okM+h"},
    {"xkWa/kh ekxZ", "usg: ekxZ", "LVs'ku jksM", "eq[; ekxZ"},
    {"fudV eafnj", "fudV cktkj", "fudV fo|ky;", "fudV Mkd?kj"},
    {"Jh", "Jherh", "dqekjh", "MkW0", "lqJh"},
};

constexpr Script Latin = {
    {"RAM", "SHYAM", "SITA", "GITA", "MOHAN", "SOHAN", "RADHA", "KRISHNA", "ANIL", "SUNIL", "ASHA", "USHA", "VIJAY",
        "AJAY", "KAMALA", "VIMALA", "RAJESH", "SURESH", "MEENA", "REENA", "ARUN", "VARUN", "POOJA", "NEHA"},
    {"LAL", "DEVI", "SHARMA", "GUPTA", "SINGH", "VERMA", "YADAV", "MISHRA", "AGARWAL", "JAIN", "KUMAR", "PATEL", "DAS",
        "RAO", "NAIR", "REDDY"},
    {"BA", "CH", "DA", "GA", "HA", "JA", "KA", "LA", "MA", "NA", "PA", "RA", "SA", "TA", "VA", "YA", "AM", "IN", "UD",
        "ER"},
    {"RA", "RI", "LA", "NI", "DA", "MA", "KA", "TI", "SA", "VE", "GA", "NO", "PU", "HA", "JI", "YA"},
    {"PUR", "GANJ", "NAGAR", "ABAD", "GARH", "KOT", "GAON", "WADI"},
    {"MAIN ROAD", "STATION ROAD", "GANDHI MARG", "NEHRU MARG"},
    {"NEAR TEMPLE", "NEAR MARKET", "NEAR SCHOOL", "NEAR POST OFFICE"},
    {"MR.", "MRS.", "MISS", "DR.", "MS."},
};

const Script& scriptOf(int state)
{
    return state < FirstLatinState ? Hindi : Latin;
}

constexpr int BusyState = 0;

// Counts the cities c below CityCount with c mod 36 equal to state, rounding up. If there were 100
// cities, state 0 would have (100 + 35) / 36 = 3 of them (0, 36 and 72) and state 30 would have
// (70 + 35) / 36 = 2. fill divides by the result, so each state needs at least one city.
int citiesOf(int state)
{
    return (Directory::CityCount - state + Directory::StateCount - 1) / Directory::StateCount;
}

// City c belongs to state c mod 36; its name comes from its rank among the cities of its script.
std::vector<std::string> cityNames()
{
    std::vector<std::string> names(Directory::CityCount);
    int rank[2] = {0, 0};
    for (int c = 0; c < Directory::CityCount; ++c) {
        const int state = c % Directory::StateCount;
        const Script& s = scriptOf(state);
        const int r = rank[state < FirstLatinState ? 0 : 1]++;
        // The rank is read as a number with a digit for each part, so 20 * 16 * 8 = 2560
        // combinations pass before one repeats. Latin rank 0 gives BARAPUR; rank 341 gives
        // beginning 1, middle 17 % 16 = 1 and ending 1, CHRIGANJ.
        names[std::size_t(c)] = std::string(s.cityBeginnings[std::size_t(r % 20)])
            + s.cityMiddles[std::size_t(r / 20 % 16)] + s.cityEndings[std::size_t(r / 320 % 8)];
    }
    return names;
}

// The categories and their five sub-categories each, in Kruti Dev 010.
constexpr std::array<const char*, 10> Categories
    = {"lnL;", "nkunkrk", "vfrfFk", "lg;ksxh", "izk;kstd", "lykgdkj", "inkf/kdkjh", "dk;ZdrkZ", "laj{kd", "'kqHkfpUrd"};
constexpr std::array<const char*, 5> SubCategories = {"vkthou", "okf\"kZd", "ekfld", "lkekU;", "fo'ks\"k"};

// Texts are stored as the windows store them: trimmed, then one space.
std::string stored(const std::string& text)
{
    return text + ' ';
}

// Owns one connection and turns failures into exceptions carrying SQLite's message. The file must
// exist already, as it is opened without SQLITE_OPEN_CREATE. Statements from prepare are the
// caller's to finalize, because sqlite3_close refuses to close while one is open.
class Sqlite {
public:
    explicit Sqlite(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open");
    }
    ~Sqlite() { sqlite3_close(m_db); }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail(sql);
        return statement;
    }
    void run(sqlite3_stmt* statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail("insert");
        // The reset lets the statement take the next row's values, and clearing leaves a forgotten
        // parameter NULL instead of repeating the last row's value.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    [[noreturn]] void fail(const char* what)
    {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(m_db));
    }

private:
    sqlite3* m_db = nullptr;
};

// SQLITE_TRANSIENT makes SQLite copy the text, which is needed because callers pass temporaries
// that are gone before the statement runs.
void bindText(sqlite3_stmt* statement, int column, const std::string& text)
{
    sqlite3_bind_text(statement, column, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void fill(const QString& path, int records)
{
    Sqlite db(path);
    // Only the filling goes unjournalled; the file is moved into place after it is complete.
    db.exec("PRAGMA journal_mode = OFF");
    db.exec("PRAGMA synchronous = OFF");
    // A negative size is counted in KiB, so this allows a cache of 256 MiB.
    db.exec("PRAGMA cache_size = -262144");
    db.exec("BEGIN");

    sqlite3_stmt* category = db.prepare("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (?, ?, ?, ?)");
    for (int c = 0; c < int(Categories.size()); ++c) {
        for (int s = 0; s < int(SubCategories.size()); ++s) {
            sqlite3_bind_int(category, 1, c + 1);
            bindText(category, 2, Categories[std::size_t(c)]);
            // Category 2 gets the sub-category ids 21 to 25; the records' ids further down follow
            // the same rule.
            sqlite3_bind_int(category, 3, (c + 1) * 10 + s + 1);
            bindText(category, 4, SubCategories[std::size_t(s)]);
            db.run(category);
        }
    }
    sqlite3_finalize(category);

    const std::vector<std::string> cities = cityNames();
    sqlite3_stmt* record = db.prepare(
        "INSERT INTO MstReco (Id, Init, InitId, Nm, Addres, City, State, Dist, Pin, Std, Phone, Mob, CategoryId1,"
        " CategoryId2, email, webside) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* photo = db.prepare("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (?, ?, ?)");
    std::string picture;
    for (int id = 1; id <= records; ++id) {
        const quint64 h = mix(quint64(id));
        const quint64 g = mix(h);
        // Three records in a hundred go to the busy state, and the rest are spread over states 1
        // to 35, about 2.8 in a hundred each, so the busy state is expected to have slightly more
        // than any other.
        const int state = h % 100 < 3 ? BusyState : 1 + int((h >> 8) % (Directory::StateCount - 1));
        // Adding whole multiples of StateCount keeps the city in its state: state 5 with the third
        // city gives 5 + 36 * 2 = 77, and 77 mod 36 is 5.
        const int city = state + Directory::StateCount * int((h >> 20) % quint64(citiesOf(state)));
        const Script& s = scriptOf(state);
        const int salutation = int(g % 5);
        const int category1 = 1 + int((g >> 4) % 10);
        const std::string name = std::string(s.firstNames[(g >> 8) % 24]) + ' ' + s.surnames[(g >> 16) % 16];
        const std::string address
            = std::to_string(1 + (g >> 24) % 400) + ' ' + s.roads[(g >> 33) % 4] + '\n' + s.landmarks[(g >> 35) % 4];

        sqlite3_bind_int(record, 1, id);
        bindText(record, 2, s.salutations[std::size_t(salutation)]);
        sqlite3_bind_int(record, 3, salutation + 1);
        bindText(record, 4, stored(name));
        bindText(record, 5, stored(address));
        bindText(record, 6, stored(cities[std::size_t(city)]));
        bindText(record, 7, stored(States[std::size_t(state)]));
        // The district is the state's first city, so all records of a state share it.
        bindText(record, 8, stored(cities[std::size_t(state)]));
        sqlite3_bind_double(record, 9, double(110001 + (h >> 28) % 800000));
        sqlite3_bind_double(record, 10, double(11 + (h >> 40) % 900));
        sqlite3_bind_double(record, 11, double(2000000 + (g >> 40) % 7999999));
        // Gives 7000000000 to 9999999998, which a double holds exactly.
        sqlite3_bind_double(record, 12, double(7000000000ULL + (h ^ g) % 2999999999ULL));
        sqlite3_bind_int(record, 13, category1);
        sqlite3_bind_int(record, 14, category1 * 10 + 1 + int((g >> 50) % 5));
        // The trailing space of stored texts is written into this literal and the next, so they do
        // not go through stored().
        bindText(record, 15, "user" + std::to_string(id) + "@example.org ");
        bindText(record, 16, "www.example" + std::to_string(id % 1000) + ".org ");
        db.run(record);

        // One record in a hundred has a photo: 37, 137, 237 and so on.
        if (id % 100 == 37) {
            // A small JPEG-looking picture: its header, its bytes, its end marker.
            const int size = 1500 + int(g % 4000);
            picture.assign(std::size_t(size), '\0');
            quint64 bytes = g;
            for (int i = 0; i < size; ++i) {
                // One mixed value supplies eight bytes, lowest first, and a new one is drawn at
                // each multiple of eight.
                if (i % 8 == 0)
                    bytes = mix(bytes);
                picture[std::size_t(i)] = char(bytes >> (8 * (i % 8)));
            }
            // Written over the finished bytes; a size of at least 1500 keeps the header and end
            // marker apart.
            for (const auto& [at, byte] :
                {std::pair{0, 0xff}, {1, 0xd8}, {2, 0xff}, {3, 0xe0}, {size - 2, 0xff}, {size - 1, 0xd9}})
                picture[std::size_t(at)] = char(byte);
            sqlite3_bind_int(photo, 1, id);
            sqlite3_bind_blob(photo, 2, picture.data(), size, SQLITE_TRANSIENT);
            sqlite3_bind_int(photo, 3, size);
            db.run(photo);
        }
    }
    // Both statements are finalized before db goes out of scope, so that its destructor can close
    // the connection.
    sqlite3_finalize(record);
    sqlite3_finalize(photo);
    db.exec("COMMIT");
}

} // namespace

// Returned without the trailing space that the records' State column has.
QString Directory::busyState()
{
    return QString::fromUtf8(States[BusyState]);
}

QString Directory::cityLetter()
{
    return QStringLiteral("B");
}

// Matches Latin cities made from BA and a middle that starts with R, such as BARAPUR.
QString Directory::cityThreeLetters()
{
    return QStringLiteral("BAR");
}

// Two names in States start with this small letter, mRrj izns'k and mRrjk[k.M, while the Latin
// names starting with M have a capital.
QString Directory::stateLetter()
{
    return QStringLiteral("m");
}

QString Directory::dataHome(const QString& base, int records)
{
    return QStringLiteral("%1/directory-%2").arg(base).arg(records);
}

// Returns the folder, not the database inside it. Because the file is built under .partial and
// renamed only when full, one found at the final path is complete; an interrupted build leaves
// only the side folder, which the next call removes. Failures are thrown.
QString Directory::ensure(const QString& base, int records)
{
    const QString home = dataHome(base, records);
    const QString file = home + QStringLiteral("/kalvora/Kalvora.db");
    if (QFile::exists(file)) {
        // One kept from an earlier run is upgraded as the program's start would, before the
        // floor opens it too.
        Connection connection;
        connection.open(file);
        return home;
    }

    const QString partialHome = home + QStringLiteral(".partial");
    QDir(partialHome).removeRecursively();
    if (!QDir().mkpath(partialHome + QStringLiteral("/kalvora")))
        throw std::runtime_error("cannot create " + partialHome.toStdString());
    const QString partial = partialHome + QStringLiteral("/kalvora/Kalvora.db");
    {
        // The program's own first start makes the schema.
        Connection connection;
        // The inner scope ends this connection before fill opens the same file with its own.
        connection.open(partial);
    }
    fill(partial, records);
    // A folder without the database may be left at the target, and the rename would fail while it
    // exists.
    QDir(home).removeRecursively();
    if (!QDir().rename(partialHome, home))
        throw std::runtime_error("cannot move " + partialHome.toStdString() + " into place");
    return home;
}
