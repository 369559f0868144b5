#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement, finalized when the object goes. Values only ever reach SQL through bind(); a
// failed preparation or binding makes run() and next() fail, with the database's reason in sqlite3_errmsg.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* database, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are numbered from 1, as in SQL's ?1, ?2, ...
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind(int index, const std::string& text);
    SqliteStatement& bind(int index, const std::uint8_t* bytes, std::size_t size);
    SqliteStatement& bindNull(int index);

    // Steps to the next row: true on a row, false at the end or on a failure (failed() tells which).
    bool next();
    // Runs a statement that gives no rows to its end; false on a failure.
    bool run();
    bool failed() const { return failure; }
    // Makes the statement ready to run again, its values unbound.
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::vector<std::uint8_t> blob(int column) const;

private:
    sqlite3_stmt* statement = nullptr;
    bool failure = false;
};
