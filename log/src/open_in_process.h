#pragma once

// The test log's files this process has open through SQLite.
//
// A POSIX record lock belongs to the process and the file, not to the
// descriptor it was taken through: closing any descriptor of a file drops
// every lock the process holds on it, SQLite's among them. Another program
// could then take the log for unused, checkpoint it and remove its
// write-ahead log under the connection still reading it. So a file listed
// here is never opened with a descriptor of the store's own (to read its
// header or copy it); SQLite, which shares one set of locks between its
// connections to a file, opens it alone.

#include <filesystem>

namespace velkaro::triallog {

class OpenInProcess {
public:
    // Lists the file `path` names for as long as this object lives.
    explicit OpenInProcess(const std::filesystem::path& path);
    ~OpenInProcess();
    OpenInProcess(const OpenInProcess&) = delete;
    OpenInProcess& operator=(const OpenInProcess&) = delete;

    // Whether the file `path` names is listed (the same file under any name).
    static bool Contains(const std::filesystem::path& path);

private:
    struct FileId {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        auto operator<=>(const FileId&) const = default;
    };
    bool m_listed = false;
    FileId m_id;
};

}  // namespace velkaro::triallog
