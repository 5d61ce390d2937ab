// The program saves its logs in the folder it was started in. That folder may go while the program
// runs (an operator clears the logs with `rm -r`, a share is mounted again) and be made again under
// its name: the saves and the panes' automatic log files then go into the folder that stands under
// that name, and while it is away the operator is told which folder it is.
#include "MainWindowHarness.h"
#include "console/LogMemo.h"
#include "console/LogSaver.h"
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace workingfolder {

namespace fs = std::filesystem;

const std::string Stamp = "20261215151500";

// Every "*.log" under the folder, read together.
std::string AllLogs(const fs::path& folder)
{
    std::string all;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".log")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        all += out.str();
    }
    return all;
}

bool HasLine(const std::string& bytes, const std::string& line)
{
    return ("\n" + bytes).find("\n" + rtl::Utf8ToGbk(line) + "\r\n") != std::string::npos;
}

// The program as it runs: its log folder is the working directory it was started in (`Work`), its
// panes keep five lines; message boxes recorded. The test's working directory comes back at the end.
struct TStartedInAFolder {
    TStartedInAFolder()
    {
        EnsureQtApp();
        fs::create_directory(Work);
        fs::current_path(Work);
        std::ofstream(Ini, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n日志行数=5\r\n");
        TFrmMainOptions options;
        options.IniPath = Ini.string();
        options.Clock = [] { return TMeterTime{2022, 12, 31, 23, 59, 59}; };
        options.LogTime = [] { return Stamp; };
        options.StartTimers = false;
        window = std::make_unique<TFrmMain>(options);
        window->Notify = [this](const std::string& text) { messages.push_back(text); };
        window->NotifyError = [this](const std::string& text) { messages.push_back(text); };
        window->FormCreate();
    }
    ~TStartedInAFolder()
    {
        std::error_code ignored;
        fs::current_path(previous, ignored);
    }
    void Lines(TLogMemo* memo, const std::string& prefix, int from, int to)
    {
        for (int n = from; n < to; ++n)
            window->AddLog(memo, prefix + std::to_string(n));
        memo->Flush();
    }

    const fs::path previous = fs::current_path();
    QTemporaryDir dir;
    const fs::path Work = fs::path(dir.path().toStdString()) / "日志";
    const fs::path Ini = fs::path(dir.path().toStdString()) / "ammerlin.INI";
    std::unique_ptr<TFrmMain> window;
    std::vector<std::string> messages;
};

enum class TAway { RemovedAndMadeAgain, RenamedAndBack };

// While the folder is away a save and a pane's overflow are told, naming the folder; once a folder
// stands under its name again, a save and the waiting lines go there.
void CheckAwayAndBack(TAway how)
{
    TStartedInAFolder p;
    const fs::path away = p.Work.string() + ".away";
    if (how == TAway::RemovedAndMadeAgain)
        fs::remove_all(p.Work);
    else
        fs::rename(p.Work, away);

    // The pane's oldest lines wait and the save fails; each is told with the folder's name. A folder
    // renamed away is away too: the logs go under the folder's name, not into whatever it became.
    p.Lines(p.window->MemoTx, "报文", 0, 8);
    p.window->N11Click();
    ASSERT_FALSE(p.messages.empty()) << "nothing was told while the folder was away";
    for (const std::string& m : p.messages)
        EXPECT_NE(m.find(p.Work.string()), std::string::npos) << "the message names no folder: " << m;
    EXPECT_TRUE(AllLogs(away).empty()) << "the logs went into the folder renamed away";

    if (how == TAway::RemovedAndMadeAgain)
        fs::create_directory(p.Work);
    else
        fs::rename(away, p.Work);
    p.messages.clear();
    p.Lines(p.window->MemoTx, "报文", 8, 9);
    p.window->N11Click();
    EXPECT_TRUE(p.messages.empty()) << "with the folder back: " << (p.messages.empty() ? "" : p.messages[0]);
    const std::string all = AllLogs(p.Work);
    for (int n = 0; n < 9; ++n)
        EXPECT_TRUE(HasLine(all, "报文" + std::to_string(n))) << "报文" << n << " is in no file of the folder";
}

// The folder renamed away and back: nothing goes into it while it is under another name, and the
// waiting lines go into it once it is back.
TEST(WorkingFolderMadeAgain, AFolderRenamedAwayAndBackTakesTheSavesAndTheWaitingLines)
{
    CheckAwayAndBack(TAway::RenamedAndBack);
}

// The folder removed (`rm -r` of the logs) and made again under its name while the program runs:
// the working directory stays the removed folder, so the logs are named by the folder's path.
TEST(WorkingFolderMadeAgain, AFolderRemovedAndMadeAgainTakesTheSavesAndTheWaitingLines)
{
    CheckAwayAndBack(TAway::RemovedAndMadeAgain);
}

} // namespace workingfolder
