// A pane's automatic log file is named by the second of its first overflow. Whatever stands under
// that name already (another console's save, a link, a folder) is never written into nor through;
// the pane's lines go to the next free copy name, and none of them is lost on the way.
#include "MainWindowHarness.h"
#include "ProgramRun.h"
#include "console/LogMemo.h"
#include "console/LogSaver.h"
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace overflowname {

namespace fs = std::filesystem;

const std::string Stamp = "20261215151500";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every regular "*.log" of the folder, by name.
std::map<std::string, std::string> LogFiles(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink() && entry.path().extension() == ".log")
            files[entry.path().filename().string()] = ReadAll(entry.path());
    return files;
}

bool HasLine(const std::string& bytes, const std::string& line)
{
    return ("\n" + bytes).find("\n" + rtl::Utf8ToGbk(line) + "\r\n") != std::string::npos;
}

fs::path NameOf(const fs::path& folder, const std::string& kind, int copy)
{
    return LogPath(folder.string(), kind, Stamp, copy);
}

// A window whose panes keep five lines, its log files named by `Stamp`.
struct TFiveLines {
    TFiveLines()
    {
        h.logTime = Stamp;
        h.CreateWith("日志行数=5\r\n");
        h.Shown();
    }
    fs::path Folder() const { return h.dir.path().toStdString(); }
    void Lines(TLogMemo* memo, const std::string& prefix, int from, int to)
    {
        for (int n = from; n < to; ++n)
            h.window->AddLog(memo, prefix + std::to_string(n));
        memo->Flush();
    }
    MainWindowHarness h{{}, false};
};

