#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "velkaro/files/alignment_codec.h"

namespace velkaro::files {

// Why a file could not be written or read, as the error report shows it: the
// program's own sentence naming the file, then the system's reason in the
// program's words. No final full stop (the report adds it):
//   "Cannot create file /home/anna/boat.pmd. The file is write-protected"
struct FileFailure {
    std::string message;

    friend bool operator==(const FileFailure&, const FileFailure&) = default;
};

// Saves the five records at `path`, keeping the identity of what is there:
//   - a symbolic link is followed and its target saved; the link stays. The
//     system resolves the path, so its own link protections apply; in a
//     folder that is sticky and writable by everyone (/tmp), a link is
//     followed and an existing file written only when it belongs to the saver
//     or to the folder's owner, even where the system does not insist;
//   - extended attributes stay with the file: its POSIX ACL, user.* and,
//     where the saver may set them, security.* labels (SELinux, Smack). A
//     label the system already gave the new file is left as it is; where
//     any attribute cannot be carried over to a new file, the file is
//     rewritten in place and keeps them all, so who may read or write it
//     never changes;
//   - an existing file keeps its mode, owner and group;
//   - where nothing speaks against it, the bytes go to a short temporary
//     name in the same folder, are synced, and replace the file by a rename
//     (then the folder is synced too): a failed or interrupted save leaves
//     the old file whole;
//   - where a rename would break something (a file with more than one name,
//     a folder the user may not write, an owner or group the user cannot
//     give, a file mounted on its own), the file is rewritten in place: the
//     space is reserved first, and if writing still fails the old bytes are
//     written back, or the report says the file may be incomplete;
//   - anything but a regular file (folder, device, pipe) and a file the user
//     may not write are refused, and nothing is written;
//   - when the folder cannot be synced after the rename, the failure says
//     the alignment was saved but is not confirmed to be on the disk.
// A record longer than kMaxRecordLength is refused too: the file could not
// be loaded again.
std::optional<FileFailure> WriteAlignmentFile(const std::filesystem::path& path, const AlignmentRecords& records);

// Makes a write beyond the process's file size limit (ulimit -f) fail as an
// ordinary error that the save reports; without it the system ends the
// program mid-save. Called once at start.
void PrepareProcessForSaving();

// Reads and checks the whole file; all five records, or the failure. Only a
// regular file is opened at all, and opening never waits (a named pipe with
// no writer is refused at once). The records are all from one version of the
// file: one that keeps changing while it is read is reported instead.
struct ReadOutcome {
    std::optional<AlignmentRecords> records;
    std::optional<FileFailure> failure;
};
ReadOutcome ReadAlignmentFile(const std::filesystem::path& path);

}  // namespace velkaro::files
