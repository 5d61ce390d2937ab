// Lines a pane pushed out while its log folder took no file wait in the pane ("记录暂留在窗口中").
// The folder takes files again and the program ends before the pane's next overflow or a save:
// the end is the lines' last chance, whichever way the program ends (its window closed, or its
// display ending with it).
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
#include <optional>
#include <string>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace waitinglinesatend {

namespace fs = std::filesystem;

// How the program ends once the folder is back.
struct TEnd {
    const char* Name;
    int ServerSignal;   // 0: the server stays
    int ProgramSignal;  // 0: none
    bool BoxStands = false;  // the box that told of the folder is left standing, unanswered
};

// The program as an ordinary user on an X server with a window manager: the program and its
// settings file (the user's) in run/, started in logs/, a folder of root's that takes no file of
// the user's at first; the panes keep two lines, so the start's hints push lines out of the
// operation log at once.
class TWaitingLinesRun : public ::testing::TestWithParam<TEnd> {
protected:
    void SetUp() override
    {
        if (!user.Usable)
            GTEST_SKIP() << user.Why;
        x.emplace(true);
        if (!x->Ready())
            GTEST_SKIP() << x->Why();
        ::chmod(dir.path().toLocal8Bit().constData(), 0755);
        root = dir.path().toStdString();
        fs::create_directories(root / "run");
        fs::create_directories(root / "home");
        fs::create_directories(logs());
        const std::string program = CopyProgram((root / "run").string());
        ASSERT_FALSE(program.empty()) << "the program could not be copied";
        {
            rtl::TIniFile ini((root / "run/ammerlin.INI").string());
            ini.WriteInteger("系统", "日志行数", 2);
        }
        for (const fs::path& p : {root / "run", root / "run/ammerlin.INI", root / "home"})
            ASSERT_EQ(::chown(p.c_str(), user.Uid, user.Gid), 0);
        ::chmod(logs().c_str(), 0555);
        process.setProcessEnvironment(UserEnvironment((root / "home").string(), x->Display()));
        process.setWorkingDirectory(QString::fromStdString(logs().string()));
        StartAsUser(process, user, program);
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(WaitUntil([this] { return Main() != 0; }, testwait::kBound)) << Errors();
    }
    void TearDown() override
    {
        if (!root.empty())
            ::chmod(logs().c_str(), 0755);
        process.kill();
        process.waitForFinished(5000);
    }
    fs::path logs() const { return root / "logs"; }
    xcb_window_t Main() { return MainWindowOn(*x); }
    // Closes every box that stands (the program's other windows titled "Ammerlin"); how many.
    int AnswerBoxes()
    {
        int answered = 0;
        for (const auto& [w, title] : x->Stacking()) {
            if (title != "Ammerlin" || w == Main())
                continue;
            x->Close(w);
            ++answered;
        }
        return answered;
    }
    std::string Errors() { return process.readAllStandardError().toStdString(); }
    // The lines the operation log pushed out wait in the pane: its box stood, and was answered;
    // then the folder takes the user's files.
    void LinesWaitThenTheFolderIsBack()
    {
        if (GetParam().BoxStands) {
            ASSERT_TRUE(WaitUntil([this] { return x->Stacking().size() == 2 && x->ManagerRoundTrip(testwait::kBound); },
                                  testwait::kBound)) << "no box told of the operation log's file: " << Errors();
            ASSERT_TRUE(OperationLogs().empty()) << "the folder took a file while it was closed";
            ::chmod(logs().c_str(), 0777);
            return;
        }
        ASSERT_TRUE(WaitUntil([this] { return AnswerBoxes() > 0; }, testwait::kBound))
            << "no box told of the operation log's file: " << Errors();
        ASSERT_TRUE(WaitUntil([this] { return x->Stacking().size() == 1 && x->ManagerRoundTrip(testwait::kBound); },
                              testwait::kBound)) << "the box stayed";
        ASSERT_TRUE(OperationLogs().empty()) << "the folder took a file while it was closed";
        ::chmod(logs().c_str(), 0777);
    }
    void End(const TEnd& end)
    {
        if (end.ServerSignal)
            x->SignalServer(end.ServerSignal);
        if (end.ProgramSignal)
            ::kill(static_cast<pid_t>(process.processId()), end.ProgramSignal);
        if (!end.ServerSignal && !end.ProgramSignal)
            x->Close(Main());
        ASSERT_TRUE(WaitUntil([&] {
            if (!end.ServerSignal && !end.BoxStands)
                AnswerBoxes();
            return process.state() == QProcess::NotRunning || process.waitForFinished(50);
        }, testwait::kBound)) << "the program did not end: " << Errors();
    }
    // The operation log's files in the folder, with what they hold.
    std::vector<std::uintmax_t> OperationLogs()
    {
        std::vector<std::uintmax_t> sizes;
        std::error_code error;
        for (const auto& file : fs::directory_iterator(logs(), error))
            if (file.path().filename().string().starts_with("通信记录"))
                sizes.push_back(fs::file_size(file.path(), error));
        return sizes;
    }
    const TOrdinaryUser user = OrdinaryUser();
    std::optional<TXSession> x;
    QTemporaryDir dir;
    fs::path root;
    QProcess process;
};