// The plain name of the second (and in one row "_2" too) stands already as a file, a link to a file
// elsewhere, a dangling link, a folder or a link to one. Nothing there or behind a link changes,
// no file appears behind a dangling link, and the lines that left the pane are in the next free name.
TEST(OverflowFileName, AnythingUnderThePanesNameIsPassedOverAndLeftAsItWas)
{
    const std::string kind = "通信报文";
    const std::string theirs = rtl::Utf8ToGbk("另一台的报文\r\n");
    enum class TStands { File, LinkToFile, DanglingLink, Folder, LinkToFolder, FileAndCopy2 };
    const struct {
        const char* What;
        TStands Stands;
        int Copy;  // where the pane's lines go
    } rows[] = {
        {"another console's save", TStands::File, 2},
        {"a link to a file elsewhere", TStands::LinkToFile, 2},
        {"a dangling link", TStands::DanglingLink, 2},
        {"a folder", TStands::Folder, 2},
        {"a link to a folder", TStands::LinkToFolder, 2},
        {"saves under the plain name and _2", TStands::FileAndCopy2, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        TFiveLines w;
        const fs::path folder = w.Folder();
        const fs::path plain = NameOf(folder, kind, 1);
        const QTemporaryDir elsewhereDir;
        const fs::path elsewhere = fs::path(elsewhereDir.path().toStdString()) / "target";
        switch (row.Stands) {
        case TStands::File: std::ofstream(plain, std::ios::binary) << theirs; break;
        case TStands::LinkToFile:
            std::ofstream(elsewhere, std::ios::binary) << theirs;
            fs::create_symlink(elsewhere, plain);
            break;
        case TStands::DanglingLink: fs::create_symlink(elsewhere, plain); break;
        case TStands::Folder: fs::create_directory(plain); break;
        case TStands::LinkToFolder:
            fs::create_directory(elsewhere);
            fs::create_symlink(elsewhere, plain);
            break;
        case TStands::FileAndCopy2:
            std::ofstream(plain, std::ios::binary) << theirs;
            std::ofstream(NameOf(folder, kind, 2), std::ios::binary) << theirs;
            break;
        }
        w.Lines(w.h.window->MemoTx, "报文", 0, 8);

        switch (row.Stands) {
        case TStands::File: EXPECT_EQ(ReadAll(plain), theirs); break;
        case TStands::LinkToFile:
            EXPECT_TRUE(fs::is_symlink(plain));
            EXPECT_EQ(ReadAll(elsewhere), theirs);
            break;
        case TStands::DanglingLink:
            EXPECT_TRUE(fs::is_symlink(plain));
            EXPECT_FALSE(fs::exists(elsewhere)) << "a file was made behind the link";
            break;
        case TStands::Folder: EXPECT_TRUE(fs::is_directory(plain) && fs::is_empty(plain)); break;
        case TStands::LinkToFolder:
            EXPECT_TRUE(fs::is_symlink(plain));
            EXPECT_TRUE(fs::is_empty(elsewhere));
            break;
        case TStands::FileAndCopy2:
            EXPECT_EQ(ReadAll(plain), theirs);
            EXPECT_EQ(ReadAll(NameOf(folder, kind, 2)), theirs);
            break;
        }
        const std::string ours = ReadAll(NameOf(folder, kind, row.Copy));
        for (int n = 0; n < 3; ++n)
            EXPECT_TRUE(HasLine(ours, "报文" + std::to_string(n))) << "报文" << n << " is not in copy " << row.Copy;
        EXPECT_TRUE(w.h.messages.empty()) << w.h.messages.front();
    }
}

// Two panes of two kinds overflow in one second, one of them onto another console's save of its
// name: each kind's lines go to a file of its own kind, the save stays as it was.
TEST(OverflowFileName, TwoKindsOverflowingInOneSecondEachKeepToTheirOwnName)
{
    TFiveLines w;
    const fs::path folder = w.Folder();
    const std::string theirs = rtl::Utf8ToGbk("另一台的报文\r\n");
    std::ofstream(NameOf(folder, "通信报文", 1), std::ios::binary) << theirs;
    for (int n = 0; n < 8; ++n) {
        w.h.window->AddLog(w.h.window->MemoTx, "报文" + std::to_string(n));
        w.h.window->AddLog(w.h.window->MemoRes, "记录" + std::to_string(n));
    }
    w.h.window->MemoTx->Flush();
    w.h.window->MemoRes->Flush();
    EXPECT_EQ(ReadAll(NameOf(folder, "通信报文", 1)), theirs);
    const std::string tx = ReadAll(NameOf(folder, "通信报文", 2));
    const std::string res = ReadAll(NameOf(folder, "通信记录", 1));
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(HasLine(tx, "报文" + std::to_string(n))) << n;
        EXPECT_TRUE(HasLine(res, "记录" + std::to_string(n))) << n;
        EXPECT_FALSE(HasLine(tx, "记录" + std::to_string(n))) << n;
        EXPECT_FALSE(HasLine(res, "报文" + std::to_string(n))) << n;
    }
    EXPECT_FALSE(fs::exists(NameOf(folder, "通信记录", 2))) << "the other kind left its own name";
    EXPECT_TRUE(w.h.messages.empty()) << w.h.messages.front();
}

// 计数复位 after the pane's first overflow, then more lines leave it in the same second: they go
// on into the pane's own file (plain, or "_2" past another console's save); no save changes and
// no second file of the pane starts.
TEST(OverflowFileName, AResetBetweenTwoOverflowsOfOneSecondKeepsThePanesOwnFile)
{
    const std::string theirs = rtl::Utf8ToGbk("另一台的报文\r\n");
    for (const bool anotherSaved : {false, true}) {
        SCOPED_TRACE(anotherSaved ? "past another console's save" : "on a free name");
        TFiveLines w;
        const fs::path folder = w.Folder();
        if (anotherSaved)
            std::ofstream(NameOf(folder, "通信报文", 1), std::ios::binary) << theirs;
        w.Lines(w.h.window->MemoTx, "报文", 0, 8);
        QTest::mouseClick(w.h.window->BtnTxCntClr, Qt::LeftButton);
        w.Lines(w.h.window->MemoTx, "报文", 8, 16);
        const int own = anotherSaved ? 2 : 1;
        if (anotherSaved) {
            EXPECT_EQ(ReadAll(NameOf(folder, "通信报文", 1)), theirs);
        }
        const std::string ours = ReadAll(NameOf(folder, "通信报文", own));
        for (const int n : {0, 1, 2, 8, 9, 10})
            EXPECT_TRUE(HasLine(ours, "报文" + std::to_string(n))) << "报文" << n;
        EXPECT_FALSE(fs::exists(NameOf(folder, "通信报文", own + 1))) << "the pane started a second file";
        EXPECT_TRUE(w.h.messages.empty()) << w.h.messages.front();
    }
}

