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
#include "tests/common/TestPaths.h"

#ifdef AMMERLIN_HAS_PROGRAM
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
    if (!process.waitForFinished(int(testwait::kBound.count()))) {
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
        // Wayland asked for with an X display set and no compositor: the cause is the missing
        // compositor, not an unset DISPLAY.
        {"the Wayland platform asked for, DISPLAY set, no compositor",
         WithDisplay({{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", display.c_str()}, {"XDG_RUNTIME_DIR", "/nonexistent"}}),
         "QT_QPA_PLATFORM=wayland要求的显示无法使用:WAYLAND_DISPLAY未设置,默认的wayland-0无法连接"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = RunProgram(QString::fromStdString(testpaths::ProgramFile()), {}, c.Env);
        EXPECT_EQ(run.Status, QProcess::NormalExit);
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("xvfb-run"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("Reinstalling"), std::string::npos) << run.Err;
        if (&c != &cases[0]) {
            EXPECT_EQ(run.Err.find("都未设置"), std::string::npos) << run.Err;  // something was set
        }
    }
}

// Wayland asked for where an X display answers and no compositor does: the program and
// scripts/run name the missing compositor and the display that is there.
TEST(ProgramStart, AWaylandPlatformWithoutACompositorNamesTheDisplayThatAnswers)
{
    TXSession x(false);
    if (!x.Ready())
        GTEST_SKIP() << x.Why();
    QTemporaryDir runtime;
    QProcessEnvironment env = WithDisplay({{"QT_QPA_PLATFORM", "wayland"}});
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x.Display()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const std::string cause = "QT_QPA_PLATFORM=wayland要求的显示无法使用:WAYLAND_DISPLAY未设置,默认的wayland-0无法连接";
    const TRun program = RunProgram(QString::fromStdString(testpaths::ProgramFile()), {}, env);
    EXPECT_EQ(program.Code, 2);
    EXPECT_NE(program.Err.find(cause), std::string::npos) << program.Err;
    EXPECT_NE(program.Err.find("另有显示可以连接:去掉QT_QPA_PLATFORM即可使用它"), std::string::npos) << program.Err;
    if (QStandardPaths::findExecutable(QStringLiteral("xdpyinfo")).isEmpty())
        return;
    // The script asks before it builds anything (its build tool is never reached here).
    env.insert(QStringLiteral("BUILD_DIR"), runtime.filePath(QStringLiteral("build")));
    const TRun script =
        RunProgram(QStringLiteral("bash"), {QString::fromStdString(testpaths::TestsDir() + "/../scripts/run")}, env);
    EXPECT_EQ(script.Code, 2);
    EXPECT_NE(script.Err.find(cause), std::string::npos) << script.Err;
    EXPECT_NE(script.Err.find("另有显示可以连接"), std::string::npos) << script.Err;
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
        // Every package asked for counts as installed (the options come first, then the names).
        Script(bin + "/dpkg-query", "for p; do case \"$p\" in -*) ;; *) printf '%s\\tinstall ok installed\\n' \"$p\" ;; esac; done");
        Script(dir.filePath(QStringLiteral("build/console/ammerlin")), "echo started");
        env = WithDisplay({});
        env.insert(QStringLiteral("PATH"), bin + ":" + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("BUILD_DIR"), dir.filePath(QStringLiteral("build")));
    }
    TRun RunIt()
    {
        return RunProgram(QStringLiteral("bash"), {QString::fromStdString(testpaths::TestsDir() + "/../scripts/run")}, env);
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

// An ordinary user in a checkout that root built: the build folder is not theirs. scripts/run
// says so in words of its own and how to start the program that is built, and builds nothing.
TEST_F(RunScript, SaysHowToStartTheBuiltProgramWhenTheBuildFolderIsNotTheUsers)
{
    const TOrdinaryUser user = OrdinaryUser();
    if (!user.Usable)
        GTEST_SKIP() << user.Why;
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    const std::string build = dir.filePath(QStringLiteral("build")).toStdString();
    std::ofstream(build + "/.ninja_log") << "# ninja log v5\n";
    if (::geteuid() != 0)
        ::chmod(build.c_str(), 0555);  // root's folder is closed to the user already
    // The stand-in build tool may note a call as that user too.
    std::ofstream(CmakeLog()).flush();
    ::chmod(CmakeLog().c_str(), 0666);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QStringList command = QStringList(user.Prefix)
                                << QStringLiteral("bash") << QString::fromStdString(testpaths::TestsDir() + "/../scripts/run");
    const TRun run = RunProgram(command.first(), command.mid(1), env);
    ::chmod(build.c_str(), 0755);
    EXPECT_EQ(run.Code, 1) << run.Err;
    EXPECT_NE(run.Err.find("无法构建:没有写入构建文件夹" + build + "的权限"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("/data && " + build + "/console/ammerlin"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("Permission denied"), std::string::npos) << run.Err;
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
