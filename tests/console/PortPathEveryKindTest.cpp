// What opening a port path says, for every kind of thing the path can name, as an ordinary user:
// folders, plain files, links to each, a dangling link, devices that are no terminal, the master
// end of a pseudo-terminal, a terminal held by another program, a serial lock file left behind,
// and devices of a group the user is or is not in. Every cause is in the program's words (the
// only Latin is the command that joins dialout, and only where joining would give the device, and
// the path of a lock file). A pseudo-terminal's slave end, by its name or by a link, opens and
// carries bytes both ways.
#include "ProgramRun.h"
#include "PortOpeningCause.h"
#include "PtyPair.h"
#include "console/MSComm.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace std::chrono_literals;

namespace portpatheverykind {

constexpr uid_t kNobody = 65534;

using portcause::CauseOfOpening;
using portcause::HasLatin;

// A folder of things to name, readable and enterable by everyone.
class PortPathEveryKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_EQ(::chmod(Root().c_str(), 0755), 0);
    }
    std::string Root() const { return dir_.path().toStdString(); }
    std::string At(const std::string& name) const { return Root() + "/" + name; }

    QTemporaryDir dir_;
};

TEST_F(PortPathEveryKind, APathThatIsNoSerialLineIsToldAsWhatItIsInTheProgramsWords)
{
    ASSERT_EQ(::mkdir(At("folder").c_str(), 0777), 0);
    std::ofstream(At("file")) << "x";
    ASSERT_EQ(::chmod(At("file").c_str(), 0666), 0);
    ASSERT_EQ(::symlink(At("folder").c_str(), At("to-folder").c_str()), 0);
    ASSERT_EQ(::symlink(At("file").c_str(), At("to-file").c_str()), 0);
    ASSERT_EQ(::symlink(At("nothing").c_str(), At("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", At("to-null").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/ptmx", At("to-ptmx").c_str()), 0);
    struct TCase {
        std::string Path;
        std::string Cause;
    };
    const std::string folder = "这是一个文件夹,不是串口设备";
    const std::string file = "这是一个普通文件,不是串口设备";
    const std::string noTerminal = "这个设备不是终端,不是串口设备";
    const std::string master = "这是伪终端的主端,不是串口设备";
    const TCase cases[] = {
        {At("folder"), folder},        {At("to-folder"), folder},    {At("file"), file},
        {At("to-file"), file},         {At("dangling"), "设备不存在"}, {"/dev/null", noTerminal},
        {"/dev/zero", noTerminal},     {At("to-null"), noTerminal},  {"/dev/ptmx", master},
        {At("to-ptmx"), master},
    };
    TOrdinaryFileRights user;
    ASSERT_TRUE(user.Binding());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        const std::string cause = CauseOfOpening(c.Path);
        EXPECT_EQ(cause, c.Cause);
        EXPECT_FALSE(HasLatin(cause)) << cause;
    }
}

// A pseudo-terminal's slave end is a line, by its name and through a link: what the program
// writes arrives at the master, and what the master writes the program reads.
TEST_F(PortPathEveryKind, APseudoTerminalsSlaveOpensAndCarriesBytesBothWays)
{
    PtyPair pty;
    ASSERT_EQ(::chown(pty.SlavePath().c_str(), TOrdinaryFileRights::Uid(), TOrdinaryFileRights::Gid()), 0);
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), At("line").c_str()), 0);
    TOrdinaryFileRights user;
    ASSERT_TRUE(user.Binding());
    for (const std::string& path : {pty.SlavePath(), At("line")}) {
        SCOPED_TRACE(path);
        TMSComm comm;
        comm.SetDevice(path);
        ASSERT_TRUE(comm.Open()) << comm.LastError();
        ASSERT_TRUE(comm.Output({0x68, 0x11, 0x16}));
        EXPECT_EQ(pty.Read(3, testwait::kBound), (TBytes{0x68, 0x11, 0x16}));
        pty.Write({0xFE, 0x68});
        ASSERT_TRUE(SpinUntil([&] { return comm.InBufferCount() == 2; }));
        comm.SetInputLen(0);
        EXPECT_EQ(comm.Input(), (TBytes{0xFE, 0x68}));
        comm.Close();
    }
}

// A terminal another program holds for itself (TIOCEXCL): busy, in the program's words, and no
// advice about groups.
TEST_F(PortPathEveryKind, ATerminalAnotherProgramHoldsIsToldAsBusy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the terminal to the user nobody";
    PtyPair pty;
    ASSERT_EQ(::chown(pty.SlavePath().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0600), 0);
    const int held = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);
    const std::string path = pty.SlavePath();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                std::_Exit(3);
            EnsureQtApp();
            const std::string cause = CauseOfOpening(path);
            std::fprintf(stderr, "cause: %s\n", cause.c_str());
            std::_Exit(cause == "设备正被其他程序使用" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::close(held);
}

