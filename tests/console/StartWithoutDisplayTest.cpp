// The program started where no display answers says so and how to run it, instead of Qt's abort
// that suggests reinstalling; scripts/run says it before building, and builds only the program.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <fstream>
#include <sstream>

#ifdef AMMERLIN_BIN
namespace {

// An environment without any display, plus the variables given.
QProcessEnvironment WithDisplay(std::initializer_list<std::pair<const char*, const char*>> vars)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : vars)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return env;
}

// A display number no server answers here, asked the way the program asks (an X server may
// listen on an abstract socket only, so its socket file says nothing).
std::string FreeDisplay()
{
    for (int n = 77;; ++n) {
        const std::string display = ":" + std::to_string(n);
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        const bool answers = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        if (!answers)
            return display;
    }
}

struct TRun {
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int Code = -1;
    std::string Out, Err;
};

TRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    TRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(1000);
        return run;
    }
    run.Status = process.exitStatus();
    run.Code = process.exitCode();
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

} // namespace

TEST(ProgramStart, WithoutADisplayThatAnswersItSaysHowToRun)
{
    const std::string display = FreeDisplay();
    struct Case {
        const char* Name;
        QProcessEnvironment Env;
        const char* Said;
    };
    const Case cases[] = {
        {"nothing set", WithDisplay({}), "DISPLAY和WAYLAND_DISPLAY都未设置"},
        // A stale or closed remote desktop.
        {"an X display with no server", WithDisplay({{"DISPLAY", display.c_str()}}),
         "无法连接到显示DISPLAY="},
        {"a Wayland display with no compositor", WithDisplay({{"WAYLAND_DISPLAY", "ammerlin-none-9"}}),
         "无法连接到显示WAYLAND_DISPLAY=ammerlin-none-9"},
        {"the X platform asked for, no server", WithDisplay({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display.c_str()}}),
         "无法连接到显示DISPLAY="},
        // A platform Qt cannot start at all: its fatal message is caught.
        {"a platform that is not there", WithDisplay({{"QT_QPA_PLATFORM", "ammerlin-none"}}), "无法启动图形界面"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = RunProgram(QStringLiteral(AMMERLIN_BIN), {}, c.Env);
        EXPECT_EQ(run.Status, QProcess::NormalExit);
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("xvfb-run"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("Reinstalling"), std::string::npos) << run.Err;
    }
}

// scripts/run with stand-ins for cmake and the package query (everything counts as installed)
// and a stand-in program in a build folder of its own: what it would build, and whether it starts.
class RunScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QDir().mkpath(dir.filePath(QStringLiteral("build/console")));
        Script(bin + "/cmake", "echo \"$*\" >> \"" + CmakeLog() + "\"");
        Script(bin + "/dpkg-query", "echo 'install ok installed'");
        Script(dir.filePath(QStringLiteral("build/console/ammerlin")), "echo started");
        env = WithDisplay({});
        env.insert(QStringLiteral("PATH"), bin + ":" + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("BUILD_DIR"), dir.filePath(QStringLiteral("build")));
    }
    TRun RunIt()
    {
        return RunProgram(QStringLiteral("bash"), {QStringLiteral(AMMERLIN_TESTS_DIR "/../scripts/run")}, env);
    }
    std::string CmakeLog() const { return dir.filePath(QStringLiteral("cmake.log")).toStdString(); }
    std::string CmakeCalls() const
    {
        std::ostringstream text;
        text << std::ifstream(CmakeLog()).rdbuf();
        return text.str();
    }
    static void Script(const QString& path, const std::string& body)
    {
        std::ofstream(path.toStdString()) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.toStdString().c_str(), 0755);
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
};

TEST_F(RunScript, StopsBeforeBuildingWhenNoDisplayAnswers)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdpyinfo")).isEmpty())
        GTEST_SKIP() << "xdpyinfo (x11-utils) is not installed (scripts/deps installs it)";
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(FreeDisplay()));
    const TRun run = RunIt();
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Err.find("无法连接到显示DISPLAY="), std::string::npos) << run.Err;
    EXPECT_EQ(CmakeCalls(), "");
    EXPECT_EQ(run.Out.find("started"), std::string::npos);
}

// The first start builds the program and the libraries it links, not the tests and benchmarks.
TEST_F(RunScript, BuildsOnlyTheProgramThenStartsIt)
{
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const TRun run = RunIt();
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("started"), std::string::npos) << run.Out;
    const std::string calls = CmakeCalls();
    const std::size_t build = calls.find("--build ");
    ASSERT_NE(build, std::string::npos) << calls;
    const std::string line = calls.substr(build, calls.find('\n', build) - build);
    EXPECT_NE(line.find("--target ammerlin"), std::string::npos) << line;
}
#endif
