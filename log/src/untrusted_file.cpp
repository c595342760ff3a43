#include "untrusted_file.h"

#include <set>
#include <string>
#include <tuple>

#include "schema.h"

namespace velkaro::triallog::untrusted {

void LowerLimits(sqlite3* db)
{
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLongestValue);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 20'000);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, 64);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 64);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 3);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, 25'000);
    sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, 8);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50);
    sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 64);
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, 0);
}

Watch::Watch(sqlite3* db)
{
    // Every few thousand virtual machine steps: a clock read is cheap next
    // to that many, and a runaway statement is caught within milliseconds.
    sqlite3_progress_handler(db, 4000, &Watch::Check, this);
}

int Watch::Check(void* self)
{
    auto* watch = static_cast<Watch*>(self);
    if (watch->m_cancelled && watch->m_cancelled())
        return 1;
    if (watch->m_deadline != Clock::time_point::max() && Clock::now() > watch->m_deadline) {
        watch->m_expired = true;
        return 1;
    }
    return 0;
}

namespace {

using Row = std::tuple<std::string, std::string, std::string, std::string>;

std::string Column(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // A NULL (an index made for a UNIQUE constraint has no SQL) differs
    // from every text SQLite keeps for a statement.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string("\x01NULL", 5);
}

bool SchemaRows(sqlite3* db, std::multiset<Row>& rows)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema", -1, &statement, nullptr) !=
        SQLITE_OK)
        return false;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        rows.emplace(Column(statement, 0), Column(statement, 1), Column(statement, 2), Column(statement, 3));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

// The schema the migrations make, built in memory: the same SQLite turns
// the same statements into the same rows.
bool ShippedRows(int version, std::multiset<Row>& rows)
{
    sqlite3* db = nullptr;
    bool made = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    for (const schema::Migration& migration : schema::kMigrations)
        if (made && migration.toVersion <= version)
            made = sqlite3_exec(db, migration.sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    made = made && SchemaRows(db, rows);
    sqlite3_close_v2(db);
    return made;
}

}  // namespace

bool SchemaIsShipped(sqlite3* db, int version)
{
    std::multiset<Row> found;
    std::multiset<Row> shipped;
    return version >= 1 && version <= schema::kVersion && SchemaRows(db, found) && ShippedRows(version, shipped) &&
           found == shipped;
}

}  // namespace velkaro::triallog::untrusted
