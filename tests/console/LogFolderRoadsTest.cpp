// The log folder is named by its path: whatever stands under that name when a save or a pane's
// overflow writes (the folder made again, a link put in its place, a disk mounted on it) takes the
// files, and while no file can be written there every message names the folder, in Chinese. Also
// how the folder is named when the program starts in a folder reached through a link.
#include "FullDisk.h"
#include "LogFolderRun.h"
#include "console/LogSaver.h"
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace logfolderroads {

namespace fs = std::filesystem;

using namespace logfolderrun;

bool HasChinese(const std::string& text)
{
    for (const QChar c : QString::fromStdString(text))
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// A way the log folder becomes unwritable under its name, and the way it comes back.
struct TBlock {
    const char* Name;
    // Makes `folder` take no file; empty on success, otherwise why the row cannot run here.
    std::function<std::string(const fs::path& folder)> Away;
    std::function<void(const fs::path& folder)> Back;
};

const std::vector<TBlock>& Blocks()
{
    static const std::vector<TBlock> blocks = {
        {"a disk mounted read-only on it",
         [](const fs::path& folder) -> std::string {
             if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return std::string("no bind mount: ") + std::strerror(errno);
             if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                 ::umount2(folder.c_str(), MNT_DETACH);
                 return std::string("no read-only remount: ") + std::strerror(errno);
             }
             return {};
         },
         [](const fs::path& folder) { ::umount2(folder.c_str(), MNT_DETACH); }},
        {"removed and a link to another folder put under its name",
         [](const fs::path& folder) -> std::string {
             fs::remove_all(folder);
             return {};
         },
         [](const fs::path& folder) {
             fs::create_directory(folder.string() + ".elsewhere");
             fs::create_directory_symlink(folder.filename().string() + ".elsewhere", folder);
         }},
        {"removed and a dangling link put under its name, then its target made",
         [](const fs::path& folder) -> std::string {
             fs::remove_all(folder);
             fs::create_directory_symlink(folder.filename().string() + ".later", folder);
             return {};
         },
         [](const fs::path& folder) { fs::create_directory(folder.string() + ".later"); }},
    };
    return blocks;
}

// While the folder takes nothing, a pane's overflow and a save are told, naming the folder in
// Chinese; once it takes files again, a save writes every line, those that waited included.
void CheckBlockedAndBack(TProgram& p, const fs::path& folder, const std::string& shownAs, const TBlock& block)
{
    const std::string why = block.Away(folder);
    if (!why.empty())
        GTEST_SKIP() << why;
    p.Lines("报文", 0, 8);
    p.window->N11Click();
    EXPECT_FALSE(p.messages.empty()) << "nothing was told while the folder took nothing";
    for (const std::string& m : p.messages) {
        EXPECT_NE(m.find(shownAs), std::string::npos) << "the message names no folder: " << m;
        EXPECT_TRUE(HasChinese(m)) << m;
    }
    block.Back(folder);
    p.messages.clear();
    p.Lines("报文", 8, 9);
    p.window->N11Click();
    EXPECT_TRUE(p.messages.empty()) << "with the folder back: " << (p.messages.empty() ? "" : p.messages[0]);
    const std::string all = AllLogs(folder);
    for (int n = 0; n < 9; ++n)
        EXPECT_TRUE(HasLine(all, "报文" + std::to_string(n))) << "报文" << n << " is in no file of the folder";
}

// The program started in its log folder, as it ships; each way the folder stops taking files.
TEST(LogFolderRoads, AFolderThatStopsTakingFilesIsToldByNameAndTakesTheWaitingLinesWhenBack)
{
    for (const TBlock& block : Blocks()) {
        SCOPED_TRACE(block.Name);
        TStartedInItsLogFolder p;
        CheckBlockedAndBack(p, p.Work, p.Work.string(), block);
    }
}

// A disk that is full: the save and the overflow are told by the folder's name, and once room is
// made, the waiting lines go into the folder.
TEST(LogFolderRoads, AFullDiskIsToldByTheFoldersNameAndTakesTheWaitingLinesOnceThereIsRoom)
{
    TWorkingDirectoryKept kept;
    TFullDisk disk;
    if (!disk.mounted)
        GTEST_SKIP() << disk.why;
    QTemporaryDir dir;
    const fs::path work = disk.here.path().toStdString();
    TProgram p(work, work.string(), fs::path(dir.path().toStdString()) / "ammerlin.INI");
    const TBlock full{"full",
                      [&disk](const fs::path&) -> std::string { return disk.Fill() ? "" : "the disk did not fill"; },
                      [&disk](const fs::path&) { std::remove(disk.Path("filler").c_str()); }};
    CheckBlockedAndBack(p, work, work.string(), full);
}

// Started in a folder reached through a link (the shell's $PWD names the link): the logs are named
// through the link, so the folder the link names is the log folder, and a folder made again behind
// the link takes them. A $PWD that is not the working directory (a launcher changed it and left
// $PWD as it was) is not taken: the logs go into the working directory.
TEST(LogFolderRoads, AFolderReachedThroughALinkIsNamedAsTheShellNamesIt)
{
    TWorkingDirectoryKept kept;
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path real = root / "真实日志";
    const fs::path link = root / "日志";
    fs::create_directory(real);
    fs::create_directory_symlink("真实日志", link);
    EXPECT_EQ(LogFolderPath(""), fs::current_path().string()) << "the test's own folder";
    {
        fs::current_path(link);
        ::setenv("PWD", link.c_str(), 1);
        EXPECT_EQ(LogFolderPath(""), link.string());
        ::setenv("PWD", (link.string() + "/").c_str(), 1);
        EXPECT_EQ(LogPath(LogFolderPath(""), "通信报文", kStamp), link.string() + "/通信报文" + kStamp + ".log")
            << "a trailing slash of the shell's name";
        ::setenv("PWD", root.c_str(), 1);
        EXPECT_EQ(LogFolderPath(""), real.string()) << "a $PWD left over from another folder";
        ::setenv("PWD", "日志", 1);
        EXPECT_EQ(LogFolderPath(""), real.string()) << "a relative $PWD";
        ::unsetenv("PWD");
        EXPECT_EQ(LogFolderPath(""), real.string()) << "no $PWD";
    }
    // Removed behind the link and made again: the link names it again, and the saves go there.
    TProgram p(link, link.string(), root / "ammerlin.INI");
    fs::remove_all(real);
    p.Lines("报文", 0, 8);
    p.window->N11Click();
    EXPECT_FALSE(p.messages.empty());
    for (const std::string& m : p.messages)
        EXPECT_NE(m.find(link.string()), std::string::npos) << "the message names no folder: " << m;
    fs::create_directory(real);
    p.messages.clear();
    p.Lines("报文", 8, 9);
    p.window->N11Click();
    EXPECT_TRUE(p.messages.empty()) << (p.messages.empty() ? "" : p.messages[0]);
    const std::string all = AllLogs(real);
    for (int n = 0; n < 9; ++n)
        EXPECT_TRUE(HasLine(all, "报文" + std::to_string(n))) << "报文" << n << " is in no file of the folder";
}

// A log folder given by a relative name is the folder of that name in the working directory at
// start: a later change of the working directory does not move the logs.
TEST(LogFolderRoads, ARelativeLogFolderIsTheFolderOfThatNameAtStart)
{
    TWorkingDirectoryKept kept;
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "甲" / "logs");
    fs::create_directories(root / "乙" / "logs");
    TProgram p(root / "甲", (root / "甲").string(), root / "ammerlin.INI", "logs");
    fs::current_path(root / "乙");
    p.Lines("报文", 0, 8);
    p.window->N11Click();
    EXPECT_TRUE(p.messages.empty()) << (p.messages.empty() ? "" : p.messages[0]);
    EXPECT_TRUE(AllLogs(root / "乙" / "logs").empty()) << "the logs followed the working directory";
    const std::string all = AllLogs(root / "甲" / "logs");
    for (int n = 0; n < 8; ++n)
        EXPECT_TRUE(HasLine(all, "报文" + std::to_string(n))) << "报文" << n;
}

