/*
 * Runs SQL without bound values, either for its effect alone or for one integer, which is 0 when
 * no row comes.
 */
#include "statement.h"

namespace velkaro::triallog {

void Execute(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SqlError{rc, sqlite3_system_errno(db)};
}

std::int64_t PragmaValue(sqlite3* db, const char* sql)
{
    Statement statement(db, sql);
    return statement.step() ? statement.integer(0) : 0;
}

}  // namespace velkaro::triallog
