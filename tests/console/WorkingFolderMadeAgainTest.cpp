// The program saves its logs in the folder it was started in. That folder may go while the program
// runs (an operator clears the logs with `rm -r`, a share is mounted again) and be made again under
// its name: the saves and the panes' automatic log files then go into the folder that stands under
// that name, and while it is away the operator is told which folder it is.
#include "LogFolderRun.h"
#include "console/LogSaver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace workingfolder {

namespace fs = std::filesystem;

using namespace logfolderrun;

enum class TAway { RemovedAndMadeAgain, RenamedAndBack };

// While the folder is away a save and a pane's overflow are told, naming the folder; once a folder
// stands under its name again, a save and the waiting lines go there.
void CheckAwayAndBack(TAway how)
{
    TStartedInItsLogFolder p;
    const fs::path away = p.Work.string() + ".away";
    if (how == TAway::RemovedAndMadeAgain)
        fs::remove_all(p.Work);
    else
        fs::rename(p.Work, away);

    // The pane's oldest lines wait and the save fails; each is told with the folder's name. A folder
    // renamed away is away too: the logs go under the folder's name, not into whatever it became.
    p.Lines("报文", 0, 8);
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
    p.Lines("报文", 8, 9);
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
