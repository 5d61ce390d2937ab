#pragma once
// Writing a whole file so that nobody ever finds it cut short and no failed save costs the file it
// meant to replace: the bytes go to a new file beside it in the same folder, which takes the name
// only once every byte is on disk. A failure at any step leaves the folder as it was (the old file
// whole, no new file). Every road that writes a user's file whole (settings, saved filters,
// pictures, INI files, saved logs) goes through here. A program killed in the middle of a save
// leaves its new file (".saving-<host>-<machine>-<pid>-<n>", the machine told by the boot it runs
// in, since machines cloned from one image share a host name); the next save into that folder
// removes those of this machine's programs no longer running, and any an hour old (a folder other
// machines save into holds their saves under way, whose programs this machine cannot see).
#include <string>
#include <string_view>

namespace rtl {

enum class TFileSaveMode {
    // The new file takes the old one's place. A symbolic link is followed to the file it names,
    // which is replaced (the link stays); the old file's owner is kept where the saver may give it,
    // and its group and permissions by the group rule below. A file its user may not write is
    // refused: replacing it would defeat its protection. Where the folder takes no new file, the
    // file itself is rewritten, the room for the new bytes taken first.
    Replace,
    // Only a name nobody has taken: a name taken is the step Place with EEXIST, nothing replaced.
    // The new file has the usual permissions (the process's umask applies) within those the call
    // allows: a copy of a file only its user may read is made so before a byte is written.
    NewName,
};

enum class TFileSaveStep {
    Done,
    Create,    // no new file could be made beside it (the folder, or the name is a folder)
    ReadOnly,  // the file is there and may not be written
    Write,     // the bytes did not all reach the disk (a full disk)
    Place,     // the new file could not take the name
};

struct TFileSaveResult {
    TFileSaveStep Step = TFileSaveStep::Done;  // the step that failed
    int Error = 0;                             // its errno
    std::string Path;                          // the file written or meant (links followed)
    bool Ok() const { return Step == TFileSaveStep::Done; }
};

// `allowed`: the permission bits a new file may have at most (a file replaced keeps its own).
// `copyOf` (NewName): the file the new one is a copy of (links followed), which it is no more open
// than: no permission bit that file has not (none for its group nor others where it cannot be
// read).
// The group rule, one for both roads: a file replacing another, or a copy of one, has that file's
// group where the saver may give it (the saver is of that group, or root), with that file's group
// bits; else it stays in the saver's own group, which the file was not shared with, and gives that
// group what that file gave the others (0640 becomes 0600, 0644 stays): a file 0640 of a group its
// owner is not of never becomes readable by the owner's.
TFileSaveResult SaveWholeFile(const std::string& path, std::string_view bytes, TFileSaveMode mode,
                              unsigned allowed = 07777, const std::string& copyOf = {});

// Appends the bytes to the end of a file (made when missing) in one write under a lock of the file
// that every caller takes, so several programs appending to one file never cut each other's bytes.
// A write the disk takes only in part is cut back, removing only this call's bytes: the file is as
// it was. Steps: Create (no file could be made, or the name stands for no regular file), ReadOnly
// (the file is there and may not be written), Write.
TFileSaveResult AppendToFile(const std::string& path, std::string_view bytes);

// The file a name stands for: a symbolic link is followed (links to links too, a relative one from
// the folder of the link, as the system resolves it) to the file it names, there or not. Every
// road that finds the file behind a name (the saves, the lock of the settings files, the question
// whether a file can be written) follows links here, so they all reach the same file. False, with
// ELOOP in `error`, for a chain that does not end within the system's own limit (a loop).
bool FollowLinks(std::string& fileName, int& error);

// Reads a whole regular file (links followed). A name that stands for no regular file is refused
// without being opened, as the saves refuse it: opening a FIFO waits for a writer, for ever when
// there is none. False with the errno in `error`: EISDIR for a folder, EINVAL for a FIFO, a device
// or a socket, ENOENT for a missing file.
bool ReadWholeFile(const std::string& path, std::string& bytes, int& error);

// SaveWholeFile replacing, for the library's SaveToFile roads: EFCreateError when no file can take
// the bytes (or the file is read-only), EWriteError when the disk does not take them all.
void ReplaceFileWith(const std::string& fileName, std::string_view bytes);

} // namespace rtl
