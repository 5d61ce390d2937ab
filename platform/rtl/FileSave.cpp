#include "platform/rtl/FileSave.h"

#include "platform/rtl/SysUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace rtl {

namespace {

// Why a file of this kind can be neither read nor replaced as a file: 0 for a regular file.
int KindError(mode_t mode)
{
    if (S_ISREG(mode))
        return 0;
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

constexpr const char kSavingPrefix[] = ".saving-";

// A save under way, or one killed midway, older than this is no save under way any more: a save
// takes moments.
constexpr time_t kLeftoverSeconds = 60 * 60;

// A machine's name as the names of its saves' new files carry it: a byte a file name may not hold
// everywhere (a '/', which would make the name a path; a byte of a name that is not ASCII, which a
// share of another code page may refuse or turn into another name; a ':' or '*' a Windows share
// refuses) becomes '_', and no name becomes "localhost".
std::string SavingHost(std::string_view host)
{
    if (host.empty())
        return "localhost";
    std::string carried(host);
    for (char& c : carried) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        if (!kept)
            c = '_';
    }
    return carried;
}

// This machine as the names of its saves' new files tell it. A pid tells a process only on its own
// machine, and a folder may be shared with other machines (a network share of the settings). Asked
// at each save: a machine renamed meanwhile names its next saves by the name it has then.
std::string HostName()
{
    char buffer[256] = {};
    return SavingHost(::gethostname(buffer, sizeof buffer - 1) == 0 ? buffer : "");
}

// This machine as the names of its saves' new files tell it after the host name: twelve hex
// digits of a hash of the kernel's boot id and the pid namespace, within which alone a pid names
// a process. A host name alone does not tell a machine: machines cloned from one image (test benches
// started from a common one) share their name, and so may containers of one machine, which share
// its boot. Empty where the system does not say (no /proc): no leftover is then known as this
// machine's, and all go only once old.
std::string SavingMachine()
{
    std::string boot;
    int error = 0;
    if (!ReadWholeFile("/proc/sys/kernel/random/boot_id", boot, error) || boot.empty())
        return {};
    char space[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", space, sizeof space - 1);
    if (n > 0)
        boot.append("/").append(space, static_cast<std::size_t>(n));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : boot) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(hash & 0xffffffffffffull));
    return text;
}

// A new file of a save, by its name: ".saving-<host>-<machine>-<pid>-<n>" (see MakeBeside), or the
// forms of earlier versions, ".saving-<host>-<pid>-<n>" (which tells a host name, not a machine)
// and ".saving-<pid>-<n>" (which tells none). The owner (all before the pid) may hold dashes
// itself: the pid and the count are the last two fields.
struct TSavingName {
    pid_t Pid = 0;           // 0: no name of a save
    std::string_view Owner;  // "<host>-<machine>"; empty: the earliest form
};

TSavingName ParseSavingName(std::string_view name)
{
    constexpr std::string_view prefix = kSavingPrefix;
    if (!name.starts_with(prefix))
        return {};
    name.remove_prefix(prefix.size());
    const auto digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::size_t countDash = name.rfind('-');
    if (countDash == std::string_view::npos || !digits(name.substr(countDash + 1)))
        return {};
    std::string_view pidText = name.substr(0, countDash);
    TSavingName saving;
    if (const std::size_t pidDash = pidText.rfind('-'); pidDash != std::string_view::npos) {
        saving.Owner = pidText.substr(0, pidDash);
        pidText.remove_prefix(pidDash + 1);
        if (saving.Owner.empty())
            return {};
    }
    if (!digits(pidText))
        return {};
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), saving.Pid);
    if (error != std::errc() || end != pidText.data() + pidText.size() || saving.Pid <= 0)
        return {};
    return saving;
}

