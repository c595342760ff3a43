#pragma once

// Bringing a test log written by an earlier version of Velkaro to this
// one: in one transaction, with a copy of the file as it was kept beside it
// until that transaction has committed, or, where the file must not be
// written, in a copy in memory that the window reads instead.

#include <sqlite3.h>

#include <filesystem>

namespace velkaro::triallog {

// Brings the file `db` has open to the current version, checked again
// inside the transaction (another program may have done it meanwhile).
// Before the first change, a copy of the file as it was is written beside
// it, "season.version-1.velkarolog" (a number is added where that name is
// taken); it is removed once the migration has committed, or has failed
// and rolled back. Killed in between, the copy stays. Throws LogFailure
// when no copy can be made, SqlError or LogFailure when the migration
// fails: the file is then as it was.
void MigrateFile(sqlite3* db, const std::filesystem::path& path);

// A writable copy in memory of what `db` reads, migrated to the current
// version, for a file of an earlier version that may only be read. The
// caller owns the new connection; null when it could not be made.
sqlite3* MigratedInMemory(sqlite3* db);

// Brings `db` to the current version in one transaction, without a copy:
// a new log, or a copy in memory.
void Migrate(sqlite3* db);

}  // namespace velkaro::triallog
