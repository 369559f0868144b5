/*
 * Wraps one prepared statement so that callers can chain bindings, step through rows and test for
 * failure once at the end. The first failure in preparing, binding or stepping sets a flag that
 * turns the later bindings and steps into no-ops. Columns are read after next() has returned true,
 * by position from 0, while parameters count from 1.
 */
#include "store/SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* database, const char* sql)
{
    // SQL that is empty or only a comment prepares without an error but gives no statement; that
    // counts as a failure too. Only the first statement of the text is prepared.
    failure = sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK || statement == nullptr;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value)
{
    failure = failure || sqlite3_bind_int64(statement, index, value) != SQLITE_OK;
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value)
{
    failure = failure || sqlite3_bind_double(statement, index, value) != SQLITE_OK;
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go before the
    // statement runs.
    failure = failure || sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                             SQLITE_UTF8) != SQLITE_OK;
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::uint8_t* bytes, std::size_t size)
{
    failure = failure || sqlite3_bind_blob64(statement, index, bytes, size, SQLITE_TRANSIENT) != SQLITE_OK;
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    failure = failure || sqlite3_bind_null(statement, index) != SQLITE_OK;
    return *this;
}

bool SqliteStatement::next()
{
    if (failure)
        return false;
    const int code = sqlite3_step(statement);
    failure = code != SQLITE_ROW && code != SQLITE_DONE;
    return code == SQLITE_ROW;
}

bool SqliteStatement::run()
{
    while (next()) {
    }
    return !failure;
}

// The failure flag stays set: a statement that has failed once does not run again.
void SqliteStatement::reset()
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(statement, column);
}

std::string SqliteStatement::text(int column) const
{
    const unsigned char* bytes = sqlite3_column_text(statement, column);
    // Asked after the text, since fetching the text may convert the value and change its length.
    const int size = sqlite3_column_bytes(statement, column);
    return bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bytes), size);
}

std::vector<std::uint8_t> SqliteStatement::blob(int column) const
{
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return bytes == nullptr ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(bytes, bytes + size);
}
