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

// The process whose save made a new file of this name (".saving-<pid>-<n>", see MakeBeside), or 0
// when the name is not of that pattern.
pid_t SavingPid(std::string_view name)
{
    constexpr std::string_view prefix = kSavingPrefix;
    if (name.substr(0, prefix.size()) != prefix)
        return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size())
        return 0;
    const auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(name.substr(0, dash)) || !digits(name.substr(dash + 1)))
        return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    return error == std::errc() && end == name.data() + dash ? pid : 0;
}

// The new files that saves killed midway left in `folder` (their program no longer runs): each
// would stay there for ever, hidden. Only names of the saves' own pattern, only regular files (a
// link of such a name is left, and never followed); a file of a program still running may be its
// save under way.
void RemoveLeftovers(const std::string& folder)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = SavingPid(entry->d_name);
        if (pid <= 0 || pid == ::getpid())
            continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A new file of a free name beside `path`, made with the usual permissions (the process's umask
// applies); -1 with errno set when the folder takes none.
int MakeBeside(const std::string& path, std::string& made)
{
    // A short name of its own, hidden: a name as long as the folder takes must still have room.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = folder + kSavingPrefix + std::to_string(::getpid()) + "-" + std::to_string(++counter);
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

TFileSaveResult SaveWholeFile(const std::string& path, std::string_view bytes, TFileSaveMode mode)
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
    {
        const std::size_t slash = result.Path.rfind('/');
        RemoveLeftovers(slash == std::string::npos ? std::string() : result.Path.substr(0, slash + 1));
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
    if (replacing) {
        // The old file's owner first (where the saver may give it: root saving a user's file must
        // leave it the user's), then its permissions, which a change of owner may clear in part.
        // A user who may not give the file away still keeps its group, which is theirs too: a file
        // a group shares stays writable to the others of the group after one of them saved it.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        ::fchmod(fd, old.st_mode & 07777);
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
