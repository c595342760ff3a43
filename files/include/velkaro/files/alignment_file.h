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
//     the way is followed and the link stays. Every folder on the way is
//     opened as a folder, so an automount point there (autofs, a mount
//     unit) is mounted. A trailing slash asks for a folder, as the system
//     reads it: "boat.pmd/" creates nothing ("The folder does not exist"),
//     and a link whose text is "real.txt/" never writes real.txt. A link
//     under /proc to an open file whose names were all removed ("…
//     (deleted)") is refused as a missing file;
//   - links are not followed where the system would not follow them or
//     another user could have planted them: on a mount with nosymfollow
//     ("It is a link on a drive where links are not followed"), and, in a
//     folder that users other than its owner may write (its group or
//     everyone may write, sticky or not: /tmp, a 2775 project folder; a
//     group that is the owner's own private group, as Debian's umask 002
//     makes every user's folders, does not count), a
//     link that belongs to neither the saver nor the folder's owner ("It is
//     a link that belongs to another user in a shared folder"), even where
//     the system does not insist. The same holds for every retry after the
//     path changed under the save. A refused link the user never typed,
//     reached through another link, is named ("It leads through
//     /tmp/shared/out.pmd, a link that …");
//   - in a folder that is sticky and writable by everyone (/tmp), an
//     existing file is written only when it belongs to the saver or to the
//     folder's owner. Everything afterwards happens in the folder that walk
//     found, so changing the path meanwhile cannot send the save elsewhere;
//     a failed save removes only a file it created itself, while that is
//     still its own empty file;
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
//     file system allows it: it gets its name by its descriptor, or where
//     the kernel wants privilege for that (before Linux 6.10) through
//     /proc/self/fd; only where /proc is not mounted does it get a short
//     hidden name first), are synced, and replace the file by a rename
//     (then the folder is synced too, where the saver may open it for
//     reading): a failed or interrupted save leaves the old file whole; a
//     new file takes the name only where nothing stands there yet;
//   - where a rename would break something (a file with more than one name,
//     a folder the user may not write, an owner or group the user cannot
//     give, a file mounted on its own, attributes the saver cannot see), the
//     file is rewritten in place under an exclusive lock (flock): the space
//     is reserved first, and if writing fails the old bytes and the size of
//     the file as it was opened are put back, or the report says the file
//     may be incomplete. An interruption in the middle of such a rewrite (a
//     crash, a kill) can leave the file incomplete;
//   - except in a folder others may write (as above): anyone there may give
//     a file they can read a second name, so a file with more than one name
//     there is never rewritten in place. It is replaced whole by a new file
//     of its own, which leaves the other names with the old file, or, where
//     that cannot be done, refused ("The file has more than one name in a
//     folder others may write, and cannot be replaced whole there");
//   - on Windows there is no walk by descriptors: each name of the path is
//     looked at before the save or load, and a symbolic link or junction on
//     the way is followed only when it belongs to the saver, to the owner of
//     the folder that holds it, or to the machine's own accounts (SYSTEM,
//     Administrators, TrustedInstaller), in every folder, since Windows
//     cannot tell cheaply who else may write one. Windows then resolves the
//     path again itself, and the text of a link is followed by Windows
//     unchecked;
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
// path is followed as a save follows it, under the same link rules.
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
