#pragma once

// The test log's way to SQLite: a prepared statement that binds and reads
// the log's values, and the one-line calls beside it. Every failed call
// throws an SqlError, which the store turns into a LogFailure before it
// leaves the library.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

// A failed SQLite call inside the library; turned into a LogFailure at the
// interface, so that no exception leaves it.
struct SqlError {
    int code;
    int systemErrno;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) : m_db(db)
    {
        const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), 0, &m_statement, nullptr);
        if (rc != SQLITE_OK)
            throw SqlError{rc, sqlite3_system_errno(db)};
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, double value)
    {
        check(sqlite3_bind_double(m_statement, index, value));
        return *this;
    }
    Statement& bind(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(m_statement, index, value));
        return *this;
    }
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    Statement& bind(int index, std::string_view value)
    {
        const int rc =
            sqlite3_bind_text64(m_statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (rc == SQLITE_TOOBIG)
            throw LogFailure{LogFailure::Kind::Invalid, "A text is too long for the test log"};
        check(rc);
        return *this;
    }
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::optional<double>& value)
    {
        if (value)
            return bind(index, *value);
        check(sqlite3_bind_null(m_statement, index));
        return *this;
    }

    Statement& bind(int index, const std::optional<int>& value)
    {
        if (value)
            return bind(index, *value);
        check(sqlite3_bind_null(m_statement, index));
        return *this;
    }
    Statement& bind(int index, const std::optional<std::int64_t>& value)
    {
        if (value)
            return bind(index, *value);
        check(sqlite3_bind_null(m_statement, index));
        return *this;
    }
    Statement& bind(int index, const std::optional<std::string>& value)
    {
        if (value)
            return bind(index, *value);
        check(sqlite3_bind_null(m_statement, index));
        return *this;
    }

    // True while there is a row.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SqlError{rc, sqlite3_system_errno(m_db)};
    }
    void run()
    {
        while (step()) {}
    }
    // Ready to run again with new values.
    void reset() { sqlite3_reset(m_statement); }

    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    double real(int column) const { return sqlite3_column_double(m_statement, column); }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::optional<double> optionalReal(int column) const
    {
        return isNull(column) ? std::nullopt : std::optional<double>(real(column));
    }
    std::optional<std::int64_t> optionalInteger(int column) const
    {
        return isNull(column) ? std::nullopt : std::optional<std::int64_t>(integer(column));
    }
    std::string text(int column) const
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw SqlError{rc, sqlite3_system_errno(m_db)};
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Runs SQL that returns no rows (a PRAGMA, BEGIN, COMMIT).
void Execute(sqlite3* db, const char* sql);

// The first column of the first row of a PRAGMA; 0 when there is none.
std::int64_t PragmaValue(sqlite3* db, const char* sql);

}  // namespace velkaro::triallog