// Lines pushed out of a full pane while the folder was away wait in the pane for it ("记录暂留在
// 窗口中"); the folder is made again under its name and the program closed before the pane's next
// overflow or a save.
// Expected: the close writes the waiting lines into the pane's file, as a run whose folder never
// went away has them on disk (the pane's last lines, which no close writes, aside).
// Seen: the close writes nothing; the lines pushed out of the pane (报文0..报文2) are in no file.
// The same whatever way the folder went (removed, renamed away, read-only, full).
TEST(LogFolderRoads, LinesThatWaitedForAFolderMadeAgainAreWrittenAtTheClose)
{
    TStartedInItsLogFolder p;
    fs::remove_all(p.Work);
    p.Lines("报文", 0, 8);
    fs::create_directory(p.Work);
    p.window->FormClose();
    const std::string all = AllLogs(p.Work);
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(HasLine(all, "报文" + std::to_string(n))) << "报文" << n << " pushed out of the pane is in no file";
}

// The folder still away at the close: its trouble was told once during the run, and the close
// tells no second box for the same cause (a box at the close would hold a close by a signal).
TEST(LogFolderRoads, LinesThatCannotBeWrittenAtTheCloseAreToldOnce)
{
    TStartedInItsLogFolder p;
    fs::remove_all(p.Work);
    p.Lines("报文", 0, 8);
    ASSERT_EQ(p.messages.size(), 1u);
    p.messages.clear();
    p.window->FormClose();
    EXPECT_TRUE(p.messages.empty()) << "told again at the close: " << p.messages.front();
}

} // namespace logfolderroads