// A serial lock file naming the line, in the shared lock folder: root's, left by a program that
// has ended, is told as such, by its path, for this user may not remove it; root's of a program
// still running is busy; the user's own, left by a program that has ended, is taken away and the
// line opens.
TEST_F(PortPathEveryKind, ALockAProgramThatEndedLeftIsToldByItsPathWhereTheUserMayNotRemoveIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a lock of root's beside an ordinary user takes root";
    char lockFolder[PATH_MAX] = {};
    if (!::realpath("/var/lock", lockFolder) || std::string(lockFolder) != "/run/lock")
        GTEST_SKIP() << "the lock folder here is not /var/lock as a link to /run/lock";
    // A process that has ended: a child, waited for.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        std::_Exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    char self[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    PtyPair pty;
    ASSERT_EQ(::chown(pty.SlavePath().c_str(), TOrdinaryFileRights::Uid(), TOrdinaryFileRights::Gid()), 0);
    // Named by the line's path as given, "/dev/" taken off and each '/' a '_'.
    std::string line = pty.SlavePath().substr(std::string("/dev/").size());
    std::replace(line.begin(), line.end(), '/', '_');
    const std::string lock = "/run/lock/LCK.." + line;
    struct TLockGone {
        std::string Path;
        ~TLockGone() { ::unlink(Path.c_str()); }
    } gone{lock};
    struct TCase {
        const char* Name;
        pid_t Pid;
        const char* Program;
        bool Users;
        std::string Cause;
    };
    const TCase cases[] = {
        {"root's, ended", child, "ammerlin", false,
         "已结束的程序留下了串口锁文件" + lock + ",本用户无法删除,须由其所有者或管理员删除"},
        {"root's, running", ::getpid(), std::strrchr(self, '/') + 1, false, "设备正被其他程序使用"},
        {"the user's, ended", child, "ammerlin", true, "(opened)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ::unlink(lock.c_str());
        {
            std::ofstream(lock) << c.Pid << "\n" << c.Program << "\n" << host << "\n";
        }
        ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
        if (c.Users) {
            ASSERT_EQ(::chown(lock.c_str(), TOrdinaryFileRights::Uid(), TOrdinaryFileRights::Gid()), 0);
        }
        std::string cause;
        {
            TOrdinaryFileRights user;
            ASSERT_TRUE(user.Binding());
            cause = CauseOfOpening(pty.SlavePath());
        }
        EXPECT_EQ(cause, c.Cause);
        if (c.Users) {
            EXPECT_NE(::access(lock.c_str(), F_OK), 0) << "the lock the user's program left is still there";
        }
    }
}

// Devices of the groups dialout and tty at several modes, for a member and a non-member: the
// dialout advice only where joining dialout would give the device, the rest in the program's
// words alone.
TEST_F(PortPathEveryKind, TheDialoutAdviceIsGivenOnlyWhereJoiningGivesTheDevice)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a device to a group and a user to a group takes root";
    // getgrnam's answer lasts until its next call.
    const group* dialout = ::getgrnam("dialout");
    if (!dialout)
        GTEST_SKIP() << "no group dialout here";
    const gid_t dialoutGid = dialout->gr_gid;
    const group* tty = ::getgrnam("tty");
    if (!tty)
        GTEST_SKIP() << "no group tty here";
    const gid_t ttyGid = tty->gr_gid;
    enum TSaid { Opens, NoRights, JoinDialout };
    struct TCase {
        gid_t Group;
        mode_t Mode;
        bool Member;
        TSaid Said;
    };
    const TCase cases[] = {
        {dialoutGid, 0600, true, NoRights},  {dialoutGid, 0604, true, NoRights},
        {dialoutGid, 0660, true, Opens},     {dialoutGid, 0600, false, NoRights},
        {dialoutGid, 0604, false, NoRights}, {dialoutGid, 0660, false, JoinDialout},
        {dialoutGid, 0640, false, NoRights}, {dialoutGid, 0664, false, JoinDialout},
        {dialoutGid, 0666, false, Opens},    {ttyGid, 0660, false, NoRights},
        {ttyGid, 0620, true, NoRights},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("group " + std::to_string(c.Group) + ", mode " + QString::number(c.Mode, 8).toStdString()
                     + (c.Member ? ", a member" : ", no member"));
        PtyPair pty;
        ASSERT_EQ(::chown(pty.SlavePath().c_str(), 0, c.Group), 0);
        ASSERT_EQ(::chmod(pty.SlavePath().c_str(), c.Mode), 0);
        const std::string path = pty.SlavePath();
        const gid_t nogroup = kNobody;
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                if (::setgroups(1, c.Member ? &c.Group : &nogroup) != 0 || ::setgid(kNobody) != 0
                    || ::setuid(kNobody) != 0)
                    std::_Exit(3);
                EnsureQtApp();
                const std::string cause = CauseOfOpening(path);
                std::fprintf(stderr, "cause: %s\n", cause.c_str());
                switch (c.Said) {
                case Opens: std::_Exit(cause == "(opened)" ? 0 : 1);
                case NoRights: std::_Exit(cause == "没有读写权限" ? 0 : 1);
                case JoinDialout:
                    std::_Exit(cause == "没有读写权限,用户须属于dialout组(加入后重新登录生效):\nsudo usermod -aG dialout 用户名"
                                   ? 0
                                   : 1);
                }
                std::_Exit(4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// /dev/tty in a program with no controlling terminal (one started from a desktop): the system's
// reason in the program's words.
TEST_F(PortPathEveryKind, TheControllingTerminalOfAProgramWithoutOneIsToldInTheProgramsWords)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (::setsid() < 0)
                std::_Exit(3);
            EnsureQtApp();
            const std::string cause = CauseOfOpening("/dev/tty");
            std::fprintf(stderr, "cause: %s\n", cause.c_str());
            std::_Exit(cause == "设备不存在" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace portpatheverykind