// The new files that saves killed midway left in `folder`: each would stay there for ever, hidden.
// Only names of the saves' own pattern, only regular files (a link of such a name is left, and never
// followed). One of this machine (its host name and its machine both) goes once its program no
// longer runs. One of another machine may be that machine's save under way, whose process this
// machine cannot see: so may one of the same host name (a clone of this machine), and one of the
// earlier forms, which tell no machine. They go only once they are old, as any does. Age is told by
// the folder's own clock (`now` is the time of a file this save has just made there): a share
// whose clock is not this machine's takes nothing fresh for old.
void RemoveLeftovers(const std::string& folder, time_t now)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const std::string machine = SavingMachine();
    const std::string owner = machine.empty() ? std::string() : HostName() + "-" + machine;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const TSavingName saving = ParseSavingName(entry->d_name);
        if (saving.Pid <= 0)
            continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const bool old = now - st.st_mtime > kLeftoverSeconds;
        const bool ours = !owner.empty() && saving.Owner == owner;
        const bool ended = ours && ::kill(saving.Pid, 0) != 0 && errno == ESRCH;
        if (old || ended)
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// The one rule for a new file made from another, the file it replaces or the one it copies (`from`):
// that file's owner where `owner` asks and the saver may give it, and its group where the saver may
// give it (the saver is of that group, or root; or the new file has it already, from a folder that
// hands its group down). Then the permissions, which a change of owner or group may clear in part:
// `mode`, with its group bits only in that file's group. A group the saver cannot give it leaves the
// new file in the saver's own group (or the folder's), which the file was not shared with: its
// members were among the others of that file, so the new file gives its group what the others
// had (0640 becomes 0600, 0644 stays): never more open than before, nor less to anyone. A
// user who may not give a file away still keeps its group where they are of it: a file a group
// shares stays writable to the others of the group after one of them saved it.
void TakeOwnerGroupAndMode(int fd, const struct stat& from, bool owner, unsigned mode)
{
    const bool grouped = (owner && ::fchown(fd, from.st_uid, from.st_gid) == 0) ||
                         ::fchown(fd, static_cast<uid_t>(-1), from.st_gid) == 0;
    if (!grouped)
        mode = (mode & ~0070u) | ((mode & 0007u) << 3);
    ::fchmod(fd, mode);
}

// A new file of a free name beside `path`, made with the usual permissions (the process's umask
// applies); -1 with errno set when the folder takes none.
int MakeBeside(const std::string& path, std::string& made)
{
    // A short name of its own, hidden (a host name is at most 64 bytes): a name as long as the
    // folder takes must still have room. A machine that cannot tell itself writes the earlier
    // form, which nobody takes for their own.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    static std::atomic<unsigned> counter{0};
    const std::string machine = SavingMachine();
    const std::string owner = HostName() + (machine.empty() ? "" : "-" + machine);
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = folder + kSavingPrefix + owner + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Rewrites the file itself, where its folder takes no new file: the room for the new bytes is
// taken first, so a disk that cannot hold them leaves the old file as it was. False with errno
// set when it fails.
bool WriteInPlace(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto size = static_cast<off_t>(bytes.size());
    // A file system that cannot reserve room is written as it is.
    if (const int error = size > 0 ? ::posix_fallocate(fd, 0, size) : 0; error != 0 && error != EOPNOTSUPP && error != EINVAL) {
        ::close(fd);
        errno = error;
        return false;
    }
    if (!WriteAll(fd, bytes) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    return ::close(fd) == 0;
}

} // namespace

bool FollowLinks(std::string& fileName, int& error)
{
    // The system follows at most 40 links in resolving one name.
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (hops == 40) {
            error = ELOOP;
            return false;
        }
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(fileName.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
            return true;
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next.empty())
            return true;
        // A relative target is named from the link's folder, which the system resolves itself (a
        // ".." after a linked folder is that folder's real parent, not the text before it).
        if (next[0] != '/') {
            const std::size_t slash = fileName.rfind('/');
            if (slash != std::string::npos)
                next = fileName.substr(0, slash + 1) + next;
        }
        fileName = std::move(next);
    }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, int& error)
{
    bytes.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = errno;
        return false;
    }
    if ((error = KindError(st.st_mode)) != 0)
        return false;
    // Opened without waiting all the same: a FIFO put in the file's place meanwhile is refused too.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    if ((error = ::fstat(fd, &st) != 0 ? errno : KindError(st.st_mode)) != 0) {
        ::close(fd);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            bytes.clear();
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

