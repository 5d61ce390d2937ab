/*
 * Names a port's lock file, finds the folder for it and asks whether the process written in it
 * still exists, keeping no state between calls.
 */
#include "console/SerialLock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>

std::string SerialLockName(const std::string& location)
{
    std::string name = location.rfind("/dev/", 0) == 0 ? location.substr(5) : location;
    std::replace(name.begin(), name.end(), '/', '_');
    return "LCK.." + name;
}

std::string SerialLockFile(const std::string& location)
{
    const std::string name = SerialLockName(location);
    for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp",
                               "/var/lock/lockdev", "/run/lock"}) {
        const std::string file = std::string(folder) + "/" + name;
        if (::euidaccess(folder, R_OK) != 0 || (::access(file.c_str(), F_OK) != 0 && ::euidaccess(folder, W_OK) != 0))
            continue;
        char resolved[PATH_MAX];
        // If the links cannot be resolved, the folder's listed path is used.
        return (::realpath(folder, resolved) ? std::string(resolved) : std::string(folder)) + "/" + name;
    }
    return {};
}

bool SerialLockOwnerEnded(const std::string& file)
{
    // O_NOFOLLOW makes a lock file that is itself a symbolic link fail to open, which counts as no
    // proof.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char text[64] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return false;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(text, &end, 10);
    // Zero and negative numbers must stop here, since kill() takes them for process groups.
    if (end == text || errno != 0 || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 only probes: EPERM means the process exists under another user, so ESRCH alone
    // proves an end.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