// The copy name past another console's save cannot be made (a folder an ordinary user may read but
// not write): told once in the program's words, the lines stay in the pane, and once the folder
// takes files they go to that copy name; the save is never touched.
TEST(OverflowFileName, ACopyNameThatCannotBeMadeIsToldAndItsLinesWaitInThePane)
{
    TFiveLines w;
    const fs::path folder = w.Folder();
    const std::string theirs = rtl::Utf8ToGbk("另一台的报文\r\n");
    std::ofstream(NameOf(folder, "通信报文", 1), std::ios::binary) << theirs;
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    {
        TOrdinaryFileRights nobody;
        ASSERT_TRUE(nobody.Binding());
        w.Lines(w.h.window->MemoTx, "报文", 0, 8);
    }
    ASSERT_EQ(w.h.messages.size(), 1u);
    const std::string& told = w.h.messages.front();
    EXPECT_NE(told.find("日志"), std::string::npos) << told;
    EXPECT_NE(told.find("记录暂留在窗口中"), std::string::npos) << told;
    EXPECT_EQ(ReadAll(NameOf(folder, "通信报文", 1)), theirs);
    EXPECT_FALSE(fs::exists(NameOf(folder, "通信报文", 2)));
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    {
        TOrdinaryFileRights nobody;
        w.Lines(w.h.window->MemoTx, "报文", 8, 9);
    }
    EXPECT_EQ(ReadAll(NameOf(folder, "通信报文", 1)), theirs);
    const std::string ours = ReadAll(NameOf(folder, "通信报文", 2));
    for (const int n : {0, 1, 2, 3})
        EXPECT_TRUE(HasLine(ours, "报文" + std::to_string(n))) << "报文" << n;
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
}

// The log folder (a shared folder) is away when the pane first overflows: its name is chosen on a
// folder where nothing can be seen, the write fails and the lines wait. Meanwhile another console
// saved "通信报文<second>.log" there; the folder is back and the lines leave the pane again.
// The other console's save stays as saved and the lines go to "_2".
TEST(OverflowFileName, ANameChosenWhileTheFolderWasAwayIsNotWrittenIntoWhenItIsBack)
{
    TFiveLines w;
    const fs::path folder = w.Folder();
    const fs::path away = folder.string() + ".away";
    fs::rename(folder, away);
    w.Lines(w.h.window->MemoTx, "报文", 0, 8);
    EXPECT_EQ(w.h.messages.size(), 1u);
    const std::string theirs = rtl::Utf8ToGbk("另一台的报文\r\n");
    std::ofstream(NameOf(away, "通信报文", 1), std::ios::binary) << theirs;
    fs::rename(away, folder);
    w.Lines(w.h.window->MemoTx, "报文", 8, 9);
    EXPECT_EQ(ReadAll(NameOf(folder, "通信报文", 1)), theirs) << "the other console's save was written into";
    std::string all;
    for (const auto& [name, bytes] : LogFiles(folder))
        all += bytes;
    for (const int n : {0, 1, 2, 3})
        EXPECT_TRUE(HasLine(all, "报文" + std::to_string(n))) << "报文" << n << " is in no file";
}

} // namespace overflowname
