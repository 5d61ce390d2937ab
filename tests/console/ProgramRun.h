#pragma once
// The built program run as a process, the way a user starts it: a copy of its own in a folder
// (so that its settings file, beside it, is the test's), the environment given, as another user
// where file modes matter, on an X server with a window manager where stacking matters.
#include "QtApp.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/TestPaths.h"
#include "tests/common/XSession.h"

#ifdef AMMERLIN_HAS_PROGRAM

// A copy of the program in `folder`, executable by everyone; its path.
inline std::string CopyProgram(const std::string& folder)
{
    const std::string path = folder + "/ammerlin";
    QFile::remove(QString::fromStdString(path));
    if (!QFile::copy(QString::fromStdString(testpaths::ProgramFile()), QString::fromStdString(path)))
        return {};
    ::chmod(path.c_str(), 0755);
    return path;
}

// How an ordinary user runs the program: this process's own user when it is not root; for root,
// the user nobody (uid and gid 65534, which need no entry in /etc/passwd) through setpriv with no
// supplementary groups. Not Usable when root cannot switch (Why says why).
struct TOrdinaryUser {
    bool Usable = false;
    uid_t Uid = 65534;
    gid_t Gid = 65534;
    QStringList Prefix;  // the command and arguments before the program
    std::string Why;
};

inline TOrdinaryUser OrdinaryUser()
{
    TOrdinaryUser user;
    if (::geteuid() != 0) {
        user.Usable = true;
        user.Uid = ::getuid();
        user.Gid = ::getgid();
        return user;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        user.Why = "root cannot switch to an ordinary user: setpriv (util-linux) is not installed";
        return user;
    }
    user.Usable = true;
    user.Prefix = {setpriv, QStringLiteral("--reuid=%1").arg(user.Uid), QStringLiteral("--regid=%1").arg(user.Gid),
                   QStringLiteral("--clear-groups"), QStringLiteral("--")};
    return user;
}

// The environment the program runs in as the user: this one with HOME at `home` and DISPLAY at the
// test's X server, and nothing of the test's that would send it elsewhere (its XDG folders, its Qt
// platform, a Wayland display).
inline QProcessEnvironment UserEnvironment(const std::string& home, const std::string& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(home));
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// `program` started by `process` as the user. It hears the signals a test sends it whatever this
// test program was started to ignore (a background job ignores SIGINT; nohup, SIGHUP): it would
// keep an ignored one.
inline void StartAsUser(QProcess& process, const TOrdinaryUser& user, const std::string& program)
{
    process.setChildProcessModifier([] {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            ::signal(signal, SIG_DFL);
    });
    const QStringList command = QStringList(user.Prefix) << QString::fromStdString(program);
    process.start(command.first(), command.mid(1));
}

// The program's main window on the server (its title begins with the program's name and a test
// mode); 0 while none stands.
inline xcb_window_t MainWindowOn(TXSession& x)
{
    for (const auto& [w, title] : x.Stacking())
        if (title.rfind("Ammerlin(", 0) == 0)
            return w;
    return 0;
}

// Acts, until it ends, with the file rights of an ordinary user: for root the user nobody as the
// effective user and group (the real ones stay root, which takes them back at the end); any other
// user is ordinary already. For files this process works on itself (a window in a test).
class TOrdinaryFileRights {
public:
    TOrdinaryFileRights()
    {
        if (::geteuid() != 0)
            return;
        switched_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~TOrdinaryFileRights()
    {
        if (switched_ && (::seteuid(0) != 0 || ::setegid(0) != 0))
            std::abort();  // a test left as another user would judge every later file wrongly
    }
    TOrdinaryFileRights(const TOrdinaryFileRights&) = delete;
    TOrdinaryFileRights& operator=(const TOrdinaryFileRights&) = delete;
    // Whether mode bits now bind this process (false for root that could not switch).
    bool Binding() const { return switched_ || ::geteuid() != 0; }
    // The user and group whose rights apply.
    static uid_t Uid() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }
    static gid_t Gid() { return ::geteuid() == 0 ? 65534 : ::getegid(); }

private:
    bool switched_ = false;
};

#endif
