#pragma once

// The one place where a path is turned into something to act on (POSIX):
// resolve_posix.cpp walks it one name at a time on descriptors and returns
// the folder that holds the last name. Saving and loading
// (file_access_posix.cpp) act only relative to that folder afterwards.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "file_access.h"

namespace velkaro::files::detail {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closing can report a write that failed late; the caller must know.
    bool close();

private:
    void reset();
    int m_fd;
};

// What an error number means here; ENOENT names a missing folder when
// saving and a missing file when loading.
Problem FromErrno(int error, Reason whenMissing);

// Opens the single name `name` in `folder` as it stands there: a link is
// opened as a link (O_PATH) or refused, never followed.
int OpenAt(int folder, const char* name, int flags, mode_t mode = 0);

bool SameFile(const struct stat& a, const struct stat& b);

// Users other than the folder's owner may add or replace names in it: its
// group or everyone may write, sticky or not (/tmp, a group project folder).
// A group that is its owner's private group (named as the owner, the owner's
// primary group, no members listed) lets nobody else in: with such groups and
// umask 002, as Debian sets users up, every folder a user makes is
// group-writable and still the user's alone.
bool OthersMayWrite(const struct stat& folder);

// The system's protection for existing files in folders that everyone may
// write to and only owners may delete from (/tmp): such a file is written
// only when it belongs to whoever acts or to the folder's owner.
bool MayWriteFileIn(const struct stat& folder, const struct stat& file);

// Where a path leads: the folder that holds its last name (opened O_PATH,
// so a folder the user may only pass through works), and that name, which is
// not a link. `exists` tells whether something stands there.
struct Place {
    Descriptor folder;
    std::string name;
    struct stat folderStat {};
    bool exists = false;
    struct stat entry {};
};

// Resolves `path` once. A missing name on the way is reported as
// `whenMissing`; a missing last name is a place where nothing stands yet.
std::optional<Problem> Resolve(const std::filesystem::path& path, Reason whenMissing, Place& place);

}  // namespace velkaro::files::detail
