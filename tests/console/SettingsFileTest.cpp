// Where the settings live when the file beside the program cannot be written, and what the
// operator is told: an ordinary user with a read-only file, a home folder that takes no new
// folder, a settings path that is a folder.
#include "ProgramRun.h"
#include "QtApp.h"
#include "console/ErrorTexts.h"
#include "console/FFrmMain.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

#ifdef AMMERLIN_BIN
// An ordinary user whose program folder holds a read-only settings file: the program keeps its
// settings in ~/.config/Ammerlin, seeded from that file, and the copy is the user's to write
// (a copy that kept the read-only mode lost every run's settings at close).
TEST(SettingsFile, TheSeededCopyOfAReadOnlyFileIsWritableByTheUser)
{
    const TOrdinaryUser user = OrdinaryUser();
    if (!user.Usable)
        GTEST_SKIP() << user.Why;
    QTemporaryDir dir;
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "run");
    fs::create_directories(root / "home");
    const std::string program = CopyProgram((root / "run").string());
    ASSERT_FALSE(program.empty());
    rtl::TIniFile((root / "run/ammerlin.INI").string()).WriteString("电表", "密码", "123456");
    ::chmod((root / "run/ammerlin.INI").c_str(), 0444);
    for (const fs::path& p : {root / "run", root / "run/ammerlin.INI", root / "home"})
        ASSERT_EQ(::chown(p.c_str(), user.Uid, user.Gid), 0);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString((root / "home").string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString((root / "run").string()));
    const QStringList command = QStringList(user.Prefix) << QString::fromStdString(program);
    process.start(command.first(), command.mid(1));
    ASSERT_TRUE(process.waitForStarted(5000));
    const fs::path copy = root / "home/.config/Ammerlin/ammerlin.INI";
    const bool seeded = WaitUntil([&] { return fs::exists(copy) || process.state() == QProcess::NotRunning; },
                                  std::chrono::seconds(20));
    process.kill();
    process.waitForFinished(5000);
    ASSERT_TRUE(seeded && fs::exists(copy)) << process.readAllStandardError().toStdString();

    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user.Uid);
    EXPECT_TRUE(st.st_mode & S_IWUSR) << std::oct << st.st_mode;
    EXPECT_EQ(rtl::TIniFile(copy.string()).ReadString("电表", "密码", ""), "123456");
}
#endif

// A settings file whose folder cannot be made (an ordinary user whose home folder takes no new
// folder): the message at close names that cause, not a missing file.
TEST(SettingsFile, AFolderThatCannotBeMadeIsToldAsTheCause)
{
    // Mode bits bind an ordinary user only: as root the write runs in a child process that gives
    // root up (and, as that user, removes what it made: it leaves by _Exit).
    const bool root = ::geteuid() == 0;
    QTemporaryDir dir;
    const fs::path top = dir.path().toStdString();
    const fs::path home = top / "home";
    fs::create_directories(home);
    ::chmod(top.c_str(), 0755);
    ::chmod(home.c_str(), 0555);
    if (root) {
        ASSERT_EQ(::chown(top.c_str(), 65534, 65534), 0);
    }
    const std::string file = (home / ".config/Ammerlin/ammerlin.INI").string();
    const std::string expected =
        "设置文件" + file + "无法写入:无法创建文件夹" + (home / ".config/Ammerlin").string() + ":没有权限";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::_Exit(3);
            std::string said = "(written)";
            try {
                rtl::TIniFile(file).WriteString("系统", "测试类型", "1");
            } catch (const rtl::EIniFileException& e) {
                said = SettingsWriteErrorText(e);
            }
            std::error_code ec;
            fs::remove(home, ec);
            fs::remove(top, ec);
            std::fputs(said.c_str(), stderr);
            std::_Exit(said == expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A settings path that is a folder: the window keeps its settings in the configuration folder
// and says so, once a run, where they live now.
TEST(SettingsFile, APathThatIsAFolderIsToldWithWhereTheSettingsLive)
{
    EnsureQtApp();
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "bin/ammerlin.INI");
    TFrmMainOptions options;
    options.ProgramPath = (root / "bin/ammerlin").string();
    options.ConfigFolder = (root / "cfg").string();
    options.LogFolder = root.string();
    options.StartTimers = false;
    const std::string note = "设置文件" + (root / "bin/ammerlin.INI").string() + "无法写入:这是一个文件夹,设置保存在" +
                             (root / "cfg/ammerlin.INI").string();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TFrmMain window(options);
        std::vector<std::string> errors;
        window.NotifyError = [&](const std::string& text) { errors.push_back(text); };
        window.FormCreate();
        const auto lines = TFrmMain::MemoLines(window.MemoRes);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), note), 1);
        if (run == 0) {
            window.show();
            window.EditPw->setFocus();
            ASSERT_TRUE(SpinUntil([&] { return window.EditPw->hasFocus(); }, std::chrono::seconds(2)));
            window.EditPw->selectAll();
            QTest::keyClicks(window.EditPw, "123456");
        } else {
            EXPECT_EQ(Text(window.EditPw), "123456");  // kept by the first run
        }
        window.FormClose();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

} // namespace
