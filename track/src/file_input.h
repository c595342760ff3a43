#pragma once

// Opens a track file for reading without ever waiting on it: a FIFO, a
// device or a folder is refused before the first read.

#include <filesystem>
#include <istream>
#include <memory>
#include <string>

namespace velkaro::track::detail {

// The open stream, or null with `problem` set ("is not a regular file", ...).
std::unique_ptr<std::istream> OpenInput(const std::filesystem::path& path, std::string& problem);

}  // namespace velkaro::track::detail
