#pragma once

// Makes every write of this process beyond `bytes` fail (EFBIG) while it
// lives, so a test can break a save off part-way even when it runs as root,
// where folder permissions stop nothing.

#include <csignal>
#include <cstddef>

#include <sys/resource.h>

namespace velkaro::testing_support {

class FileSizeLimit {
public:
    // kIgnoreSignal: without it the kernel ends the process instead of failing
    // the write. kAsItIs: the code under test must have seen to that itself.
    enum class Signal { kIgnoreSignal, kAsItIs };

    explicit FileSizeLimit(std::size_t bytes, Signal signal = Signal::kIgnoreSignal) : m_signal(signal)
    {
        m_active = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        if (!m_active)
            return;
        if (m_signal == Signal::kIgnoreSignal)
            m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = m_saved;
        tight.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        if (m_signal == Signal::kIgnoreSignal)
            std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return m_active; }

private:
    Signal m_signal;
    rlimit m_saved{};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_active = false;
};

}  // namespace velkaro::testing_support
