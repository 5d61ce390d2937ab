// A settings file several consoles share: two consoles that both change the composer's list, and
// a folder that consoles of other machines save into as well (a network share).
#include "DialogsTestApp.h"
#include "console/ComposerModel.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// One console's composer on the shared file, from its start to its close.
class TComposerConsole {
public:
    explicit TComposerConsole(const std::string& path) : ini_(path) { model_.LoadSettings(ini_); }
    void ListMeters(const std::vector<std::string>& numbers)
    {
        model_.Rows.clear();
        for (const std::string& number : numbers)
            model_.Rows.push_back(TMeterRow{number, TComposerModel::kSelected, number});
        model_.Rows.emplace_back();
    }
    void Close() { model_.SaveSettings(ini_); }
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> numbers;
        for (const TMeterRow& row : model_.Rows)
            if (!row.Address.empty())
                numbers.push_back(row.Address);
        return numbers;
    }

private:
    rtl::TIniFile ini_;
    TComposerModel model_;
};

class ComposerListOfTwoConsoles : public ::testing::Test {
protected:
    void SetUp() override { EnsureDialogsApp(); }
    void BothStartOnTheSameFile()
    {
        first_ = std::make_unique<TComposerConsole>(path_);
        second_ = std::make_unique<TComposerConsole>(path_);
    }
    std::vector<std::string> ListANewConsoleReads() const { return TComposerConsole(path_).Listed(); }

    const std::string path_ = FreshIniPath("two-lists.INI");
    std::unique_ptr<TComposerConsole> first_, second_;
};

// Both change the list, the longer one closes first: the file holds the list of the last close,
// whole, and none of the first one's rows beyond it come back as rows of that list. The earlier
// close's list is replaced whole: a list two operators edited at once is not merged row by row.
TEST_F(ComposerListOfTwoConsoles, TheLastCloseLeavesItsWholeListAndNoRowOfTheOther)
{
    BothStartOnTheSameFile();
    first_->ListMeters({"000000000011", "000000000012", "000000000013"});
    second_->ListMeters({"000000000021"});
    first_->Close();
    EXPECT_EQ(ListANewConsoleReads(), (std::vector<std::string>{"000000000011", "000000000012", "000000000013"}));
    second_->Close();
    EXPECT_EQ(ListANewConsoleReads(), (std::vector<std::string>{"000000000021"}));
}

// One console changes the list, the other only looks at it: the change stands after both closed,
// in either order of the closes.
TEST_F(ComposerListOfTwoConsoles, AListOnlyLookedAtNeverReplacesTheOthersChange)
{
    for (const bool changerFirst : {true, false}) {
        SCOPED_TRACE(changerFirst ? "the changed list closed first" : "the changed list closed last");
        std::filesystem::remove(path_);
        TComposerConsole seed(path_);
        seed.ListMeters({"000000000001", "000000000002"});
        seed.Close();
        BothStartOnTheSameFile();
        first_->ListMeters({"000000000031"});
        (changerFirst ? first_ : second_)->Close();
        (changerFirst ? second_ : first_)->Close();
        EXPECT_EQ(ListANewConsoleReads(), std::vector<std::string>{"000000000031"});
    }
}

// A folder of settings on a share that consoles of two machines save into. A save of the other
// machine under way stands in the folder as its new file, named with that machine and a pid of it:
// no process of this machine runs with that pid. A console of an earlier version names no machine.
class SavesOnASharedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDialogsApp();
        path_ = FreshIniPath("shared.INI");
        folder_ = std::filesystem::path(path_).parent_path();
    }
    static pid_t APidThatRunsNowhereHere()
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }
    std::filesystem::path TheOtherMachinesSaveUnderWay(const std::string& machine)
    {
        const std::string pid = std::to_string(APidThatRunsNowhereHere());
        const auto file = folder_ / (".saving-" + (machine.empty() ? pid : machine + "-" + pid) + "-1");
        std::ofstream(file, std::ios::binary) << "[电表]\r\n密码=135790\r\n";
        return file;
    }
    void ThisConsoleSaves() { rtl::TIniFile(path_).WriteString("电表", "表号1", "000000000033"); }

    std::string path_;
    std::filesystem::path folder_;
};

// The other machine's new file is fresh: this console's save leaves it (without it that machine's
// save fails at its rename, and its console reports the settings as not saved).
TEST_F(SavesOnASharedFolder, AFreshSaveOfAPidNotRunningHereIsLeftToItsMachine)
{
    for (const char* machine : {"bench-2", ""}) {
        SCOPED_TRACE(*machine ? std::string("a save of ") + machine : "an earlier version's save");
        const auto underWay = TheOtherMachinesSaveUnderWay(machine);
        ThisConsoleSaves();
        EXPECT_TRUE(std::filesystem::exists(underWay)) << underWay << " was removed while it may be another machine's save";
        std::filesystem::remove(underWay);
    }
}

} // namespace
