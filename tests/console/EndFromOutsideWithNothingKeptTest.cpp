// The program as an ordinary user on an X server with a window manager, ended from outside while
// nothing it holds can be kept: its settings file may not be written (nor any other place for it),
// and its log folder takes no file, so lines the operation log pushed out wait in the pane. Each
// end (a signal to the program, the display ending with it, a signal over the operator's own close
// question) shows no box, tells each thing it lost on standard error once (the waiting lines in one
// line), ends the process, and leaves the settings file as it was.
#include "ProgramRun.h"
#include "QtApp.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#ifdef AMMERLIN_HAS_PROGRAM
namespace endwithnothingkept {

namespace fs = std::filesystem;

struct TEnd {
    const char* Name;
    int ServerSignal;            // 0: the server stays
    int ProgramSignal;           // 0: none
    bool QuestionStands = false; // the operator closed the window first; its question is unanswered
};

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class EndFromOutsideWithNothingKept : public ::testing::TestWithParam<TEnd> {
protected:
    void SetUp() override
    {
        if (!user.Usable)
            GTEST_SKIP() << user.Why;
        if (::geteuid() != 0)
            GTEST_SKIP() << "a settings copy owned by another user (root) takes root to make";
        x.emplace(true);
        if (!x->Ready())
            GTEST_SKIP() << x->Why();
        ::chmod(dir.path().toLocal8Bit().constData(), 0755);
        root = dir.path().toStdString();
        fs::create_directories(root / "run");
        fs::create_directories(root / "home");
        fs::create_directories(root / "logs");
        const std::string program = CopyProgram((root / "run").string());
        ASSERT_FALSE(program.empty()) << "the program could not be copied";
        {
            rtl::TIniFile ini((root / "run/ammerlin.INI").string());
            ini.WriteInteger("系统", "日志行数", 2);
        }
        ASSERT_EQ(::chown((root / "run/ammerlin.INI").c_str(), user.Uid, user.Gid), 0);
        ::chmod((root / "run/ammerlin.INI").c_str(), 0444);
        // The run reads its settings from the copy in ~/.config/Ammerlin: another user's (root's),
        // read-only, in folders of root's that take no file of the user's, so nothing can be kept
        // there either; its few lines a pane make the operation log's lines wait.
        fs::create_directories(root / "home/.config/Ammerlin");
        {
            rtl::TIniFile ini(Copy().string());
            ini.WriteInteger("系统", "日志行数", 2);
        }
        ::chmod(Copy().c_str(), 0444);
        for (const char* d : {"home/.config/Ammerlin", "home/.config", "home", "run", "logs"})
            ::chmod((root / d).c_str(), 0555);
        settingsBefore = ReadAll(root / "run/ammerlin.INI");
        copyBefore = ReadAll(Copy());
        process.setProcessEnvironment(UserEnvironment((root / "home").string(), x->Display()));
        process.setWorkingDirectory(QString::fromStdString((root / "logs").string()));
        StartAsUser(process, user, program);
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(WaitUntil([this] { return Main() != 0; }, testwait::kBound)) << Errors();
    }
    void TearDown() override
    {
        if (!root.empty())
            for (const char* d : {"run", "home", "home/.config", "home/.config/Ammerlin", "logs"})
                ::chmod((root / d).c_str(), 0755);
        process.kill();
        process.waitForFinished(5000);
    }
    fs::path Copy() const { return root / "home/.config/Ammerlin/ammerlin.INI"; }
    xcb_window_t Main() { return MainWindowOn(*x); }
    int AnswerBoxes()
    {
        int answered = 0;
        for (const auto& [w, title] : x->Stacking()) {
            if (w == Main())
                continue;
            x->Close(w);
            ++answered;
        }
        return answered;
    }
    std::string Errors()
    {
        errors += process.readAllStandardError().toStdString();
        return errors;
    }
    const TOrdinaryUser user = OrdinaryUser();
    std::optional<TXSession> x;
    QTemporaryDir dir;
    fs::path root;
    QProcess process;
    std::string settingsBefore;
    std::string copyBefore;
    std::string errors;
};

TEST_P(EndFromOutsideWithNothingKept, TellsEachLossOnceOnStandardErrorAndEnds)
{
    const TEnd end = GetParam();
    // The box(es) of the start (the log folder that takes no file) answered: the lines wait.
    ASSERT_TRUE(WaitUntil([this] { return AnswerBoxes() > 0; }, testwait::kBound))
        << "no box told of the operation log's file: " << Errors();
    ASSERT_TRUE(WaitUntil([this] {
        AnswerBoxes();
        return x->Stacking().size() == 1 && x->ManagerRoundTrip(testwait::kBound);
    }, testwait::kBound)) << "the boxes stayed";
    if (end.QuestionStands) {
        x->Close(Main());
        ASSERT_TRUE(WaitUntil([this] { return x->Stacking().size() == 2 && x->ManagerRoundTrip(testwait::kBound); },
                              testwait::kBound)) << "no question at the operator's close: " << Errors();
    }
    const std::size_t windowsBefore = x->Stacking().size();
    Errors();
    const std::size_t textsBefore = Count(errors, "设置文件") + Count(errors, "已丢失");
    if (end.ServerSignal)
        x->SignalServer(end.ServerSignal);
    if (end.ProgramSignal)
        ::kill(static_cast<pid_t>(process.processId()), end.ProgramSignal);
    std::size_t mostWindows = 0;
    const bool ended = WaitUntil([&] {
        if (!end.ServerSignal)
            mostWindows = std::max(mostWindows, x->Stacking().size());
        return process.state() == QProcess::NotRunning || process.waitForFinished(50);
    }, testwait::kBound);
    ASSERT_TRUE(ended) << "the program did not end: " << Errors();
    const std::string told = Errors();
    EXPECT_EQ(textsBefore, 0u) << "told before the end: " << told;
    if (!end.ServerSignal) {
        EXPECT_LE(mostWindows, windowsBefore) << "a box showed at the end from outside";
    }
    EXPECT_EQ(Count(told, "已丢失"), 1u) << "the waiting lines' loss, once: " << told;
    // Each settings text once (a line each), and at least one.
    std::map<std::string, int> settingsLines;
    std::istringstream lines(told);
    for (std::string line; std::getline(lines, line);)
        if (line.find("设置文件") != std::string::npos)
            ++settingsLines[line];
    EXPECT_FALSE(settingsLines.empty()) << "the settings' loss untold: " << told;
    for (const auto& [line, n] : settingsLines) {
        EXPECT_EQ(n, 1) << line;
    }
    EXPECT_EQ(ReadAll(root / "run/ammerlin.INI"), settingsBefore) << "the settings file changed";
    EXPECT_EQ(ReadAll(Copy()), copyBefore) << "the settings copy changed";
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleEnd, EndFromOutsideWithNothingKept,
    ::testing::Values(TEnd{"Sigterm", 0, SIGTERM}, TEnd{"Sigint", 0, SIGINT}, TEnd{"Sighup", 0, SIGHUP},
                      TEnd{"ServerKilledFirst", SIGKILL, 0}, TEnd{"SessionEndsSigtermToBoth", SIGTERM, SIGTERM},
                      TEnd{"TerminalHangsUpSighupToBoth", SIGHUP, SIGHUP},
                      TEnd{"SigtermOverTheCloseQuestion", 0, SIGTERM, true},
                      TEnd{"SighupOverTheCloseQuestion", 0, SIGHUP, true},
                      TEnd{"ServerKilledOverTheCloseQuestion", SIGKILL, 0, true}),
    [](const ::testing::TestParamInfo<TEnd>& i) { return std::string(i.param.Name); });

} // namespace endwithnothingkept
#endif
