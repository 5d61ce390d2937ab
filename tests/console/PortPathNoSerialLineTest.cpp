// Devices that are no serial line, and the dialout advice for a user it would not help: what
// opening the path says after "打开失败:", in the program's words. A character device that is no
// terminal (/dev/null, /dev/zero) or the master end of a pseudo-terminal is no serial device as a
// folder or a file is; a terminal the program cannot open for a cause Qt has no code for
// (/dev/tty without a controlling terminal) is still told without the system's English; a device
// of the group dialout that the group may not use is not cured by joining the group.
#include "ProgramRun.h"
#include "PortOpeningCause.h"
#include "PtyPair.h"
#include "console/MSComm.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QString>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A character device that is no terminal: no serial device, said so as for a folder or a file
// (not as a setting or an operation the device refuses, which sends the operator to the rate).
// The master end of a pseudo-terminal opens as a terminal, but a fresh one has nobody on its
// other end: no line either.
TEST(PortPathNoSerialLine, ACharacterDeviceThatIsNoTerminalIsToldAsNoSerialDevice)
{
    EnsureQtApp();
    TOrdinaryFileRights user;
    ASSERT_TRUE(user.Binding());
    for (const char* path : {"/dev/null", "/dev/zero", "/dev/ptmx"}) {
        SCOPED_TRACE(path);
        const std::string cause = portcause::CauseOfOpening(path);
        EXPECT_NE(cause.find("不是串口设备"), std::string::npos) << cause;
        EXPECT_FALSE(portcause::HasLatin(cause)) << cause;
        EXPECT_EQ(cause.find("dialout"), std::string::npos) << cause;
    }
}

// /dev/tty names the controlling terminal; a program started from a desktop has none, and the
// open fails (ENXIO) for a cause Qt gives no code of its own: the system's English came through
// as "串口错误(No such device or address)"; the program's words for it are "设备不存在".
TEST(PortPathNoSerialLine, ATerminalThatCannotBeOpenedIsToldInTheProgramsWords)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (::setsid() < 0)  // a session of its own: no controlling terminal
                std::_Exit(3);
            EnsureQtApp();
            const std::string cause = portcause::CauseOfOpening("/dev/tty");
            std::fprintf(stderr, "cause: %s\n", cause.c_str());
            std::_Exit(cause == "设备不存在" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A serial device of the group dialout that the group may not use (mode 0600, or 0604: only its
// owner writes): joining the group would not help, and the advice is not given, whether or not the
// user is in it; a device the group may use (0660) opens for a member, and a user outside the
// group is told to join it.
TEST(PortPathNoSerialLine, TheDialoutAdviceIsNotGivenToAUserAlreadyInTheGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a device to a group and a user to a group takes root";
    const ::group* dialout = ::getgrnam("dialout");
    if (!dialout)
        GTEST_SKIP() << "no group dialout here";
    const gid_t group = dialout->gr_gid;
    const gid_t nogroup = 65534;
    enum TSaid { Opens, NoRights, JoinDialout };
    struct TCase {
        mode_t Mode;
        bool Member;
        TSaid Said;
    };
    const TCase cases[] = {
        {0600, true, NoRights}, {0604, true, NoRights}, {0660, true, Opens},
        {0600, false, NoRights}, {0604, false, NoRights}, {0660, false, JoinDialout},
    };
    for (const TCase c : cases) {
        SCOPED_TRACE("mode " + QString::number(c.Mode, 8).toStdString() + (c.Member ? ", a member" : ", no member"));
        PtyPair pty;
        ASSERT_EQ(::chown(pty.SlavePath().c_str(), 0, group), 0);
        ASSERT_EQ(::chmod(pty.SlavePath().c_str(), c.Mode), 0);
        const std::string path = pty.SlavePath();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                // The user nobody, in dialout or in no group but its own.
                if (::setgroups(1, c.Member ? &group : &nogroup) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    std::_Exit(3);
                EnsureQtApp();
                const std::string cause = portcause::CauseOfOpening(path);
                std::fprintf(stderr, "cause: %s\n", cause.c_str());
                switch (c.Said) {
                case Opens: std::_Exit(cause == "(opened)" ? 0 : 1);
                case NoRights: std::_Exit(cause == "没有读写权限" ? 0 : 1);
                case JoinDialout:
                    std::_Exit(cause.rfind("没有读写权限", 0) == 0 && cause.find("usermod -aG dialout") != std::string::npos ? 0 : 1);
                }
                std::_Exit(4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
