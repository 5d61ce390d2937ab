// Paths typed as the port that the folder checks do not reach: a path through a file, a loop of
// links, a name too long, a device that is no serial line. Each is told in the program's words,
// with no system text in English, and none as "in use by another program".
#include "ProgramRun.h"
#include "console/MSComm.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

TEST(PortPathMoreWords, APathTheFolderChecksDoNotReachIsToldInTheProgramsWords)
{
    EnsureQtApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ::chmod(root.c_str(), 0755);
    {
        FILE* f = std::fopen((root + "/file").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    ASSERT_EQ(::symlink((root + "/loop-b").c_str(), (root + "/loop-a").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/loop-a").c_str(), (root + "/loop-b").c_str()), 0);
    const std::string paths[] = {
        root + "/file/ttyS0",             // a file where a folder should be
        "/dev/null/",                     // a device typed with a slash after it
        root + "/loop-a",                 // links that point at each other
        root + "/" + std::string(300, 'x'),  // a name longer than the system takes
        "/dev/null",                      // a device, but no serial line
    };
    TOrdinaryFileRights user;
    ASSERT_TRUE(user.Binding());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path.substr(0, 80));
        TMSComm comm;
        comm.SetDevice(path);
        ASSERT_FALSE(comm.Open());
        const std::string said = comm.LastError();
        const std::size_t at = said.find("打开失败:");
        ASSERT_NE(at, std::string::npos) << said;
        const std::string cause = said.substr(at + std::string("打开失败:").size());
        EXPECT_EQ(cause.find("被其他程序使用"), std::string::npos) << said;
        bool latin = false;
        for (const char ch : cause)
            latin = latin || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        EXPECT_FALSE(latin) << "the system's own words: " << said;
    }
}
