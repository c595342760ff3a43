/*
 * Decides by the path's file type whether to open it, and only a regular file gets as far as the
 * ifstream.
 */
#include <fstream>
#include <system_error>

#include "file_input.h"

namespace velkaro::track::detail {

std::unique_ptr<std::istream> OpenInput(const std::filesystem::path& path, std::string& problem)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Tested first because not_found is not a regular type either, so the next check would give
    // the less exact reason.
    if (status.type() == std::filesystem::file_type::not_found) {
        problem = "the file does not exist";
        return nullptr;
    }
    if (error || status.type() != std::filesystem::file_type::regular) {
        problem = "is not a regular file";
        return nullptr;
    }
    auto stream = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*stream) {
        problem = "the file cannot be opened";
        return nullptr;
    }
    return stream;
}

}  // namespace velkaro::track::detail
