#include "open_in_process.h"

#include <map>
#include <mutex>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace velkaro::triallog {

#ifndef _WIN32
namespace {

// Never destroyed: a log held by an object with static storage (a tool's
// or a test's) is closed after every function's statics have gone.
std::mutex& ListGuard()
{
    static auto* guard = new std::mutex;
    return *guard;
}

// How many connections of this process have each file open.
template <class Id>
std::map<Id, int>& Listed()
{
    static auto* listed = new std::map<Id, int>;
    return *listed;
}

}  // namespace
#endif

// Windows locks belong to the handle that took them: closing another handle
// of the file leaves them, and nothing needs listing there.
#ifdef _WIN32
OpenInProcess::OpenInProcess(const std::filesystem::path&) {}
OpenInProcess::~OpenInProcess() = default;
bool OpenInProcess::Contains(const std::filesystem::path&) { return false; }
#else
OpenInProcess::OpenInProcess(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return;
    m_id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    const std::lock_guard lock(ListGuard());
    ++Listed<FileId>()[m_id];
    m_listed = true;
}

OpenInProcess::~OpenInProcess()
{
    if (!m_listed)
        return;
    const std::lock_guard lock(ListGuard());
    auto& listed = Listed<FileId>();
    const auto entry = listed.find(m_id);
    if (entry != listed.end() && --entry->second == 0)
        listed.erase(entry);
}

bool OpenInProcess::Contains(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    const FileId id{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    const std::lock_guard lock(ListGuard());
    return Listed<FileId>().contains(id);
}
#endif

}  // namespace velkaro::triallog
