#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <streambuf>
#include <string>

#include "file_input.h"

namespace velkaro::track::detail {
namespace {

// A read-only stream buffer over the descriptor that was checked, so the
// file read is the file checked.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : m_fd(fd) {}
    ~DescriptorBuffer() override { ::close(m_fd); }
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

protected:
    int_type underflow() override
    {
        ssize_t got = 0;
        do {
            got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            return traits_type::eof();
        }
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + got);
        return traits_type::to_int_type(m_buffer[0]);
    }

    // Only back to the start, after the first bytes were looked at.
    pos_type seekpos(pos_type position, std::ios_base::openmode) override
    {
        if (position != pos_type(0) || ::lseek(m_fd, 0, SEEK_SET) != 0) {
            return pos_type(off_type(-1));
        }
        setg(nullptr, nullptr, nullptr);
        return position;
    }

private:
    int m_fd;
    std::array<char, 65536> m_buffer{};
};

class DescriptorStream : public std::istream {
public:
    explicit DescriptorStream(int fd) : std::istream(nullptr), m_buffer(fd) { rdbuf(&m_buffer); }

private:
    DescriptorBuffer m_buffer;
};

}  // namespace

std::unique_ptr<std::istream> OpenInput(const std::filesystem::path& path, std::string& problem)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem = errno == ENOENT   ? "the file does not exist"
                  : errno == EACCES ? "the file may not be read (permission denied)"
                                    : "the file cannot be opened (system error " + std::to_string(errno) + ")";
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        problem = "is not a regular file";
        return nullptr;
    }
    // Reads of a regular file never wait; blocking mode again for clarity.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<DescriptorStream>(fd);
}

}  // namespace velkaro::track::detail
