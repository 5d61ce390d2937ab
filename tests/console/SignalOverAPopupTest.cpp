// The program ended from outside while a popup of its own stands: the tool bar's drop-down menu
// (which runs an event loop of its own), a drop-down list, the field menu. As an ordinary user
// on an X server with a window manager, real X input: a setting made through the window, the
// popup opened, then the signal (to the program alone, or a hang-up to the program and the X
// server together). The program ends by itself, not by the signal's default, and the setting
// made is in the settings file, as when no popup stands.
#include "ProgramRun.h"
#include "QtApp.h"
#include "console/FFrmMain.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace signalpopup {

namespace fs = std::filesystem;

// The program run as an ordinary user on `x` from a folder of its own (its settings file beside
// it, the user's to write), and the same main window made here on a copy of the same settings:
// where a widget stands in it is where it stands in the program's window.
class TRunAndReplica {
public:
    TRunAndReplica(TXSession& x, const TOrdinaryUser& user) : x_(x)
    {
        ::chmod(dir_.path().toLocal8Bit().constData(), 0755);
        const fs::path root = dir_.path().toStdString();
        fs::create_directories(root / "run");
        fs::create_directories(root / "home");
        const std::string program = CopyProgram((root / "run").string());
        if (program.empty()) {
            fault_ = "the program could not be copied";
            return;
        }
        ini_ = root / "run/ammerlin.INI";
        rtl::TIniFile(ini_.string()).WriteString("电表", "密码", "123456");
        for (const fs::path& p : {root / "run", ini_, root / "home"}) {
            if (::chown(p.c_str(), user.Uid, user.Gid) != 0) {
                fault_ = "the folders could not be given to the user";
                return;
            }
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QString::fromStdString((root / "home").string()));
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x.Display()));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(QString::fromStdString((root / "run").string()));
        // The program hears the signals whatever this test program was started to ignore.
        process_.setChildProcessModifier([] {
            for (const int signal : {SIGTERM, SIGINT, SIGHUP})
                ::signal(signal, SIG_DFL);
        });
        const QStringList command = QStringList(user.Prefix) << QString::fromStdString(program);
        process_.start(command.first(), command.mid(1));
        if (!process_.waitForStarted(5000) || !WaitUntil([this] { return Main() != 0; }, testwait::kBound) ||
            !x.ManagerRoundTrip(testwait::kBound)) {
            fault_ = "the program did not start: " + Errors();
            return;
        }
        const std::string copy = here_.filePath(QStringLiteral("ammerlin.INI")).toStdString();
        fs::copy_file(ini_, copy);
        TFrmMainOptions options;
        options.IniPath = copy;
        options.StartTimers = false;
        replica_ = std::make_unique<TFrmMain>(options);
        replica_->NotifyError = replica_->Notify = [](const std::string&) {};
        replica_->FormCreate();
        replica_->show();
        if (!Exposed(replica_.get())) {
            fault_ = "the replica was not shown";
            return;
        }
        main_ = x.Geometry(Main());
        if (main_.Width != replica_->width() || main_.Height != replica_->height())
            fault_ = "the program's window is not laid out as this one";
    }
    ~TRunAndReplica()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // What keeps the test from going on; empty when nothing does.
    const std::string& Fault() const { return fault_; }
    TFrmMain& Replica() { return *replica_; }
    xcb_window_t Main()
    {
        for (const auto& [w, title] : x_.Stacking())
            if (title.rfind("Ammerlin(", 0) == 0)
                return w;
        return 0;
    }
    // Where `widget` of the replica stands on the screen in the program's window.
    QPoint On(QWidget* widget) const
    {
        const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
        return {main_.X + at.x(), main_.Y + at.y()};
    }
    // A popup the program opened since `before`, or 0.
    xcb_window_t NewPopup(const std::vector<xcb_window_t>& before)
    {
        for (const xcb_window_t w : x_.Popups())
            if (std::find(before.begin(), before.end(), w) == before.end())
                return w;
        return 0;
    }
    void Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }
    bool Ends(std::chrono::milliseconds timeout)
    {
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(static_cast<int>(timeout.count()));
    }
    // "exit <code>", or "signal <number>" for a death by a signal.
    std::string Ending() const
    {
        return (process_.exitStatus() == QProcess::NormalExit ? "exit " : "signal ") + std::to_string(process_.exitCode());
    }
    std::string Errors() { return process_.readAllStandardError().toStdString(); }
    const fs::path& Ini() const { return ini_; }

private:
    TXSession& x_;
    QTemporaryDir dir_;
    QTemporaryDir here_;
    fs::path ini_;
    QProcess process_;
    std::unique_ptr<TFrmMain> replica_;
    TXSession::TRect main_{};
    std::string fault_;
};

