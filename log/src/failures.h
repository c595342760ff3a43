#pragma once

// How the test log says what went wrong: SQLite's result codes and the
// system's errno turned into the program's own failures (`LogFailure`), and
// the texts of paths and fields those messages show.

#include <filesystem>
#include <string>
#include <string_view>

#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

// The path's bytes as UTF-8, as SQLite opens it and a message shows it.
std::string PathText(const std::filesystem::path& path);

// A message is shown in a box and read aloud: a control byte from a file
// name or a CSV field (a NUL, a line end, an escape) would cut it short or
// garble it, so each is shown as a question mark.
std::string Printable(std::string_view text);

// A path as a message shows it.
std::string Shown(const std::filesystem::path& path);

// A user's text in a message, in double quotes.
std::string Quoted(std::string_view text);

// A value the log refuses, with the sentence that says why.
LogFailure Invalid(std::string message);

bool FolderWritable(const std::filesystem::path& file);
bool IsReadOnlyErrno(int error);

// What a failed SQLite call (its extended result code and the errno behind
// it) means for the user of the log at `path`.
LogFailure FailureFor(const std::filesystem::path& path, int code, int systemErrno);

std::string NotALogMessage(const std::filesystem::path& path);
std::string DamagedMessage(const std::filesystem::path& path);
std::string ReadOnlyFolderMessage(const std::filesystem::path& path);

}  // namespace velkaro::triallog
