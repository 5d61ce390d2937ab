// Devices that are no serial line, and the dialout advice for a user it would not help: what
// opening the path says after "打开失败:", in the program's words. A character device that is no
// terminal (/dev/null, /dev/zero) is no serial device as a folder or a file is; a terminal the
// program cannot open for a cause Qt has no code for (/dev/tty without a controlling terminal)
// is still told without the system's English; a device of the group dialout that the group may
// not use is not cured by joining the group.
#include "ProgramRun.h"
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

namespace portpathnoline {

// What opening `path` says after "打开失败:"; "(opened)" when it opened.
std::string CauseOfOpening(const std::string& path)
{
    TMSComm comm;
    comm.SetDevice(path);
    if (comm.Open()) {
        comm.Close();
        return "(opened)";
    }
    const std::string said = comm.LastError();
    const std::size_t at = said.find("打开失败:");
    return at == std::string::npos ? "(no cause) " + said : said.substr(at + std::string("打开失败:").size());
}

bool HasLatin(const std::string& text)
{
    for (const char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    return false;
}

} // namespace portpathnoline

// A character device that is no terminal: no serial device, said so as for a folder or a file
// (not as a setting or an operation the device refuses, which sends the operator to the rate).
// DISABLED (shows a fault): expected a cause that says "不是串口设备"; seen "设备不支持此操作" for
// both (the system's "not a terminal" told as an operation the device does not support).
TEST(PortPathNoSerialLine, DISABLED_ACharacterDeviceThatIsNoTerminalIsToldAsNoSerialDevice)
{
    EnsureQtApp();
    TOrdinaryFileRights user;
    ASSERT_TRUE(user.Binding());
    for (const char* path : {"/dev/null", "/dev/zero"}) {
        SCOPED_TRACE(path);
        const std::string cause = portpathnoline::CauseOfOpening(path);
        EXPECT_NE(cause.find("不是串口设备"), std::string::npos) << cause;
        EXPECT_FALSE(portpathnoline::HasLatin(cause)) << cause;
        EXPECT_EQ(cause.find("dialout"), std::string::npos) << cause;
    }
}

// /dev/tty names the controlling terminal; a program started from a desktop has none, and the
// open fails (ENXIO) for a cause Qt gives no code of its own: the system's English came through
// as "串口错误(No such device or address)", the very form the port path's mend removed.
// DISABLED (shows a fault): expected the program's words (the words it has for ENXIO are
// "设备不存在"); seen "串口错误(No such device or address)": any error Qt gives no code of its own
// reaches the operator in the system's English.
TEST(PortPathNoSerialLine, DISABLED_ATerminalThatCannotBeOpenedIsToldInTheProgramsWords)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (::setsid() < 0)  // a session of its own: no controlling terminal
                std::_Exit(3);
            EnsureQtApp();
            const std::string cause = portpathnoline::CauseOfOpening("/dev/tty");
            std::fprintf(stderr, "cause: %s\n", cause.c_str());
            std::_Exit(cause != "(opened)" && !portpathnoline::HasLatin(cause) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A serial device of the group dialout that the group may not use (mode 0600, or 0604: only its
// owner writes), opened by a user already in that group: the advice to join the group would not
// help and is not given; a device the group may use (0660) opens for that user.
// DISABLED (shows a fault): expected "没有读写权限" alone for 0600 and 0604; seen "没有读写权限,
// 用户须属于dialout组(加入后重新登录生效):\nsudo usermod -aG dialout 用户名" for both (0660 opens).
TEST(PortPathNoSerialLine, DISABLED_TheDialoutAdviceIsNotGivenToAUserAlreadyInTheGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a device to a group and a user to a group takes root";
    const ::group* dialout = ::getgrnam("dialout");
    if (!dialout)
        GTEST_SKIP() << "no group dialout here";
    const gid_t group = dialout->gr_gid;
    struct TCase {
        mode_t Mode;
        bool Opens;
    };
    for (const TCase c : {TCase{0600, false}, TCase{0604, false}, TCase{0660, true}}) {
        SCOPED_TRACE("mode " + QString::number(c.Mode, 8).toStdString());
        PtyPair pty;
        ASSERT_EQ(::chown(pty.SlavePath().c_str(), 0, group), 0);
        ASSERT_EQ(::chmod(pty.SlavePath().c_str(), c.Mode), 0);
        const std::string path = pty.SlavePath();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                // The user nobody, a member of dialout.
                if (::setgroups(1, &group) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    std::_Exit(3);
                EnsureQtApp();
                const std::string cause = portpathnoline::CauseOfOpening(path);
                std::fprintf(stderr, "cause: %s\n", cause.c_str());
                if (c.Opens)
                    std::_Exit(cause == "(opened)" ? 0 : 1);
                std::_Exit(cause.rfind("没有读写权限", 0) == 0 && cause.find("dialout") == std::string::npos ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
