#include "velkaro/files/alignment_file.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velkaro::files {

namespace {

// The largest file that can hold five records; anything beyond is ignored,
// so a huge file is never read whole.
constexpr std::uintmax_t kLargestUsefulFile = kAlignmentRecordCount * (4 + static_cast<std::uintmax_t>(kMaxRecordLength));

std::string DisplayName(const std::filesystem::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

[[noreturn]] void CannotCreate(const std::filesystem::path& path)
{
    throw FileError("Cannot create file " + DisplayName(path));
}

std::filesystem::path TemporarySibling(const std::filesystem::path& path)
{
    std::random_device random;
    const std::string suffix = ".tmp" + std::to_string(random()) + std::to_string(random());
    return path.parent_path() / ("." + DisplayName(path.filename()) + suffix);
}

bool FlushToDisk(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

}  // namespace

void WriteAlignmentFile(const std::filesystem::path& path, const AlignmentRecords& records)
{
    if (path.empty() || std::filesystem::is_directory(path))
        CannotCreate(path);
    const std::string bytes = EncodeAlignment(records);
    const std::filesystem::path temporary = TemporarySibling(path);

    // "x": never reuse or follow an existing file under the temporary name.
#if defined(_WIN32)
    std::FILE* file = _wfopen(temporary.c_str(), L"wbx");
#else
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
#endif
    if (!file)
        CannotCreate(path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && FlushToDisk(file);
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (written && closed)
        std::filesystem::rename(temporary, path, ec);
    if (!written || !closed || ec) {
        std::filesystem::remove(temporary, ec);
        CannotCreate(path);
    }
}

AlignmentRecords ReadAlignmentFile(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw FileError("Cannot open file " + DisplayName(path));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw FileError("Cannot open file " + DisplayName(path));

    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in)
        throw FileError("Cannot open file " + DisplayName(path));
    std::string bytes(static_cast<std::size_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(size), kLargestUsefulFile)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));

    DecodeResult result = DecodeAlignment(bytes);
    if (!result.records)
        throw FileError("Cannot load alignment file " + DisplayName(path) + ": " + DescribeProblem(result));
    return std::move(*result.records);
}

}  // namespace velkaro::files
