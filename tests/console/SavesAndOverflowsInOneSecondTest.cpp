// Saves (显示保存), 计数复位 and a pane's overflow into its automatic log file, all in one second
// (the log files' names are by the second), in every order a seeded walk takes: no file a save
// wrote or added to changes afterwards, and every line the pane ever held is in some file.
#include "MainWindowHarness.h"
#include "console/LogMemo.h"
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace onesecondsaves {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::map<std::string, std::string> LogFiles(const QString& folder)
{
    std::map<std::string, std::string> files;
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files))
        files[f.toStdString()] = ReadAll(QDir(folder).filePath(f).toStdString());
    return files;
}

enum class TStep { Lines, Save, Reset };

// Runs `steps` in one second on "通信报文" (five lines kept), a final save at the end, and checks
// the saves' files and that no line is lost. `what` names the walk in failures.
void RunInOneSecond(const std::vector<std::pair<TStep, int>>& steps, const std::string& what)
{
    SCOPED_TRACE(what);
    MainWindowHarness h({}, false);
    h.logTime = "20261215151500";
    std::ofstream(h.iniPath, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n日志行数=5\r\n");
    h.Create();
    TFrmMain& w = h.Shown();
    std::map<std::string, std::string> saved;
    int next = 0;
    // The pane as the walk expects it (five lines kept) and the lines that must be in some file:
    // those that left the pane and those a save found in it. 计数复位 drops what no save took.
    std::vector<int> pane;
    std::vector<int> mustHave;
    auto keepPane = [&] { mustHave.insert(mustHave.end(), pane.begin(), pane.end()); };
    auto save = [&] {
        keepPane();
        const auto before = LogFiles(h.dir.path());
        QTest::mouseClick(w.BtnSaveMemo, Qt::LeftButton);
        for (const auto& [name, bytes] : LogFiles(h.dir.path()))
            if (!before.contains(name) || before.at(name) != bytes)
                saved[name] = bytes;
    };
    for (const auto& [step, count] : steps) {
        switch (step) {
        case TStep::Lines:
            for (int n = 0; n < count; ++n) {
                pane.push_back(next);
                if (pane.size() > 5) {
                    mustHave.push_back(pane.front());
                    pane.erase(pane.begin());
                }
                w.AddLog(w.MemoTx, "报文" + std::to_string(next++));
            }
            w.MemoTx->Flush();
            break;
        case TStep::Save: save(); break;
        case TStep::Reset:
            pane.clear();
            QTest::mouseClick(w.BtnTxCntClr, Qt::LeftButton); break;
        }
    }
    // What 计数复位 emptied was kept only if a save took it first; the last lines are saved now.
    save();
    EXPECT_TRUE(h.errors.empty()) << h.errors.front();
    const auto files = LogFiles(h.dir.path());
    for (const auto& [name, bytes] : saved) {
        const auto now = files.find(name);
        EXPECT_TRUE(now != files.end() && now->second == bytes) << name << " is no longer what the save wrote";
    }
    std::string all = "\n";
    for (const auto& [name, bytes] : files)
        all += bytes;
    for (const int n : mustHave)
        EXPECT_NE(all.find("\n" + rtl::Utf8ToGbk("报文" + std::to_string(n)) + "\r\n"), std::string::npos)
            << "报文" << n << " is in no file";
}


// The orders named: a save then the pane's first overflow, an overflow then a save then the next
// overflow, and 显示保存 / 计数复位 / 显示保存 with overflows before, between and after.
TEST(SavesAndOverflowsInOneSecond, NoSavedFileChangesAndNoLineIsLost)
{
    using S = TStep;
    const std::vector<std::pair<std::string, std::vector<std::pair<TStep, int>>>> orders = {
        {"save, overflow", {{S::Lines, 3}, {S::Save, 0}, {S::Lines, 9}}},
        {"overflow, save, overflow", {{S::Lines, 12}, {S::Save, 0}, {S::Lines, 8}}},
        {"save, reset, save, overflow",
         {{S::Lines, 3}, {S::Save, 0}, {S::Reset, 0}, {S::Lines, 3}, {S::Save, 0}, {S::Lines, 10}}},
        {"overflow, save, reset, overflow, save",
         {{S::Lines, 9}, {S::Save, 0}, {S::Reset, 0}, {S::Lines, 9}, {S::Save, 0}}},
        {"save, overflow, reset, save, overflow",
         {{S::Lines, 4}, {S::Save, 0}, {S::Lines, 6}, {S::Reset, 0}, {S::Save, 0}, {S::Lines, 7}}},
        {"save of an empty pane, overflow, save",
         {{S::Save, 0}, {S::Lines, 7}, {S::Save, 0}, {S::Lines, 1}}},
    };
    for (const auto& [name, steps] : orders)
        RunInOneSecond(steps, name);
}

// Seeded walks of lines, saves and resets within one second.
TEST(SavesAndOverflowsInOneSecond, SeededWalksKeepEverySavedFileAndEveryLine)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::pair<TStep, int>> steps;
        for (int n = 0; n < 8; ++n) {
            const unsigned pick = random() % 4;
            if (pick < 2)
                steps.emplace_back(TStep::Lines, 1 + static_cast<int>(random() % 8));
            else
                steps.emplace_back(pick == 2 ? TStep::Save : TStep::Reset, 0);
        }
        RunInOneSecond(steps, "seed " + std::to_string(seed));
        if (::testing::Test::HasFailure())
            break;
    }
}

