#pragma once

// The C library's number locales a number text check runs under: the
// program's texts must not change when the C library reads and writes
// numbers with a decimal comma.

#include <clocale>
#include <string>
#include <vector>

namespace velkaro::testing_support {

// Windows' C library names its locales its own way, and always has this one.
#ifdef _WIN32
inline constexpr const char* kGermanNumericLocale = "German_Germany.1252";
#else
inline constexpr const char* kGermanNumericLocale = "de_DE.UTF-8";
#endif

inline bool NumericLocaleAvailable(const char* name)
{
    const std::string kept = std::setlocale(LC_NUMERIC, nullptr);
    const bool available = std::setlocale(LC_NUMERIC, name) != nullptr;
    std::setlocale(LC_NUMERIC, kept.c_str());
    return available;
}

// "C", and the German locale where it is installed.
inline std::vector<const char*> NumericLocales()
{
    std::vector<const char*> locales{"C"};
    if (NumericLocaleAvailable(kGermanNumericLocale))
        locales.push_back(kGermanNumericLocale);
    return locales;
}

// Switches LC_NUMERIC for one scope.
class NumericLocaleScope {
public:
    explicit NumericLocaleScope(const char* name) : m_kept(std::setlocale(LC_NUMERIC, nullptr))
    {
        std::setlocale(LC_NUMERIC, name);
    }
    ~NumericLocaleScope() { std::setlocale(LC_NUMERIC, m_kept.c_str()); }
    NumericLocaleScope(const NumericLocaleScope&) = delete;
    NumericLocaleScope& operator=(const NumericLocaleScope&) = delete;

private:
    std::string m_kept;
};

}  // namespace velkaro::testing_support