enum class TPopup { ModeMenu, VoltageList, FieldMenu };

struct TCase {
    const char* Name;
    TPopup Popup;
    bool HangUpBoth;  // SIGHUP to the server and the program; else SIGTERM to the program alone
};

class SignalOverAPopup : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override
    {
        if (!user.Usable)
            GTEST_SKIP() << user.Why;
        x.emplace(true);
        if (!x->Ready())
            GTEST_SKIP() << x->Why();
        run.emplace(*x, user);
        ASSERT_EQ(run->Fault(), "");
    }
    // The mode menu dropped down from its tool button, `item` clicked in it (where it stands in the
    // same menu here).
    void ChooseFromTheModeMenu(QAction* item)
    {
        TFrmMain& replica = run->Replica();
        const xcb_window_t menu = OpenBy(replica.TbtnPara, 1);
        ASSERT_NE(menu, 0u) << "the mode menu did not open";
        replica.PmPara->popup(QPoint());
        const QRect at = replica.PmPara->actionGeometry(item);
        replica.PmPara->hide();
        const TXSession::TRect shown = x->Geometry(menu);
        x->Click(shown.X + at.center().x(), shown.Y + at.center().y());
        ASSERT_TRUE(WaitUntil([&] {
            const auto now = x->Popups();
            return std::find(now.begin(), now.end(), menu) == now.end() && x->PointerFree();
        }, testwait::kBound)) << "the menu stayed";
    }
    // A click with `button` on the program's `widget`; the popup it opened.
    xcb_window_t OpenBy(QWidget* widget, int button)
    {
        const std::vector<xcb_window_t> before = x->Popups();
        const QPoint at = run->On(widget);
        x->Click(at.x(), at.y(), button);
        xcb_window_t popup = 0;
        WaitUntil([&] { return (popup = run->NewPopup(before)) != 0 && x->Viewable(popup); }, testwait::kBound);
        return popup;
    }
    const TOrdinaryUser user = OrdinaryUser();
    std::optional<TXSession> x;
    std::optional<TRunAndReplica> run;
};

TEST_P(SignalOverAPopup, TheProgramEndsAndKeepsWhatWasSet)
{
    const TCase& c = GetParam();
    TFrmMain& replica = run->Replica();
    // Settings of the run: the white-list test, then "通道芯片" (which the relay test, the first
    // start's, does not keep), both in the mode menu.
    ChooseFromTheModeMenu(replica.TmiModes[1]);
    ASSERT_FALSE(HasFatalFailure());
    replica.TmiModes[1]->trigger();  // the same here: the tool bar shows other buttons
    QCoreApplication::processEvents();
    ChooseFromTheModeMenu(replica.TmiChipKind);
    ASSERT_FALSE(HasFatalFailure());
    xcb_window_t popup = 0;
    switch (c.Popup) {
    case TPopup::ModeMenu: popup = OpenBy(replica.TbtnPara, 1); break;
    case TPopup::VoltageList: popup = OpenBy(replica.CbbxVolt[0], 1); break;
    case TPopup::FieldMenu: popup = OpenBy(replica.EditPw, 3); break;
    }
    ASSERT_NE(popup, 0u) << "the popup did not open: " << run->Errors();
    if (c.HangUpBoth)
        x->SignalServer(SIGHUP);
    run->Signal(c.HangUpBoth ? SIGHUP : SIGTERM);
    ASSERT_TRUE(run->Ends(testwait::kBound)) << "the program did not end: " << run->Errors();
    EXPECT_EQ(run->Ending().rfind("exit ", 0), 0u) << run->Ending() << " " << run->Errors();
    const rtl::TIniFile kept(run->Ini().string());
    EXPECT_EQ(kept.ReadInteger("系统", "测试类型", 0), 2) << run->Errors();
    EXPECT_EQ(kept.ReadInteger("系统", "通道芯片", 0), 1);
    EXPECT_EQ(kept.ReadString("电表", "密码", ""), "123456");
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, SignalOverAPopup,
                         ::testing::Values(TCase{"TheModeMenuStandsAtSIGTERM", TPopup::ModeMenu, false},
                                           TCase{"TheVoltageListStandsAtSIGTERM", TPopup::VoltageList, false},
                                           TCase{"TheFieldMenuStandsAtSIGTERM", TPopup::FieldMenu, false},
                                           TCase{"TheModeMenuStandsWhenTheTerminalHangsUp", TPopup::ModeMenu, true},
                                           TCase{"TheFieldMenuStandsWhenTheTerminalHangsUp", TPopup::FieldMenu, true}),
                         [](const ::testing::TestParamInfo<TCase>& i) { return std::string(i.param.Name); });

} // namespace signalpopup
#endif
