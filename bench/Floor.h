#pragma once

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// The floor of an action: its result through the bare SQLite C API, each statement prepared
// once and run again and again, every column of every row read.
class Floor {
public:
    using Value = std::variant<qint64, double, std::string>;

    // Opens the file with the session settings the program uses.
    explicit Floor(const QString& path);
    ~Floor();
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    class Statement {
    public:
        // Binds the values in order, steps through every row reading every column, and
        // returns the number of rows. The whole number in column keep of the last row goes to kept.
        int run(const std::vector<Value>& binds = {}, int keep = -1, qint64* kept = nullptr);
        // The same, keeping every value as the windows show it (ValueText), row after row.
        std::vector<QStringList> rows(const std::vector<Value>& binds = {});
        // The same with the least conversion to text that can show each value: a number's digits, a
        // text's characters.
        std::vector<QStringList> texts(const std::vector<Value>& binds = {});
        // texts() from the file whatever textsFrom says.
        std::vector<QStringList> fileTexts(const std::vector<Value>& binds = {});
        // Values bound through the handle stay bound for a run with no values of its own.
        sqlite3_stmt* handle() { return m_statement; }

    private:
        friend class Floor;
        Statement(Floor& floor, sqlite3_stmt* statement);
        void bind(const std::vector<Value>& binds);
        bool step();
        // Every row, each column made a text by text(column).
        template <typename Text> std::vector<QStringList> collect(const std::vector<Value>& binds, Text text);

        Floor& m_floor;
        sqlite3_stmt* m_statement;
    };

    Statement& prepare(const char* sql);

    // Rows taken from elsewhere: while set, texts() hands its statement and values here instead of
    // reading the file, so that the rows of another engine's floor go to the same plain widgets.
    std::function<std::vector<QStringList>(Statement&, const std::vector<Value>&)> textsFrom;
    // The statements run on the file so far.
    int fileRuns = 0;
    void exec(const char* sql);
    [[noreturn]] void fail(const char* what);

private:
    sqlite3* m_db = nullptr;
    std::vector<std::unique_ptr<Statement>> m_statements;
};

std::string utf8(const QString& text);
