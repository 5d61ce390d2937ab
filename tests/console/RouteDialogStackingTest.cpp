// A run that starts in the routing test (as a run closed in it stores) shows the route dialog
// above the main window, on a real X server under a window manager.
#include "ProgramRun.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#ifdef AMMERLIN_HAS_PROGRAM
TEST(RouteDialogAtStart, StandsAboveTheMainWindow)
{
    TXSession x(true);
    if (!x.Ready())
        GTEST_SKIP() << x.Why();
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string program = CopyProgram(folder);
    ASSERT_FALSE(program.empty());
    rtl::TIniFile(folder + "/ammerlin.INI").WriteInteger("系统", "测试类型", 7);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x.Display()));
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(QString::fromStdString(program), {});
    ASSERT_TRUE(process.waitForStarted(5000));

    // The managed windows, bottom first; the main window's title begins with the program's name.
    std::vector<std::string> titles;
    const auto look = [&] {
        titles.clear();
        for (const xcb_window_t w : x.Windows("_NET_CLIENT_LIST_STACKING"))
            titles.push_back(x.Title(w));
        return titles.size() >= 2;
    };
    const auto position = [&](const std::string& start) {
        return std::find_if(titles.begin(), titles.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; }) -
               titles.begin();
    };
    const bool both = WaitUntil(look, testwait::kBound);
    // What the window manager does on mapping and focusing them is over once it has answered.
    EXPECT_TRUE(x.ManagerRoundTrip(testwait::kBound)) << "the window manager did not answer";
    look();
    process.kill();
    process.waitForFinished(5000);
    ASSERT_TRUE(both) << process.readAllStandardError().toStdString();
    const auto main = position("Ammerlin");
    const auto route = position("路由测试表单");
    ASSERT_LT(main, static_cast<long>(titles.size()));
    ASSERT_LT(route, static_cast<long>(titles.size()));
    EXPECT_GT(route, main) << "stacking, bottom first: " << titles[0] << " | " << titles[1];
}
#endif