// The window closed as its close button does, or by a signal that leaves the display standing
// (with the box that told of the folder answered, or still standing): the close writes the
// waiting lines into the operation log's file.
class WaitingLinesAtTheClose : public TWaitingLinesRun {};
TEST_P(WaitingLinesAtTheClose, AreInTheOperationLogsFile)
{
    LinesWaitThenTheFolderIsBack();
    ASSERT_FALSE(HasFatalFailure());
    End(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::uintmax_t> files = OperationLogs();
    ASSERT_EQ(files.size(), 1u) << "the waiting lines went into no file: " << Errors();
    EXPECT_GT(files.front(), 0u);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by a signal left to its default";
}
INSTANTIATE_TEST_SUITE_P(LogFolder, WaitingLinesAtTheClose, ::testing::Values(TEnd{"TheWindowIsClosed", 0, 0}, TEnd{"TheProgramIsSentSigterm", 0, SIGTERM},
                                           // The box still stands: the signal closes it, then
                                           // the window, and the program ends by itself.
                                           TEnd{"TheProgramIsSentSigtermOverItsBox", 0, SIGTERM, true},
                                           TEnd{"TheProgramIsSentSighupOverItsBox", 0, SIGHUP, true}),
                         [](const ::testing::TestParamInfo<TEnd>& i) { return std::string(i.param.Name); });

// The display ends with the program (the X server killed first; a session that ends, SIGTERM to
// both; the terminal of a headless session hangs up, SIGHUP to both): as at the close, the lines
// that waited in the pane are written into the operation log's file, the folder taking files
// again. The end from outside writes them with the settings, before Qt can end the program on
// the broken connection.
class WaitingLinesAtTheDisplaysEnd : public TWaitingLinesRun {};
TEST_P(WaitingLinesAtTheDisplaysEnd, AreInTheOperationLogsFile)
{
    LinesWaitThenTheFolderIsBack();
    ASSERT_FALSE(HasFatalFailure());
    End(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::uintmax_t> files = OperationLogs();
    ASSERT_EQ(files.size(), 1u) << "the waiting lines went into no file: " << Errors();
    EXPECT_GT(files.front(), 0u);
}
INSTANTIATE_TEST_SUITE_P(LogFolder, WaitingLinesAtTheDisplaysEnd,
                         ::testing::Values(TEnd{"TheServerDiesFirst", SIGKILL, 0},
                                           TEnd{"TheSessionEnds", SIGTERM, SIGTERM},
                                           TEnd{"TheTerminalHangsUp", SIGHUP, SIGHUP}),
                         [](const ::testing::TestParamInfo<TEnd>& i) { return std::string(i.param.Name); });

} // namespace waitinglinesatend
#endif