TFileSaveResult SaveWholeFile(const std::string& path, std::string_view bytes, TFileSaveMode mode, unsigned allowed,
                              const std::string& copyOf)
{
    TFileSaveResult result{TFileSaveStep::Done, 0, path};
    const auto fail = [&](TFileSaveStep step, int error) {
        result.Step = step;
        result.Error = error;
        return result;
    };
    struct stat old {};
    bool replacing = false;
    if (mode == TFileSaveMode::Replace) {
        if (int error = 0; !FollowLinks(result.Path, error)) {
            result.Path = path;  // no file is meant: the chain never ends
            return fail(TFileSaveStep::Create, error);
        }
        if (::stat(result.Path.c_str(), &old) == 0) {
            // A FIFO or a device is no file to put a regular one in the place of, and writing into
            // it could wait for a reader for ever.
            if (const int error = KindError(old.st_mode))
                return fail(TFileSaveStep::Create, error);
            if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::euidaccess(result.Path.c_str(), W_OK) != 0)
                return fail(TFileSaveStep::ReadOnly, EACCES);
            replacing = true;
        }
    }
    std::string temp;
    const int fd = MakeBeside(result.Path, temp);
    if (fd < 0 && errno == EACCES && replacing) {
        // A folder that forbids new files may still let us rewrite the file itself.
        if (WriteInPlace(result.Path, bytes))
            return result;
        return fail(TFileSaveStep::Write, errno);
    }
    if (fd < 0)
        return fail(TFileSaveStep::Create, errno);
    // Before the bytes are written: what the leftovers held is room on the disk again.
    if (struct stat made {}; ::fstat(fd, &made) == 0) {
        const std::size_t slash = result.Path.rfind('/');
        RemoveLeftovers(slash == std::string::npos ? std::string() : result.Path.substr(0, slash + 1), made.st_mtime);
    }
    if (replacing) {
        // Root saving a user's file must leave it the user's.
        TakeOwnerGroupAndMode(fd, old, true, old.st_mode & 07777);
    } else if (struct stat made {}; ::fstat(fd, &made) == 0) {
        const unsigned most = made.st_mode & allowed & 07777;
        struct stat copied {};
        if (copyOf.empty())
            ::fchmod(fd, most);
        else if (::stat(copyOf.c_str(), &copied) != 0)
            ::fchmod(fd, most & 0600);
        else
            TakeOwnerGroupAndMode(fd, copied, false, most & copied.st_mode & 0777);
    }
    const auto drop = [&](TFileSaveStep step, int error) {
        ::unlink(temp.c_str());
        return fail(step, error);
    };
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return drop(TFileSaveStep::Write, error);
    }
    if (::close(fd) != 0)
        return drop(TFileSaveStep::Write, errno);
    if (mode == TFileSaveMode::Replace) {
        if (::rename(temp.c_str(), result.Path.c_str()) != 0)
            return drop(TFileSaveStep::Place, errno);
        return result;
    }
    // Taking only a free name: a file system without the flag gets a hard link, which is refused
    // just the same where the name is taken.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, result.Path.c_str(), RENAME_NOREPLACE) == 0)
        return result;
    if (errno != EINVAL && errno != ENOSYS)
        return drop(TFileSaveStep::Place, errno);
    if (::link(temp.c_str(), result.Path.c_str()) != 0)
        return drop(TFileSaveStep::Place, errno);
    ::unlink(temp.c_str());
    return result;
}

TFileSaveResult AppendToFile(const std::string& path, std::string_view bytes)
{
    TFileSaveResult result{TFileSaveStep::Done, 0, path};
    const auto fail = [&](TFileSaveStep step, int error) {
        result.Step = step;
        result.Error = error;
        return result;
    };
    // Opened without waiting: a FIFO nobody reads would hold the write for ever. What is no
    // regular file is refused once open, as the saves refuse it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd < 0) {
        const int error = errno;
        if (::stat(path.c_str(), &st) != 0)
            return fail(TFileSaveStep::Create, error);
        if (const int kind = KindError(st.st_mode))
            return fail(TFileSaveStep::Create, kind);
        // The file is there and would not open: not a file that could not be made, one that may
        // not be written.
        return fail(TFileSaveStep::ReadOnly, error);
    }
    if (const int error = ::fstat(fd, &st) != 0 ? errno : KindError(st.st_mode); error != 0) {
        ::close(fd);
        return fail(TFileSaveStep::Create, error);
    }
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    int error = WriteAll(fd, bytes) ? 0 : errno;
    // Should the cut fail too, the error told is the write's.
    if (error != 0 && before >= 0) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, before);
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        result.Step = TFileSaveStep::Write;
        result.Error = error;
    }
    return result;
}

void ReplaceFileWith(const std::string& fileName, std::string_view bytes)
{
    const TFileSaveResult saved = SaveWholeFile(fileName, bytes, TFileSaveMode::Replace);
    switch (saved.Step) {
    case TFileSaveStep::Done: return;
    case TFileSaveStep::ReadOnly:
        throw EFCreateError(Format("Cannot write file \"%s\". The file is read-only", fileName));
    case TFileSaveStep::Write:
        throw EWriteError(Format("Cannot write file \"%s\". %s", saved.Path, std::string(std::strerror(saved.Error))));
    default:
        throw EFCreateError(Format("Cannot create file \"%s\". %s", saved.Path, std::string(std::strerror(saved.Error))));
    }
}

} // namespace rtl
