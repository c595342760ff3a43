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
//   - the path is followed once, one name at a time; every symbolic link on
//     the way is followed and the link stays. In a folder that is sticky and
//     writable by everyone (/tmp), a link is followed, and an existing file
//     written, only when it belongs to the saver or to the folder's owner,
//     even where the system does not insist. Everything afterwards happens
//     in the folder that walk found, so changing the path meanwhile cannot
//     send the save elsewhere; a failed save removes only a file it created
//     itself, while that is still its own empty file;
//   - extended attributes stay with the file: its POSIX ACL, user.* and,
//     where the saver may set them, security.* labels (SELinux, Smack). A
//     label the system already gave the new file is left as it is; where
//     any attribute cannot be carried over to a new file, the file is
//     rewritten in place and keeps them all, so who may read or write it
//     never changes. trusted.* attributes are the exception: a saver
//     without CAP_SYS_ADMIN can neither list nor set them, so a file
//     replaced by such a saver loses them. Rewriting every ordinary user's
//     file in place to keep them would give up the promise below that an
//     interrupted save leaves the old file whole; root keeps them;
//   - an existing file keeps its mode, owner and group;
//   - where nothing speaks against it, the bytes go to a temporary file in
//     the same folder (one without a name until it is complete, where the
//     file system and the saver's rights allow it; else a short hidden
//     name), are synced, and replace the file by a rename (then the folder
//     is synced too, where the saver may open it for reading): a failed or
//     interrupted save leaves the old file whole;
//   - where a rename would break something (a file with more than one name,
//     a folder the user may not write, an owner or group the user cannot
//     give, a file mounted on its own, attributes the saver cannot see), the
//     file is rewritten in place under an exclusive lock (flock): the space
//     is reserved first, and if writing fails the old bytes are written
//     back, or the report says the file may be incomplete. An interruption
//     in the middle of such a rewrite (a crash, a kill) can leave the file
//     incomplete;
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

// Reads and checks the whole file; all five records, or the failure. The
// path is followed as a save follows it, under the same shared-folder rule.
// Only a regular file is opened at all, and opening never waits (a named
// pipe with no writer is refused at once). A program that locks the file
// while writing it (as this one does when it rewrites in place) is waited
// for, at most a quarter of a second in all; a file that keeps changing, or
// was changed so recently that the load cannot be sure to have read one
// version, is reported instead, and no field changes. A writer that takes
// no lock and pauses longer than 50 ms in the middle of a write cannot be
// told from one that has finished. A file whose size is not its length
// (/proc, /sys) is reported as such.
struct ReadOutcome {
    std::optional<AlignmentRecords> records;
    std::optional<FileFailure> failure;
};
ReadOutcome ReadAlignmentFile(const std::filesystem::path& path);

}  // namespace velkaro::files
