// A serial device the ordinary user may not use is told with advice that helps: joining the group
// dialout only for a character device of that group, not for a terminal of the group tty (another
// user's pseudo-terminal), and not for what is no device at all, however the path reaches it (a
// link to a folder or to the device, a socket, a plain file the user may write).
#include "ProgramRun.h"
#include "PtyPair.h"
#include "console/MSComm.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

namespace {

// A pseudo-terminal's slave end given to root and `group` with `mode`, as the system gives a
// serial line (root:dialout 0660) or another user's terminal (root:tty 0620).
class TDeviceOfAGroup {
public:
    TDeviceOfAGroup(const char* group, mode_t mode)
    {
        const ::group* g = ::getgrnam(group);
        ready_ = g && ::chown(pty_.SlavePath().c_str(), 0, g->gr_gid) == 0 &&
                 ::chmod(pty_.SlavePath().c_str(), mode) == 0;
    }
    bool Ready() const { return ready_; }
    const std::string& Path() const { return pty_.SlavePath(); }

private:
    PtyPair pty_;
    bool ready_ = false;
};

// What opening `path` as the ordinary user says after "打开失败:".
std::string CauseOfOpening(const std::string& path)
{
    TOrdinaryFileRights user;
    EXPECT_TRUE(user.Binding());
    TMSComm comm;
    comm.SetDevice(path);
    EXPECT_FALSE(comm.Open()) << path;
    const std::string said = comm.LastError();
    const std::size_t at = said.find("打开失败:");
    return at == std::string::npos ? "(no cause) " + said : said.substr(at + std::string("打开失败:").size());
}

bool MakeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

} // namespace

TEST(PortPathGroup, TheDialoutAdviceIsGivenOnlyForADeviceOfThatGroup)
{
    EnsureQtApp();
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a device to a group takes root";
    if (!::getgrnam("dialout") || !::getgrnam("tty"))
        GTEST_SKIP() << "the groups dialout and tty are not both known here";
    TDeviceOfAGroup serial("dialout", 0660);
    TDeviceOfAGroup terminal("tty", 0620);
    ASSERT_TRUE(serial.Ready() && terminal.Ready());
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    ::chmod(root.c_str(), 0755);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_EQ(::symlink((root + "/folder").c_str(), (root + "/to-folder").c_str()), 0);
    ASSERT_EQ(::symlink(serial.Path().c_str(), (root + "/to-serial").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/gone").c_str(), (root + "/to-nothing").c_str()), 0);
    ASSERT_TRUE(MakeSocket(root + "/socket"));
    {
        FILE* f = std::fopen((root + "/open-file").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        ::chmod((root + "/open-file").c_str(), 0666);
    }
    struct TCase {
        std::string Path;
        const char* Cause;
        bool Dialout;
    };
    const TCase cases[] = {
        {serial.Path(), "没有读写权限", true},
        {root + "/to-serial", "没有读写权限", true},
        {terminal.Path(), "没有读写权限", false},
        {root + "/to-folder", "这是一个文件夹,不是串口设备", false},
        {root + "/socket", "不是串口设备", false},
        {root + "/open-file", "这是一个普通文件,不是串口设备", false},
        {root + "/to-nothing", "设备不存在", false},
    };
    for (const TCase& c : cases) {
        const std::string cause = CauseOfOpening(c.Path);
        EXPECT_EQ(cause.rfind(c.Cause, 0), 0u) << c.Path << ": " << cause;
        EXPECT_EQ(cause.find("dialout") != std::string::npos, c.Dialout) << c.Path << ": " << cause;
        EXPECT_EQ(cause.find("被其他程序使用"), std::string::npos) << c.Path << ": " << cause;
    }
}