// Two consoles on one log folder (a shared folder): the other one saved "通信报文<second>.log" in
// the second this window's pane first overflows. Its saved file must stay as it saved it, and the
// lines leaving the pane go to a file of their own.
TEST(SavesAndOverflowsInOneSecond, AnotherConsolesSaveInTheSameFolderIsNotWrittenInto)
{
    const std::string stamp = "20261215151500";
    MainWindowHarness h({}, false);
    h.logTime = stamp;
    std::ofstream(h.iniPath, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n日志行数=5\r\n");
    h.Create();
    TFrmMain& w = h.Shown();
    const std::string theirs = h.dir.filePath(QString::fromStdString("通信报文" + stamp + ".log")).toStdString();
    const std::string saved = rtl::Utf8ToGbk("另一台的报文\r\n");
    std::ofstream(theirs, std::ios::binary) << saved;
    for (int n = 0; n < 8; ++n)
        w.AddLog(w.MemoTx, "报文" + std::to_string(n));
    w.MemoTx->Flush();
    EXPECT_EQ(ReadAll(theirs), saved) << "the other console's saved file was written into";
    std::string all;
    for (const auto& [name, bytes] : LogFiles(h.dir.path()))
        all += bytes;
    EXPECT_NE(all.find(rtl::Utf8ToGbk("报文2\r\n")), std::string::npos) << "the lines that left the pane are in no file";
    EXPECT_TRUE(h.errors.empty());
}

// This machine as its saves' new files name it ("<host>-<machine>" of
// ".saving-<host>-<machine>-<pid>-<n>"), read off the files a 显示保存 makes (seen by inotify).
std::string ThisMachine(MainWindowHarness& h)
{
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, h.dir.path().toLocal8Bit().constData(), IN_CREATE);
    h.window->AddLog(h.window->MemoRes, "探测");
    QTest::mouseClick(h.window->BtnSaveMemo, Qt::LeftButton);
    std::string machine;
    alignas(inotify_event) char events[8192];
    const std::string tail = "-" + std::to_string(::getpid()) + "-";
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (const char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const std::string name = event->len > 0 ? event->name : "";
            if (const std::size_t end = name.rfind(tail); name.starts_with(".saving-") && end != std::string::npos)
                machine = name.substr(8, end - 8);
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    return machine;
}

pid_t APidThatRunsNowhere()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// The new files of saves killed midway in the log folder, met by 显示保存: this machine's whose
// program is gone go; a fresh one of another machine of the same host name (a bench cloned from
// one image), or of an earlier version that named only the host or nothing, may be a save under
// way there and stays; an hour old, any goes.
TEST(LogFolderLeftovers, ADisplaySaveClearsDeadLeftoversAndLeavesAnotherMachinesFreshOnes)
{
    MainWindowHarness h({}, false);
    h.Create();
    h.Shown();
    const std::string machine = ThisMachine(h);
    ASSERT_FALSE(machine.empty()) << "a save made no new file of its own";
    const std::string host = machine.substr(0, machine.rfind('-'));
    std::string clone = machine;
    clone.back() = clone.back() == '0' ? '1' : '0';
    const std::string gone = std::to_string(APidThatRunsNowhere());
    struct TLeft {
        std::string Name;
        bool Old;
        bool Goes;
    };
    const TLeft leftovers[] = {
        {".saving-" + machine + "-" + gone + "-1", false, true},   // this machine's, its program gone
        {".saving-" + clone + "-" + gone + "-2", false, false},    // the clone's, fresh
        {".saving-" + host + "-" + gone + "-3", false, false},     // an earlier version's on the clone
        {".saving-" + gone + "-4", false, false},                  // the earliest form, fresh
        {".saving-" + clone + "-" + gone + "-5", true, true},      // the clone's, old
        {".saving-" + host + "-" + gone + "-6", true, true},       // host only, old
        {".saving-" + gone + "-7", true, true},                    // the earliest form, old
        {".saving-" + machine + "-" + std::to_string(::getpid()) + "-99", true, true},  // this program's, old
    };
    const std::filesystem::path folder(h.dir.path().toStdString());
    for (const TLeft& l : leftovers) {
        std::ofstream(folder / l.Name, std::ios::binary) << "a save";
        if (l.Old) {
            const auto twoHours = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
            std::filesystem::last_write_time(folder / l.Name, twoHours);
        }
    }
    h.window->AddLog(h.window->MemoTx, "报文0");
    QTest::mouseClick(h.window->BtnSaveMemo, Qt::LeftButton);
    for (const TLeft& l : leftovers)
        EXPECT_EQ(std::filesystem::exists(folder / l.Name), !l.Goes) << l.Name;
    EXPECT_TRUE(h.errors.empty());
}

} // namespace onesecondsaves
