#pragma once

// A test log in a folder of its own under the temporary folder, removed
// afterwards, and the helpers the log tests share.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#include "velkaro/log/trial_log.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velkaro::triallog::testing_support {

namespace fs = std::filesystem;

// Drawn once per test process: two runs of the same test at once (the
// native tests beside the sanitizer or qemu run, two work trees on one
// machine) must not clear each other's folder.
inline const std::string& ProcessTag()
{
    static const std::string tag = std::to_string(std::random_device()());
    return tag;
}

class Workspace {
public:
    Workspace()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string("velkaro-log-") + ProcessTag() + "-" + test->test_suite_name() + "-" + test->name();
        for (char& c : name)
            if (c == '/')
                c = '-';
        m_folder = fs::temp_directory_path() / name;
        clear();
        fs::create_directories(m_folder);
    }
    ~Workspace() { clear(); }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const fs::path& folder() const { return m_folder; }
    fs::path operator/(const std::string& name) const { return m_folder / name; }

private:
    void clear()
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path m_folder;
};

inline std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Put(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Opens a log that must open.
inline std::unique_ptr<TrialLog> MustOpen(const fs::path& path, OpenMode mode = OpenMode::OpenOrCreate,
                                          const OpenOptions& options = {})
{
    OpenOutcome opened = TrialLog::Open(path, mode, options);
    EXPECT_TRUE(opened.log) << (opened.failure ? opened.failure->message : "");
    return std::move(opened.log);
}

// The example of the tests: one setup (gear 1.87, WOT 5000 to 5800) and
// three propellers of pitch 21 (A), 19 (B) and 21 cupped (C).
struct ExampleIds {
    RowId setup = 0;
    RowId a = 0;
    RowId b = 0;
    RowId c = 0;
};

inline ExampleIds AddExample(TrialLog& log)
{
    ExampleIds ids;
    ids.setup =
        *log.addSetup({.name = "Ski boat", .engine = "Mercury 150", .gearRatio = 1.87, .wotFrom = 5000, .wotTo = 5800})
             .value;
    ids.a = *log.addPropeller(
                    {.label = "A", .maker = "Solas", .model = "Amita 3", .diameter = 14.25, .pitch = 21, .blades = 3})
                 .value;
    ids.b = *log.addPropeller({.label = "B", .diameter = 14.5, .pitch = 19, .blades = 3}).value;
    ids.c = *log.addPropeller({.label = "C", .pitch = 21, .blades = 4, .cupped = true}).value;
    return ids;
}

// A direct connection to the file, for what the interface must not offer:
// reading the pragmas, holding a lock, writing an old version by hand.
class RawConnection {
public:
    explicit RawConnection(const fs::path& path)
    {
        if (sqlite3_open_v2(Utf8(path).c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path;
    }
    ~RawConnection() { sqlite3_close_v2(m_db); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    int execute(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
    std::string text(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        std::string value = "(error)";
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            value = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)
                        ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                        : "";
        }
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

#ifndef _WIN32

// What a child process reports through a pipe: one byte per committed action.
class Child {
public:
    template <class F>
    explicit Child(F&& body)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(channel[0]);
            const int fd = channel[1];
            body([fd](char c) { return ::write(fd, &c, 1) == 1; });
            ::_exit(0);
        }
        ::close(channel[1]);
        m_read = channel[0];
    }
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_read >= 0)
            ::close(m_read);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_pid > 0; }
    // Waits for the next report; 0 when the child has gone.
    char next()
    {
        char c = 0;
        return ::read(m_read, &c, 1) == 1 ? c : 0;
    }
    std::string rest()
    {
        std::string all;
        for (char c = next(); c != 0; c = next())
            all += c;
        return all;
    }
    void killNow() { ::kill(m_pid, SIGKILL); }
    // The exit status, once it has ended.
    int wait()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_read = -1;
};

#endif

}  // namespace velkaro::triallog::testing_support
