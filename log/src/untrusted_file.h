#pragma once

// A log file may come from anywhere (a download, another user's folder, a
// program that only borrowed the extension). What SQLite is allowed to do
// with such a file before the log trusts it: no more memory and work than
// the log's own tables need, and a schema that must be the one this program
// shipped for the file's version, row for row.

#include <sqlite3.h>

#include <chrono>
#include <functional>

namespace velkaro::triallog::untrusted {

// The longest text or row the log ever stores, in bytes; a note of a few
// pages fits many times over.
inline constexpr int kLongestValue = 1'000'000;

// Lowers SQLite's limits to what the log's own statements and rows need.
void LowerLimits(sqlite3* db);

// Stops a statement that outlasts its deadline or whose caller gave up: the
// statement then answers SQLITE_INTERRUPT.
class Watch {
public:
    using Clock = std::chrono::steady_clock;

    // Installs itself as the connection's progress handler; it must outlive
    // the connection (or the handler must be replaced first).
    explicit Watch(sqlite3* db);
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Until the next call; Clock::time_point::max() for none.
    void setDeadline(Clock::time_point deadline)
    {
        m_deadline = deadline;
        m_expired = false;
    }
    void setCancelled(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    bool expired() const { return m_expired; }

private:
    static int Check(void* self);

    Clock::time_point m_deadline = Clock::time_point::max();
    std::function<bool()> m_cancelled{};
    bool m_expired = false;
};

// True when the file's sqlite_schema holds exactly the rows (type, name,
// table, SQL) that the migrations up to `version` make in an empty file.
// Throws nothing; a schema that cannot even be read is not ours.
bool SchemaIsShipped(sqlite3* db, int version);

}  // namespace velkaro::triallog::untrusted
