#pragma once

#include <filesystem>
#include <stdexcept>

#include "velkaro/files/alignment_codec.h"

namespace velkaro::files {

// A file that could not be written or read; what() is the message for the
// error report, naming the file.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces `path` with the five records. The bytes go to a temporary file in
// the same folder first, which is moved over the target only when complete,
// so a failed save leaves an existing file as it was.
// Failure: FileError "Cannot create file <path>".
void WriteAlignmentFile(const std::filesystem::path& path, const AlignmentRecords& records);

// Reads and checks the whole file; gives all five records or throws.
// Failures: FileError "Cannot open file <path>", or
// "Cannot load alignment file <path>: record 2 is cut short" and the like.
AlignmentRecords ReadAlignmentFile(const std::filesystem::path& path);

}  // namespace velkaro::files
