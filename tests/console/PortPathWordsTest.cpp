// A path typed as the port that is no serial line the ordinary user can open is told in the
// program's words with its own cause: a folder, a file, nothing there, a pipe, a device the user
// may not use, a path behind a folder the user may not enter. The dialout advice is given only
// for a device of that group, and "in use by another program" only for a device that is.
#include "ProgramRun.h"
#include "console/MSComm.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

TEST(PortPathWords, APathThatIsNoSerialLineIsToldWithItsOwnCause)
{
    EnsureQtApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ::chmod(root.c_str(), 0755);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    ::chmod((root + "/locked").c_str(), 0700);  // the ordinary user may not enter it
    {
        FILE* f = std::fopen((root + "/file").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0666), 0);
    struct TCase {
        std::string Path;
        const char* Cause;  // what the text must say after "打开失败:"
    };
    const TCase cases[] = {
        {root + "/folder", "不是串口设备"},
        {root + "/file", "不是串口设备"},
        {root + "/pipe", "不是串口设备"},
        {root + "/missing", "设备不存在"},
        {"/dev/kmsg", "没有读写权限"},  // a device only root may write
        {root + "/locked/ttyS0", "没有"},  // behind a folder the user may not enter: no right, not "in use"
        {root + "/locked/ttyS9", "没有"},
    };
    TOrdinaryFileRights user;
    ASSERT_TRUE(user.Binding());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        TMSComm comm;
        comm.SetDevice(c.Path);
        ASSERT_FALSE(comm.Open());
        const std::string said = comm.LastError();
        const std::size_t at = said.find("打开失败:");
        ASSERT_NE(at, std::string::npos) << said;
        const std::string cause = said.substr(at + std::string("打开失败:").size());
        EXPECT_NE(cause.find(c.Cause), std::string::npos) << said;
        EXPECT_EQ(cause.find("被其他程序使用"), std::string::npos) << said;
        EXPECT_EQ(cause.find("dialout"), std::string::npos) << said;
        for (const char ch : cause)
            EXPECT_FALSE((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) << "the system's own words: " << said;
    }
}
