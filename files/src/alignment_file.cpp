/*
 * Saves alignment records to a file, loads them back, and turns failures into sentences for the
 * user. A save checks the record sizes, encodes the records and hands the bytes to
 * detail::SaveFile; a load takes its bytes from detail::LoadFile and decodes them. Access problems
 * arrive as a Reason that ReasonText words, while damaged contents are worded by DescribeProblem.
 * PrepareProcessForSaving changes a setting of the whole process and helps only the saves that
 * come after it.
 */
#include "velkaro/files/alignment_file.h"

#include <csignal>
#include <string>

#include "file_access.h"

namespace velkaro::files {

namespace {

using detail::Problem;
using detail::Reason;

// The largest file that can hold five records; anything beyond is ignored,
// so a huge file is never read whole.
constexpr std::size_t kLargestUsefulFile = kAlignmentRecordCount * (4 + static_cast<std::size_t>(kMaxRecordLength));

// u8string gives UTF-8 on every platform, whatever the native path encoding. Its char8_t elements
// do not convert to a std::string by themselves, so they are copied one by one.
std::string DisplayName(const std::filesystem::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// The link a refusal is about: the file's own name, or one its path leads
// through, named.
std::string ALink(const Problem& problem)
{
    if (problem.refusedLink.empty())
        return "It is a link";
    return "It leads through " + DisplayName(problem.refusedLink) + ", a link";
}

// The system's reason, in the program's words.
std::string ReasonText(const Problem& problem)
{
    // The texts carry no closing full stop, because WriteAlignmentFile may add further clauses
    // after them. Other leaves the switch and is shown by its number.
    switch (problem.reason) {
    case Reason::NotRegularFile:
        return "It is not a regular file";
    case Reason::WriteProtected:
        return "The file is write-protected";
    case Reason::FolderMissing:
        return "The folder does not exist";
    case Reason::FileMissing:
        return "The file does not exist";
    case Reason::AccessDenied:
        return "Access is denied";
    case Reason::ReadOnlyFileSystem:
        return "The drive is read-only";
    case Reason::DiskFull:
        return "The disk is full";
    case Reason::QuotaExceeded:
        return "The disk quota is used up";
    case Reason::FileTooLarge:
        return "The file would be too large";
    case Reason::SymbolicLinkLoop:
        return "Its symbolic links lead round in a circle";
    case Reason::NameTooLong:
        return "The name is too long";
    case Reason::PathNotAFolder:
        return "A part of the path is not a folder";
    case Reason::FileBusy:
        return "The file is in use";
    case Reason::TooManyOpenFiles:
        return "Too many files are open";
    case Reason::InputOutput:
        return "The disk reported an error";
    case Reason::ForeignLinkInSharedFolder:
        // ALink supplies only the start of the sentence, for example "It is a link" or "It leads
        // through a/b, a link", and the clause added here completes it.
        return ALink(problem) + " that belongs to another user in a shared folder";
    case Reason::LinksNotFollowedHere:
        return ALink(problem) + " on a drive where links are not followed";
    case Reason::SecondNameInSharedFolder:
        return "The file has more than one name in a folder others may write, and cannot be replaced whole there";
    case Reason::ForeignFileInSharedFolder:
        return "The file belongs to another user in a shared folder";
    case Reason::ChangedWhileSaving:
        return "The file was changed by someone else while it was being saved";
    case Reason::ChangedWhileReading:
        return "The file kept changing while it was being read";
    case Reason::MayStillBeWritten:
        return "Another program may still be writing the file; it was not loaded";
    case Reason::SizeIsNotLength:
        return "It is a file the system makes up as it is read; its size is not its length";
    case Reason::NotConfirmedOnDisk:
        return "The system could not confirm that the new contents are on the disk";
    case Reason::Other:
        break;
    }
    return "System error " + std::to_string(problem.code);
}

FileFailure CannotCreate(const std::filesystem::path& path, const std::string& reason)
{
    return {"Cannot create file " + DisplayName(path) + ". " + reason};
}

}  // namespace

std::optional<FileFailure> WriteAlignmentFile(const std::filesystem::path& path, const AlignmentRecords& records)
{
    // Checked before the disk is touched, so an oversized record leaves an existing file as it
    // was. A record of exactly kMaxRecordLength passes, and DecodeAlignment accepts that length
    // too.
    for (const std::string& record : records)
        if (record.size() > static_cast<std::size_t>(kMaxRecordLength))
            return CannotCreate(path, "A field holds more than 1 MiB of text");
    const std::optional<Problem> problem = detail::SaveFile(path, EncodeAlignment(records));
    if (!problem)
        return std::nullopt;
    // Not a failure to create: the file holds the new alignment.
    if (problem->reason == Reason::NotConfirmedOnDisk)
        return FileFailure{"The alignment was saved in " + DisplayName(path) + ", but the system could not confirm " +
                           "that it is on the disk"};
    // Each clause is added only when it applies, giving for example "The disk is full; the file
    // may now be incomplete".
    std::string reason = ReasonText(*problem);
    if (problem->maybeIncomplete)
        reason += "; the file may now be incomplete";
    if (!problem->oldKeptAs.empty())
        reason += "; the old contents are kept in " + DisplayName(problem->oldKeptAs);
    if (!problem->newKeptAs.empty())
        reason += "; the new contents are kept in " + DisplayName(problem->newKeptAs);
    return CannotCreate(path, reason);
}

void PrepareProcessForSaving()
{
#ifdef SIGXFSZ
    // By default this signal ends the process when a write passes the file size limit. Ignored, it
    // lets the write fail with an error instead, so the save can still clean up and report it.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

ReadOutcome ReadAlignmentFile(const std::filesystem::path& path)
{
    const detail::Loaded loaded = detail::LoadFile(path, kLargestUsefulFile);
    // Must come before decoding: a failed load may carry no bytes, which would otherwise be
    // reported as a damaged first record.
    if (loaded.problem)
        return {std::nullopt,
                FileFailure{"Cannot open file " + DisplayName(path) + ". " + ReasonText(*loaded.problem)}};
    // An empty file loads without a problem and fails here, as "record 1 is cut short".
    DecodeResult result = DecodeAlignment(loaded.bytes);
    if (!result.records)
        return {std::nullopt,
                FileFailure{"Cannot load alignment file " + DisplayName(path) + ": " + DescribeProblem(result)}};
    return {std::move(result.records), std::nullopt};
}

}  // namespace velkaro::files
