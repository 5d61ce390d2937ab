// Where the settings live when the file beside the program cannot be written, and what the
// operator is told: an ordinary user with a read-only file, a home folder that takes no new
// folder, a settings path that is a folder.
#include "DisplayRelay.h"
#include "FullDisk.h"
#include "ListenTestFrames.h"
#include "ProgramRun.h"
#include "PtyPair.h"
#include "QtApp.h"
#include "UserRunReplica.h"
#include "console/ErrorTexts.h"
#include "console/FFrmMain.h"
#include "console/FFrmOrd.h"
#include "console/SettingsPath.h"
#include "console/SignalClose.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLoggingCategory>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>
#include <QToolButton>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

std::string EditText(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

#ifdef AMMERLIN_HAS_PROGRAM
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
                                  testwait::kBound);
    process.kill();
    process.waitForFinished(5000);
    ASSERT_TRUE(seeded && fs::exists(copy)) << process.readAllStandardError().toStdString();

    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user.Uid);
    EXPECT_TRUE(st.st_mode & S_IWUSR) << std::oct << st.st_mode;
    EXPECT_EQ(rtl::TIniFile(copy.string()).ReadString("电表", "密码", ""), "123456");
}

// The copy of a read-only settings file made in a configuration folder whose disk takes nothing
// more: no copy cut short is left there (every later start read it as the settings, the shipped
// ones lost), and the note of the start says why the shipped settings are not used.
TEST(SettingsFile, ACopyTheDiskCannotTakeLeavesNoCutFile)
{
    TFullDisk disk;
    if (!disk.mounted)
        GTEST_SKIP() << disk.why;
    QTemporaryDir dir;
    const fs::path run = fs::path(dir.path().toStdString()) / "run";
    fs::create_directories(run);
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    std::string shipped = "[系统]\r\n";
    for (int i = 0; i < 2000; ++i)
        shipped += "键" + std::to_string(i) + "=" + std::string(40, '7') + "\r\n";
    std::ofstream(run / "ammerlin.INI", std::ios::binary) << rtl::Utf8ToGbk(shipped);
    ::chmod((run / "ammerlin.INI").c_str(), 0444);
    const fs::path config = disk.Path("Ammerlin");
    fs::create_directories(config);
    ASSERT_EQ(::chown(config.c_str(), TOrdinaryFileRights::Uid(), TOrdinaryFileRights::Gid()), 0);
    ASSERT_TRUE(disk.Fill());

    TSettingsLocation where;
    {
        const TOrdinaryFileRights rights;
        if (!rights.Binding())
            GTEST_SKIP() << "the file modes bind no user here";
        where = SettingsLocationFor((run / "ammerlin").string(), config.string());
    }
    EXPECT_EQ(where.Path, (config / "ammerlin.INI").string());
    EXPECT_FALSE(fs::exists(config / "ammerlin.INI")) << "a copy cut at " << fs::file_size(config / "ammerlin.INI") << " bytes";
    EXPECT_NE(where.Note.find("磁盘已满"), std::string::npos) << where.Note;
}

// Starts the built program as an ordinary user on an X server with a window manager, in `run`
// with HOME at `home`; waits for its main window.
class TUserRun {
public:
    // `setting`: a variable of the user's environment ("NAME=value") the program starts with; it
    // may name another display (one that relays to x's server).
    TUserRun(TXSession& x, const TOrdinaryUser& user, const std::string& program, const fs::path& run,
             const fs::path& home, const char* setting = nullptr)
        : x_(x)
    {
        QProcessEnvironment env = UserEnvironment(home.string(), x.Display());
        if (setting) {
            const QString s = QString::fromUtf8(setting);
            env.insert(s.section(QLatin1Char('='), 0, 0), s.section(QLatin1Char('='), 1));
        }
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(QString::fromStdString(run.string()));
        StartAsUser(process_, user, program);
        // What the window manager does on mapping the window is over once it has answered.
        started_ = process_.waitForStarted(5000) && WaitUntil([this] { return Main() != 0; }, testwait::kBound) &&
                   x.ManagerRoundTrip(testwait::kBound);
    }
    ~TUserRun()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool Started() const { return started_; }
    // The main window (its title begins with the program's name and a test mode).
    xcb_window_t Main() { return MainWindowOn(x_); }
    // Whether the program ended by itself within `timeout`, with exit status 0.
    bool EndsWell(std::chrono::milliseconds timeout)
    {
        return Ends(timeout) && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // Whether the program ended within `timeout`, however.
    bool Ends(std::chrono::milliseconds timeout)
    {
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(static_cast<int>(timeout.count()));
    }
    // The program's other window of that title (a dialog it shows), once there.
    xcb_window_t Window(const std::string& title)
    {
        for (const auto& [w, t] : x_.Stacking())
            if (t == title)
                return w;
        return 0;
    }
    std::string Errors() { return process_.readAllStandardError().toStdString(); }
    // How the program ended: "exit <code>", or "signal <number>" for a death by a signal.
    std::string Ending() const
    {
        return (process_.exitStatus() == QProcess::NormalExit ? "exit " : "signal ") + std::to_string(process_.exitCode());
    }
    // Sends the program a signal, as the session's end, `kill` or its terminal do.
    void Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }
    // The program's process (setpriv runs it in its own place).
    pid_t Pid() const { return static_cast<pid_t>(process_.processId()); }

private:
    TXSession& x_;
    QProcess process_;
    bool started_ = false;
};

// A folder tree of the test, readable by the ordinary user: a program folder with a read-only
// settings file beside the program, and a home folder.
struct TUserTree {
    explicit TUserTree(const TOrdinaryUser& user)
    {
        ::chmod(dir.path().toLocal8Bit().constData(), 0755);
        root = dir.path().toStdString();
        fs::create_directories(root / "run");
        fs::create_directories(root / "home");
        program = CopyProgram((root / "run").string());
        rtl::TIniFile((root / "run/ammerlin.INI").string()).WriteString("电表", "密码", "123456");
        ::chmod((root / "run/ammerlin.INI").c_str(), 0444);
        for (const fs::path& p : {root / "run", root / "run/ammerlin.INI", root / "home"})
            owned = ::chown(p.c_str(), user.Uid, user.Gid) == 0 && owned;
    }
    QTemporaryDir dir;
    fs::path root;
    std::string program;
    bool owned = true;
};

// An ordinary user and an X server with a window manager, the test's own (x).
template <class Base = ::testing::Test>
using OnXAsUser = userrun::OnXAsUser<Base>;
using SettingsFileOnX = OnXAsUser<>;

// An ordinary user whose configuration folder holds a read-only copy, as an earlier version left
// it for everyone with a read-only file beside the program: the copy becomes the user's to write,
// and closing the window keeps the settings in it, without a word.
TEST_F(SettingsFileOnX, AReadOnlyCopyLeftInTheConfigFolderKeepsTheSettings)
{
    TUserTree tree(user);
    ASSERT_FALSE(tree.program.empty());
    const fs::path config = tree.root / "home/.config/Ammerlin";
    fs::create_directories(config);
    const fs::path copy = config / "ammerlin.INI";
    rtl::TIniFile(copy.string()).WriteString("电表", "密码", "654321");
    ::chmod(copy.c_str(), 0444);
    for (const fs::path& p : {tree.root / "home/.config", config, copy})
        ASSERT_EQ(::chown(p.c_str(), user.Uid, user.Gid), 0);
    ASSERT_TRUE(tree.owned);

    TUserRun run(*x, user, tree.program, tree.root / "run", tree.root / "home");
    ASSERT_TRUE(run.Started()) << run.Errors();
    x->Close(run.Main());
    const bool ended = run.EndsWell(testwait::kBound);
    std::string others;
    for (const auto& [w, title] : x->Stacking())
        others += "\"" + title + "\" ";
    EXPECT_TRUE(ended) << "still open: " << others << run.Errors();

    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR) << std::oct << st.st_mode;
    const rtl::TIniFile kept(copy.string());
    EXPECT_EQ(kept.ReadString("电表", "密码", ""), "654321");
    EXPECT_EQ(kept.ReadString("系统", "串口配置", "(not written)"), "9600,e,8,1");
}

// A signal that ends the program, and whether a message box stands when it comes.
struct TProgramSignal {
    const char* Name;
    int Signal;
    bool BoxStands;
};
class ProgramSignal : public OnXAsUser<::testing::TestWithParam<TProgramSignal>> {};

// The program ended from outside (the session's end or `kill`, Ctrl+C in its terminal, that
// terminal closed) keeps the settings as closing its window does: they were lost with every
// change of the run. Also while a message box stands: the automatic log file of a full pane that
// cannot be created in a working folder the user cannot write.
TEST_P(ProgramSignal, ClosesTheProgramAsItsWindowDoes)
{
    const TProgramSignal& c = GetParam();
    TUserTree tree(user);
    ASSERT_FALSE(tree.program.empty());
    ASSERT_TRUE(tree.owned);
    const fs::path beside = tree.root / "run/ammerlin.INI";
    ::chmod(beside.c_str(), 0644);
    if (c.BoxStands)
        rtl::TIniFile(beside.string()).WriteInteger("系统", "日志行数", 2);  // the start hints fill it
    ::chmod(beside.c_str(), 0444);
    const fs::path closed = tree.root / "closed";  // a working folder the user cannot write
    fs::create_directories(closed);
    ::chmod(closed.c_str(), 0555);

    TUserRun run(*x, user, tree.program, c.BoxStands ? closed : tree.root / "run", tree.root / "home");
    ASSERT_TRUE(run.Started()) << run.Errors();
    if (c.BoxStands) {
        ASSERT_TRUE(WaitUntil([&] {
            const auto stacking = x->Stacking();
            return !stacking.empty() && stacking.back().second == "Ammerlin";
        }, testwait::kBound)) << run.Errors();
    }
    run.Signal(c.Signal);
    const bool ended = run.EndsWell(testwait::kBound);
    std::string others;
    for (const auto& [w, title] : x->Stacking())
        others += "\"" + title + "\" ";
    EXPECT_TRUE(ended) << "still open: " << others << run.Errors();
    ::chmod(closed.c_str(), 0755);
    const rtl::TIniFile kept((tree.root / "home/.config/Ammerlin/ammerlin.INI").string());
    EXPECT_EQ(kept.ReadString("电表", "密码", ""), "123456");
    EXPECT_EQ(kept.ReadString("系统", "串口配置", "(not written)"), "9600,e,8,1");
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, ProgramSignal,
                         ::testing::Values(TProgramSignal{"SIGTERM", SIGTERM, false},
                                           TProgramSignal{"SIGINT", SIGINT, false},
                                           TProgramSignal{"SIGHUPWhileABoxStands", SIGHUP, true}),
                         [](const ::testing::TestParamInfo<TProgramSignal>& i) { return std::string(i.param.Name); });

// Where a widget of the program's window is on the screen: the same window made in this process,
// on the same settings, in the same state, tells where it stands in the window.
QPoint On(const TXSession::TRect& window, QWidget* replica)
{
    const QPoint at = replica->mapTo(replica->window(), replica->rect().center());
    return {window.X + at.x(), window.Y + at.y()};
}

// The program run as an ordinary user on `x` (a folder tree of its own), and the same main window
// made here on a copy of the same settings (Replica, see On), laid out as the program's (Main).
struct TRunAndReplica {
    TRunAndReplica(TXSession& x, const TOrdinaryUser& user, const char* setting = nullptr)
        : Tree(user), Run(x, user, Tree.program, Tree.root / "run", Tree.root / "home", setting)
    {
        if (Tree.program.empty() || !Tree.owned || !Run.Started())
            return;
        const std::string ini = Here.filePath(QStringLiteral("ammerlin.INI")).toStdString();
        fs::copy_file(Tree.root / "run/ammerlin.INI", ini);
        ::chmod(ini.c_str(), 0644);
        TFrmMainOptions options;
        options.IniPath = ini;
        options.StartTimers = false;
        Replica = std::make_unique<TFrmMain>(options);
        Replica->NotifyError = Replica->Notify = [](const std::string&) {};
        Replica->FormCreate();
        Replica->show();
        Shown = Exposed(Replica.get());
        Main = x.Geometry(Run.Main());
    }
    // What keeps the test from going on; empty when nothing does.
    std::string Fault()
    {
        if (Tree.program.empty())
            return "the program could not be copied";
        if (!Tree.owned)
            return "the folders could not be given to the user";
        if (!Run.Started())
            return "the program did not start: " + Run.Errors();
        if (!Shown)
            return "the replica was not shown";
        if (Main.Width != Replica->width() || Main.Height != Replica->height())
            return "the program's window is not laid out as this one: " + std::to_string(Main.Width) + "x" +
                   std::to_string(Main.Height) + ", here " + std::to_string(Replica->width()) + "x" +
                   std::to_string(Replica->height());
        return {};
    }
    TUserTree Tree;
    TUserRun Run;
    QTemporaryDir Here;  // the replica's settings
    std::unique_ptr<TFrmMain> Replica;
    bool Shown = false;
    TXSession::TRect Main{};
};

// Beside the user and the server, the program run there and its replica here (TRunAndReplica,
// with the setting Setting() names in the user's environment); a run or a replica that is not as
// it should be fails the test.
template <class Base = ::testing::Test>
class RunAndReplicaOnX : public OnXAsUser<Base> {
protected:
    void SetUp() override
    {
        OnXAsUser<Base>::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        const std::string setting = Setting();
        if (::testing::Test::HasFatalFailure())
            return;
        both.emplace(*this->x, this->user, setting.empty() ? nullptr : setting.c_str());
        ASSERT_EQ(both->Fault(), "");
    }
    // Made once the server stands, before the run starts.
    virtual std::string Setting() { return {}; }
    std::optional<TRunAndReplica> both;
};
using SettingsFileRunOnX = RunAndReplicaOnX<>;

// The user's input on the program's window, placed by the replica (where a widget stands in the
// same window here): clicks, popups chosen from, typing over a selected number.
class TWindowUser {
public:
    TWindowUser(TXSession& x, TFrmMain& replica, const TXSession::TRect& main) : x_(x), replica_(replica), main_(main) {}

    // A popup the program opens (a menu, a drop-down list) clicked at the place of `item` (where
    // it stands in the same popup here); once the popup has gone, the next input reaches the
    // window again.
    void Pick(QWidget* opener, const TXSession::TRect& window, QWidget* popup, const QRect& item)
    {
        const std::vector<xcb_window_t> before = x_.Popups();
        x_.Click(On(window, opener).x(), On(window, opener).y());
        xcb_window_t shown = 0;
        ASSERT_TRUE(WaitUntil([&] {
            for (const xcb_window_t w : x_.Popups())
                if (std::find(before.begin(), before.end(), w) == before.end())
                    shown = w;
            return shown != 0;
        }, testwait::kBound)) << "the popup did not open";
        const TXSession::TRect at = x_.Geometry(shown);
        EXPECT_EQ(at.Height, popup->height()) << "the popup is laid out as this one";
        x_.Click(at.X + item.center().x(), at.Y + item.center().y());
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<xcb_window_t> now = x_.Popups();
            return std::find(now.begin(), now.end(), shown) == now.end() && x_.PointerFree();
        }, testwait::kBound)) << "the popup stayed";
    }
    // An item of the mode menu.
    void Choose(QAction* item)
    {
        replica_.PmPara->popup(QPoint());
        const QRect at = replica_.PmPara->actionGeometry(item);
        Pick(replica_.TbtnPara, main_, replica_.PmPara, at);
        replica_.PmPara->hide();
        item->trigger();  // the same here, laid out anew (the tool bar shows other buttons)
        QCoreApplication::processEvents();
    }
    void ChooseItem(QComboBox* box, int index)
    {
        box->showPopup();
        QWidget* list = box->view()->window();
        const QRect r = box->view()->visualRect(box->model()->index(index, 0));
        const QRect at(box->view()->viewport()->mapTo(list, r.topLeft()), r.size());
        Pick(box, main_, list, at);
        box->hidePopup();
        box->setCurrentIndex(index);
    }
    // A check box clicked on its box.
    void Check(QCheckBox* box)
    {
        QStyleOptionButton option;
        option.initFrom(box);
        const QPoint at = box->mapTo(box->window(), box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
        x_.Click(main_.X + at.x(), main_.Y + at.y());
    }
    // An edit's number selected by a double click, which makes it the display's selection; the
    // program's answer with the number tells that it has handled the input given before. A server
    // starved of the processor can stamp the two presses further apart than the double-click
    // time, and the program then sees two clicks: as a user does, the test double-clicks again
    // (a third click selects the whole field, the same number).
    void Select(QWidget* at, const TXSession::TRect& window, const std::string& number)
    {
        std::optional<std::string> selected;
        ASSERT_TRUE(WaitUntil([&] {
            x_.Click(On(window, at).x(), On(window, at).y(), 1, 2);
            return WaitUntil([&] { return (selected = x_.PrimaryText(std::chrono::seconds(1))) == number; },
                             std::chrono::seconds(10));
        }, testwait::kBound))
            << "the program did not take the click: " << selected.value_or(x_.SelectionWhy());
    }
    // Into an edit: its number selected, then typed over.
    void TypeInto(QWidget* at, const TXSession::TRect& window, const std::string& was, const std::string& text)
    {
        Select(at, window, was);
        x_.Type(text);
    }

private:
    TXSession& x_;
    TFrmMain& replica_;
    const TXSession::TRect main_;
};

// How the display ends: the signals the X server and the program are sent.
struct TDisplayEnd {
    const char* Name;
    int ServerSignal;
    int ProgramSignal;  // 0: none, the program learns it from the broken connection
    const char* Setting = nullptr;  // of the user's environment, see TUserRun
    bool SerialDialogStands = false;  // "串口配置" open over the window when the display ends
    // The program on a relay to the server that stops reading it (no signal is sent): its next
    // write goes into a connection whose other end is gone.
    bool StopsReading = false;
};
class DisplayEnd : public RunAndReplicaOnX<::testing::TestWithParam<TDisplayEnd>> {
protected:
    std::string Setting() override
    {
        if (!GetParam().StopsReading)
            return GetParam().Setting ? GetParam().Setting : "";
        relay.emplace(x->Display());
        EXPECT_TRUE(relay->Ready()) << "no display number was free for the relay";
        return relay->Ready() ? "DISPLAY=" + relay->Display() : "";
    }
    // The relayed display stops reading the program; the pointer moved over its window makes it
    // repaint, that is write (the caret of the composer's field blinks too), for a few seconds;
    // then the server is gone altogether, as it is soon after in a session that ends (what the
    // program sent while not read is lost: it would wait for an answer for ever).
    void StopReading()
    {
        ASSERT_GT(relay->Connections(), 0) << "the program did not come through the relay";
        relay->StopReading();
        for (int step = 0; step < 30 && !both->Run.Ends(std::chrono::milliseconds(100)); ++step) {
            QWidget* const over[] = {both->Replica->TbtnPara, both->Replica->EditPw};
            const QPoint at = On(both->Main, over[step % 2]);
            x->Move(at.x(), at.y());
        }
        relay->HangUp();
    }
    std::optional<TDisplayRelay> relay;
    // Through the window: the white-list test and "通道芯片" in the mode menu, the password and the
    // meter's number typed, a row checked, a voltage chosen; the composer open, a meter added to its
    // list. Done once the program has taken the selection made last.
    static void SetTheRunUp(TXSession& x, TRunAndReplica& both)
    {
        TFrmMain& replica = *both.Replica;
        const TXSession::TRect main = both.Main;
        TWindowUser user(x, replica, main);
        // The white-list test: the title says the chip test, and "组命令帧" is on the tool bar.
        user.Choose(replica.TmiModes[1]);
        ASSERT_TRUE(WaitUntil([&] { return x.Title(both.Run.Main()).find("(芯片测试)") != std::string::npos; },
                              testwait::kBound)) << x.Title(both.Run.Main());
        user.Choose(replica.TmiChipKind);
        user.TypeInto(replica.EditPw, main, "123456", "246813");
        user.TypeInto(replica.AddressEdits[0], main, "888888888888", "123456789012");
        user.Check(replica.AddressChecks[0]);
        user.ChooseItem(replica.CbbxVolt[0], 3);  // "260V"
        // The composer, with a meter added to its list; it stands open at the end.
        x.Click(On(main, replica.TbtnCmdRd9010).x(), On(main, replica.TbtnCmdRd9010).y());
        ASSERT_TRUE(WaitUntil([&] { return both.Run.Window("命令发送") != 0 && x.Viewable(both.Run.Window("命令发送")); },
                              testwait::kBound));
        replica.Composer->show();
        QCoreApplication::processEvents();
        const TXSession::TRect composer = x.Geometry(both.Run.Window("命令发送"));
        ASSERT_EQ(composer.Width, replica.Composer->width());
        user.TypeInto(replica.Composer->EditBh, composer, "000000000001", "000000000777");
        x.Key(0xFF0D);  // Return adds the number to the list
        // The program has handled all of it once it takes the selection made last.
        user.Select(replica.Composer->EditBh, composer, "000000000777");
    }
    // All of it is in the settings file.
    static void ExpectKept(TRunAndReplica& both)
    {
        const rtl::TIniFile kept((both.Tree.root / "home/.config/Ammerlin/ammerlin.INI").string());
        EXPECT_EQ(kept.ReadInteger("系统", "测试类型", 0), 2);
        EXPECT_EQ(kept.ReadInteger("系统", "通道芯片", 0), 1);
        EXPECT_EQ(kept.ReadString("电表", "密码", ""), "246813");
        EXPECT_EQ(kept.ReadString("电表", "表号0", ""), "123456789012");
        EXPECT_EQ(kept.ReadInteger("电表", "表号使能1", 0), 1);
        EXPECT_EQ(kept.ReadInteger("电网输入", "A 相电压选择", 0), 3);
        EXPECT_EQ(kept.ReadString("命令帧信息", "通信表号1", ""), "000000000777") << both.Run.Errors();
    }
};

// The display ends with the program: the terminal of a headless session hangs up (SIGHUP to the X
// server and the program alike), a session ends (SIGTERM to both), the X server dies first, the
// server is gone when the program writes to it (SIGPIPE ended the program silently). What
// the run set through the window and the composer's list, open at the end, are in the settings
// file: they were lost whenever Qt ended the program on the broken connection before the window
// closed. Beside them, the same run ended by a signal to the program alone, its display staying.
TEST_P(DisplayEnd, WhatARunSetSurvivesItsDisplayEndingWithIt)
{
    const TDisplayEnd& c = GetParam();
    SetTheRunUp(*x, *both);
    ASSERT_FALSE(HasFatalFailure());
    if (c.SerialDialogStands) {
        // A dialog of its own event loop, as an operator leaves one open when the line drops.
        const QPoint at = On(both->Main, both->Replica->ToolButton1);
        x->Click(at.x(), at.y());
        ASSERT_TRUE(WaitUntil([&] { return both->Run.Window("串口配置") != 0 && x->Viewable(both->Run.Window("串口配置")); },
                              testwait::kBound)) << "the serial dialog did not open";
    }

    if (c.StopsReading)
        StopReading();
    else
        x->SignalServer(c.ServerSignal);
    if (c.ProgramSignal)
        both->Run.Signal(c.ProgramSignal);
    ASSERT_TRUE(both->Run.Ends(testwait::kBound)) << both->Run.Errors();
    // Not by a signal it left to its default, which ends the program where it stands.
    EXPECT_EQ(both->Run.Ending().rfind("exit ", 0), 0u) << both->Run.Ending() << " " << both->Run.Errors();
    ExpectKept(*both);
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, DisplayEnd,
                         ::testing::Values(TDisplayEnd{"TheTerminalHangsUp", SIGHUP, SIGHUP},
                                           TDisplayEnd{"TheSessionEnds", SIGTERM, SIGTERM},
                                           TDisplayEnd{"TheServerDiesFirst", SIGKILL, 0},
                                           // A user who silenced Qt's warnings (it tells of the
                                           // broken connection in one).
                                           TDisplayEnd{"TheServerDiesFirstWithQtsWarningsOff", SIGKILL, 0,
                                                       "QT_LOGGING_RULES=*.warning=false"},
                                           // The same silenced in other forms of the rules, with
                                           // a signal racing the broken connection.
                                           TDisplayEnd{"TheTerminalHangsUpWithPlainWarningsOff", SIGHUP, SIGHUP,
                                                       "QT_LOGGING_RULES=default.warning=false"},
                                           TDisplayEnd{"TheSessionEndsWithEveryMessageOff", SIGTERM, SIGTERM,
                                                       "QT_LOGGING_RULES=*=false"},
                                           // The same roads with a modal dialog standing.
                                           TDisplayEnd{"TheTerminalHangsUpOverADialog", SIGHUP, SIGHUP, nullptr, true},
                                           TDisplayEnd{"TheSessionEndsOverADialog", SIGTERM, SIGTERM, nullptr, true},
                                           TDisplayEnd{"TheServerDiesFirstOverADialog", SIGKILL, 0, nullptr, true},
                                           // The program alone told to end, the display staying.
                                           TDisplayEnd{"TheProgramAloneIsToldToEnd", 0, SIGTERM},
                                           TDisplayEnd{"TheProgramAloneIsToldToEndOverADialog", 0, SIGTERM, nullptr, true},
                                           // The server gone between the program finding its
                                           // connection ready and its write (a session ending
                                           // on a busy machine).
                                           TDisplayEnd{"TheServerStopsReadingBeforeAWrite", 0, 0, nullptr, false, true}),
                         [](const ::testing::TestParamInfo<TDisplayEnd>& i) { return std::string(i.param.Name); });

// The program started with hang-ups ignored (`nohup ammerlin &`, so that it outlives the
// terminal), as an ordinary user on an X server that stays.
class IgnoredHangUp : public OnXAsUser<> {
protected:
    void SetUp() override
    {
        OnXAsUser<>::SetUp();
        if (IsSkipped())
            return;
        const QString nohup = QStandardPaths::findExecutable(QStringLiteral("nohup"));
        if (nohup.isEmpty())
            GTEST_SKIP() << "nohup (coreutils) is not installed";
        TOrdinaryUser ignoring = user;
        ignoring.Prefix << nohup;
        both.emplace(*x, ignoring);
        ASSERT_EQ(both->Fault(), "");
    }
    std::optional<TRunAndReplica> both;
};

// The terminal hangs up: a program its user started to ignore that goes on running (its window
// answers the selection below).
TEST_F(IgnoredHangUp, TheProgramStartedUnderNohupOutlivesItsTerminal)
{
    both->Run.Signal(SIGHUP);
    // The program answers the selection of its password once it has handled what came before.
    TWindowUser(*x, *both->Replica, both->Main).Select(both->Replica->EditPw, both->Main, "123456");
    EXPECT_NE(both->Run.Main(), 0u) << "the window closed on the hang-up";
    EXPECT_FALSE(both->Run.Ends(std::chrono::milliseconds(0))) << "the program ended on a hang-up it was started to ignore";
}

// Under nohup too, the X server that dies first leaves the run's settings in the file: the display
// watch keeps them whatever signals the program was started to ignore.
TEST_F(IgnoredHangUp, TheProgramStartedUnderNohupKeepsWhatItSetWhenTheServerDies)
{
    TWindowUser(*x, *both->Replica, both->Main).TypeInto(both->Replica->EditPw, both->Main, "123456", "246813");
    x->Key(0xFF09);  // Tab: the field is left, its number taken
    TWindowUser(*x, *both->Replica, both->Main).Select(both->Replica->EditPw, both->Main, "246813");
    x->SignalServer(SIGKILL);
    ASSERT_TRUE(both->Run.Ends(testwait::kBound)) << both->Run.Errors();
    EXPECT_EQ(both->Run.Ending().rfind("exit ", 0), 0u) << both->Run.Ending() << " " << both->Run.Errors();
    const rtl::TIniFile kept((both->Tree.root / "home/.config/Ammerlin/ammerlin.INI").string());
    EXPECT_EQ(kept.ReadString("电表", "密码", ""), "246813") << both->Run.Errors();
}

// The listening test run by an ordinary user from a working folder that takes no file, from the
// start (not theirs) or from a moment of the run on (made read-only once the operation log had its
// file), frames of the three phases coming on its line (a pty whose master is the test's): every
// pane the traffic fills (and the operation log with its start hints, from the start) has a file
// the folder does not take, for one cause. The operator meets one box for it in the run, and at the
// close the one question whether to lose the lines no file took (answered "关闭"); until then
// those lines stay in their panes, a file made before stays, and the settings, whose folder takes
// them, are kept at the close. Ended from outside (SIGTERM, its display dying), nothing asks and
// standard error says once what the panes lost.
// How the run ends: its window's close button, or from outside, where no box may hold the end
// and standard error says what the panes lost.
enum class TEndBy { CloseButton, Sigterm, ServerDies };
struct TFolderCloses {
    const char* Name;
    bool AtStart;  // else once the operation log has its file
    TEndBy End = TEndBy::CloseButton;
};
class ClosedWorkingFolderOnX : public OnXAsUser<::testing::TestWithParam<TFolderCloses>> {
protected:
    void SetUp() override
    {
        OnXAsUser<::testing::TestWithParam<TFolderCloses>>::SetUp();
        if (IsSkipped())
            return;
        ::chmod(pty.SlavePath().c_str(), 0666);  // the line is the user's to open
        tree.emplace(user);
        ASSERT_FALSE(tree->program.empty());
        ASSERT_TRUE(tree->owned);
        const fs::path beside = tree->root / "run/ammerlin.INI";
        ::chmod(beside.c_str(), 0644);
        {
            rtl::TIniFile ini(beside.string());
            ini.WriteInteger("系统", "测试类型", 5);
            ini.WriteInteger("系统", "日志行数", 2);
            ini.WriteString("系统", "串口设备", pty.SlavePath());
        }
        ::chmod(beside.c_str(), 0444);
        const std::string copy = here.filePath(QStringLiteral("ammerlin.INI")).toStdString();
        fs::copy_file(beside, copy);
        ::chmod(copy.c_str(), 0644);
        fs::create_directories(tree->root / "closed");
        // Root's: the user may write there only while it is open to all.
        ::chmod((tree->root / "closed").c_str(), GetParam().AtStart ? 0555 : 0777);
        run.emplace(*x, user, tree->program, tree->root / "closed", tree->root / "home");
        ASSERT_TRUE(run->Started()) << run->Errors();
        TFrmMainOptions options;
        options.IniPath = copy;
        options.LogFolder = here.path().toStdString();
        options.StartTimers = false;
        replica = std::make_unique<TFrmMain>(options);
        replica->NotifyError = replica->Notify = [](const std::string&) {};
        replica->FormCreate();
        replica->MemoLT->SetCap(TLogMemo::DefaultCap);  // as the program's pane, which no file empties
        replica->show();
        ASSERT_TRUE(Exposed(replica.get()));
        main = x->Geometry(run->Main());
        ASSERT_EQ(main.Width, replica->width());
        ASSERT_TRUE(replica->MemoLT->isVisible()) << "the whole records do not show in the listening test";
    }
    void TearDown() override
    {
        if (tree)
            ::chmod((tree->root / "closed").c_str(), 0755);
    }
    // Notes every box standing now and closes it, as the operator reads and dismisses it.
    void AnswerBoxes()
    {
        for (const auto& [w, title] : x->Stacking()) {
            if (title != "Ammerlin" || w == run->Main())
                continue;
            if (std::find(boxes.begin(), boxes.end(), w) == boxes.end())
                boxes.push_back(w);
            x->Close(w);
        }
    }
    // The titles of the windows standing, bottom first.
    std::string Windows()
    {
        std::string titles;
        for (const auto& [w, title] : x->Stacking())
            titles += "\"" + title + "\" ";
        return titles;
    }
    // The start hints fill the operation log at once: its file is made, or (the folder closed)
    // its box stands first, over the window; then the folder takes no file.
    void CloseTheFolder()
    {
        const fs::path folder = tree->root / "closed";
        if (!GetParam().AtStart) {
            ASSERT_TRUE(WaitUntil([&] {
                std::error_code error;
                for (const auto& file : fs::directory_iterator(folder, error))
                    if (file.path().filename().string().starts_with("通信记录") && fs::file_size(file.path(), error) > 0)
                        operationLog = file.path();
                return !operationLog.empty();
            }, testwait::kBound)) << "the operation log made no file: " << run->Errors();
            ::chmod(folder.c_str(), 0555);
            return;
        }
        ASSERT_TRUE(WaitUntil([&] {
            AnswerBoxes();
            return !boxes.empty();
        }, testwait::kBound)) << "no box told of the operation log's file: " << run->Errors();
    }
    // The port opened by its button once no box stands, and known open by the input the program
    // drops as its last step of opening, before anything comes: a frame written earlier is lost.
    void OpenTheLine()
    {
        ASSERT_TRUE(WaitUntil([&] {
            AnswerBoxes();
            const auto stacking = x->Stacking();
            return stacking.size() == 1 && x->ManagerRoundTrip(testwait::kBound);
        }, testwait::kBound)) << "the box stayed";
        pty.WatchInputDrop();
        const QPoint open = On(main, replica->TbtnComOpen);
        x->Click(open.x(), open.y());
        ASSERT_TRUE(WaitUntil([&] {
            AnswerBoxes();
            return pty.InputDropped();
        }, testwait::kBound)) << "the program did not open its line: " << pty.Baud() << " " << run->Errors();
        ASSERT_EQ(pty.Baud(), 9600);
    }
    // The `line`th line (from 0) of the whole records, shown by the program's pane when it holds
    // `count` lines, as a triple click selects it (empty when the program did not answer). The
    // pane shows its last lines, or its first ones once Ctrl+Home took it there (`top`).
    std::string RecordLine(int line, int count, bool top = false)
    {
        TLogMemo* const pane = replica->MemoLT;
        pane->ClearLines();
        for (int i = 0; i < count; ++i)
            pane->Add(i % 2 ? "<-2026-12-15 17:40:01:123  QEL约帧格式,命令帧A相" : std::string(82, '-'));
        pane->Flush();
        if (top)
            pane->moveCursor(QTextCursor::Start);
        QCoreApplication::processEvents();
        const QTextCursor at(pane->document()->findBlockByNumber(line));
        // Each try clicks a little aside of the last one: three clicks on the spot of a try made
        // just before (the program not yet showing the line) would be taken as its fourth to sixth
        // click, the last a plain click that leaves no line selected.
        const int aside = (tries_++ % 2) ? 70 : 40;
        const QPoint inPane = pane->viewport()->mapTo(replica.get(), pane->cursorRect(at).center() + QPoint(aside, 0));
        x->Click(main.X + inPane.x(), main.Y + inPane.y(), 1, 3);
        std::string selected = x->PrimaryText(std::chrono::seconds(10)).value_or("");
        if (selected.ends_with('\n'))
            selected.pop_back();  // the line's end, which a line before the last has
        return selected;
    }
    // The result of the `burst`th burst (from 0) is shown, the boxes standing meanwhile answered: a
    // line before it shows another phase, the one before it.
    void WaitForRecord(int burst)
    {
        const std::string phase = std::string("命令帧") + "ABC"[burst % 3] + "相";
        std::string shown;
        ASSERT_TRUE(WaitUntil([&] {
            AnswerBoxes();
            shown = RecordLine(2 * burst + 1, 2 * burst + 2);
            return shown.ends_with(phase);
        }, testwait::kBound)) << "the whole records never showed the burst " << burst << " (" << phase << "): \""
                              << shown << "\" " << x->SelectionWhy() << "; windows: " << Windows() << run->Errors();
    }
    // Two rounds of a frame of each phase, each burst shown before the next comes, as a meter's
    // frames come with the line's silence between them.
    void SendTraffic()
    {
        for (int burst = 0; burst < 6; ++burst) {
            const auto phase = static_cast<std::uint8_t>(burst % 3 + 1);
            pty.Write(listen_test::Cat({listen_test::Dlt645({0x33, 0x34}), listen_test::QelTail(phase)}));
            WaitForRecord(burst);
            if (HasFatalFailure())
                return;
        }
    }
    // The close asks first whether to lose the lines that wait in the panes for the closed folder:
    // the operator answers "关闭" from the keyboard (Tab from the default "取消", then Space).
    void CloseTheWindow()
    {
        const std::size_t toldInTheRun = boxes.size();
        x->Close(run->Main());
        xcb_window_t question = 0;
        EXPECT_TRUE(WaitUntil([&] {
            for (const auto& [w, title] : x->Stacking())
                if (title == "Ammerlin" && w != run->Main() && std::find(boxes.begin(), boxes.end(), w) == boxes.end())
                    question = w;
            return question != 0 && x->Focus() == question;
        }, testwait::kBound)) << "no question took the keyboard at the close (focus " << x->Focus() << ", box " << question
                              << "); windows: " << Windows() << run->Errors();
        if (question != 0) {
            boxes.push_back(question);
            x->Key(0xFF09);  // Tab
            x->Key(0x20);    // Space
        }
        EXPECT_EQ(boxes.size(), toldInTheRun + 1) << "boxes at the close besides the question";
        EXPECT_TRUE(WaitUntil([&] {
            AnswerBoxes();
            return run->Ends(std::chrono::milliseconds(50));
        }, testwait::kBound)) << "the program did not end: " << run->Errors();
    }
    std::unique_ptr<PtyPair> line = std::make_unique<PtyPair>();
    PtyPair& pty = *line;
    std::optional<TUserTree> tree;
    std::optional<TUserRun> run;
    QTemporaryDir here;  // the replica's settings and logs
    std::unique_ptr<TFrmMain> replica;
    TXSession::TRect main{};
    std::vector<xcb_window_t> boxes;  // every box met, once each
    fs::path operationLog;            // its file, made before the folder closed
    int tries_ = 0;                   // triple clicks made on the whole records
};

TEST_P(ClosedWorkingFolderOnX, TrafficThatFillsThreePanesIsToldInOneBox)
{
    CloseTheFolder();
    ASSERT_FALSE(HasFatalFailure());
    const std::uintmax_t logged = operationLog.empty() ? 0 : fs::file_size(operationLog);
    OpenTheLine();
    SendTraffic();
    ASSERT_FALSE(HasFatalFailure());
    // The first burst's result is still in the pane after the others: no line went for the file.
    const QPoint pane = On(main, replica->MemoLT);
    x->Click(pane.x(), pane.y());
    x->Key(0xFF50, true);  // Ctrl+Home
    std::string first;
    EXPECT_TRUE(WaitUntil([&] { return (first = RecordLine(1, 12, true)).ends_with("命令帧A相"); }, testwait::kBound))
        << "the first burst's result left the pane: \"" << first << "\"";
    EXPECT_EQ(boxes.size(), 1u) << run->Errors();
    if (GetParam().End == TEndBy::CloseButton) {
        CloseTheWindow();
        EXPECT_EQ(boxes.size(), 2u) << "the question at the close is not the one box after the run's: " << run->Errors();
    } else {
        const bool signal = GetParam().End == TEndBy::Sigterm;
        if (signal)
            run->Signal(SIGTERM);
        else
            x->SignalServer(SIGKILL);
        EXPECT_TRUE(WaitUntil([&] {
            if (signal)
                AnswerBoxes();
            return run->Ends(std::chrono::milliseconds(50));
        }, testwait::kBound)) << "the program did not end: " << run->Errors();
        EXPECT_EQ(boxes.size(), 1u) << "a box held the end from outside";
        const std::string errors = run->Errors();
        std::size_t told = 0;
        for (std::size_t at = errors.find("条记录无法写入文件"); at != std::string::npos;
             at = errors.find("条记录无法写入文件", at + 1))
            ++told;
        EXPECT_EQ(told, 1u) << "standard error did not say once what the panes lost: " << errors;
    }
    const rtl::TIniFile kept((tree->root / "home/.config/Ammerlin/ammerlin.INI").string());
    EXPECT_EQ(kept.ReadString("系统", "串口配置", "(not written)"), "9600,e,8,1");
    if (!operationLog.empty()) {
        EXPECT_GE(fs::file_size(operationLog), logged) << "the operation log's file lost lines";
    }
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, ClosedWorkingFolderOnX,
                         ::testing::Values(TFolderCloses{"FromTheStart", true}, TFolderCloses{"DuringTheRun", false},
                                           TFolderCloses{"EndedBySigterm", true, TEndBy::Sigterm},
                                           TFolderCloses{"ItsDisplayDies", true, TEndBy::ServerDies}),
                         [](const ::testing::TestParamInfo<TFolderCloses>& i) { return std::string(i.param.Name); });

// The program as an ordinary user, with the X server's own input: a word of the operation log
// (Chinese) selected by a double click and copied by Ctrl+C, then put into "密码" over the
// password by the field menu's 粘贴 (the right button, then P); the field left by Tab, the window
// closed. The password kept is the one it had, as typing the word over it leaves it: the menu's
// paste once put the Chinese in, and the meter then took writes with no password it could match.
TEST_F(SettingsFileRunOnX, ThePasswordPastedByTheFieldMenuOnXIsWhatTypingGives)
{
    TFrmMain& replica = *both->Replica;
    TWindowUser hand(*x, replica, both->Main);
    // Where the log's line stands in the pane (its word after "2."), and what typing the word over
    // the password gives.
    QTextBlock line = replica.MemoRes->document()->begin();
    while (line.isValid() && !line.text().startsWith(QStringLiteral("2.")))
        line = line.next();
    ASSERT_TRUE(line.isValid()) << "no line \"2.…\" in the operation log";
    const QPoint inPane = replica.MemoRes->viewport()->mapTo(
        &replica, replica.MemoRes->cursorRect(QTextCursor(line)).center() + QPoint(40, 0));
    replica.EditPw->setFocus();
    replica.EditPw->selectAll();
    const QString word = line.text().mid(2);
    for (const QChar c : word)
        QTest::sendKeyEvent(QTest::Click, replica.EditPw, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, replica.EditPw, Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier);
    const std::string typed = replica.EditPw->text().toStdString();

    // A server starved of the processor can stamp the two presses so far apart that they are two
    // clicks, which select nothing: the copy is then empty and the menu's 粘贴 disabled, its P
    // does nothing. As a user does, the test closes the menu by Esc and selects and copies again.
    const QPoint pw = On(both->Main, replica.EditPw);
    ASSERT_TRUE(WaitUntil([&] {
        x->Click(both->Main.X + inPane.x(), both->Main.Y + inPane.y(), 1, 2);
        x->Key('c', true);
        hand.Select(replica.EditPw, both->Main, "123456");
        const std::vector<xcb_window_t> before = x->Popups();
        x->Click(pw.x(), pw.y(), 3);
        if (!WaitUntil([&] { return x->Popups().size() > before.size(); }, std::chrono::seconds(10)))
            return false;
        x->Key('p');
        if (WaitUntil([&] { return x->Popups().size() == before.size() && x->PointerFree(); }, std::chrono::seconds(5)))
            return true;
        x->Key(0xFF1B);  // Esc
        return false;
    }, testwait::kBound)) << "the field menu's 粘贴 never pasted the copied word";
    x->Key(0xFF09);  // Tab
    x->Close(both->Run.Main());
    EXPECT_TRUE(both->Run.EndsWell(testwait::kBound)) << both->Run.Errors();
    const rtl::TIniFile kept((both->Tree.root / "home/.config/Ammerlin/ammerlin.INI").string());
    EXPECT_EQ(kept.ReadString("电表", "密码", ""), typed) << "the word: " << word.toStdString();
}

// The watch on the display hears the plain warnings (the broken connection is told in one) but
// shows only those the user's logging rules show; a category the rules silence stays silent, its
// warnings never made; once the watch ends, the rules set every category again.
TEST(SettingsFile, TheDisplaysWatchShowsTheWarningsTheUsersRulesShow)
{
    EnsureQtApp();
    static std::vector<std::string>* shown = nullptr;
    std::vector<std::string> seen;
    shown = &seen;
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (shown)
            shown->push_back(text.toStdString());
    });
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false\nammerlin.shown.warning=true"));
    const QLoggingCategory on("ammerlin.shown"), off("ammerlin.silenced");
    {
        const TKeepWhenTheDisplayEnds watch([] {});
        EXPECT_TRUE(QLoggingCategory::defaultCategory()->isWarningEnabled()) << "the broken connection's warning would not reach the watch";
        // Qt makes a category's warning only where it is on: one the rules silence, turned on, would
        // also be one QT_FATAL_WARNINGS ends the program at.
        EXPECT_FALSE(off.isWarningEnabled()) << "a warning the rules silence is made";
        qCWarning(on, "shown");
        qCWarning(off, "silenced");
        qWarning("silenced too");
    }
    const bool offAfter = off.isWarningEnabled(), onAfter = on.isWarningEnabled();
    const bool defaultAfter = QLoggingCategory::defaultCategory()->isWarningEnabled();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(before);
    shown = nullptr;
    EXPECT_EQ(seen, std::vector<std::string>{"shown"});
    EXPECT_FALSE(offAfter);
    EXPECT_FALSE(defaultAfter);
    EXPECT_TRUE(onAfter);
}

// The file named at start takes the settings, or the start note says they will not be kept and
// where they could be: an ordinary user's configuration folder as it may be found. The file is
// judged as the write at close reaches it: through a link, in a folder that must let the user in.
TEST(SettingsFile, TheStartNoteSaysWhetherTheCopyCanBeWritten)
{
    const bool root = ::geteuid() == 0;
    enum class TLink { None, ToAFileElsewhere, IntoAMissingFolder };
    struct Case {
        const char* Name;
        bool ReadOnlyCopy;    // a copy is there, mode 0444
        bool OthersCopy;      // ... and it belongs to another user (root)
        mode_t FolderMode;    // of the configuration folder
        TLink Link;           // the copy is a symbolic link
        const char* Reason;   // why it cannot be kept; nullptr: it is kept
    };
    const Case cases[] = {
        {"the user's own read-only copy", true, false, 0755, TLink::None, nullptr},
        {"another user's read-only copy", true, true, 0755, TLink::None, "没有权限"},
        {"a folder that takes no files", false, false, 0555, TLink::None, "没有权限"},
        {"a folder the user may not enter", true, false, 0600, TLink::None, "没有权限"},
        {"a link to the user's file elsewhere", false, false, 0755, TLink::ToAFileElsewhere, nullptr},
        {"a link into a folder that is not there", false, false, 0755, TLink::IntoAMissingFolder, "文件或文件夹不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.OthersCopy && !root)
            continue;  // only root makes another user's file
        QTemporaryDir dir;
        ::chmod(dir.path().toLocal8Bit().constData(), 0755);
        const fs::path top = dir.path().toStdString();
        const fs::path bin = top / "bin", config = top / "cfg", copy = config / "ammerlin.INI";
        const fs::path elsewhere = top / "elsewhere";
        fs::create_directories(bin);
        fs::create_directories(config);
        fs::create_directories(elsewhere);
        const uid_t uid = TOrdinaryFileRights::Uid();
        const gid_t gid = TOrdinaryFileRights::Gid();
        if (c.ReadOnlyCopy) {
            rtl::TIniFile(copy.string()).WriteString("电表", "密码", "654321");
            ::chmod(copy.c_str(), 0444);
            ASSERT_EQ(::chown(copy.c_str(), c.OthersCopy ? 0 : uid, c.OthersCopy ? 0 : gid), 0);
        }
        if (c.Link == TLink::ToAFileElsewhere) {
            rtl::TIniFile((elsewhere / "mine.INI").string()).WriteString("电表", "密码", "654321");
            ASSERT_EQ(::chown((elsewhere / "mine.INI").c_str(), uid, gid), 0);
            fs::create_symlink(elsewhere / "mine.INI", copy);
        } else if (c.Link == TLink::IntoAMissingFolder) {
            fs::create_symlink(top / "gone/mine.INI", copy);
        }
        for (const fs::path& folder : {config, elsewhere})
            ASSERT_EQ(::chown(folder.c_str(), uid, gid), 0);
        if (!root)
            ::chmod(bin.c_str(), 0555);  // root's folder is closed to the user already
        ::chmod(config.c_str(), c.FolderMode);

        TSettingsLocation where;
        {
            TOrdinaryFileRights user;
            ASSERT_TRUE(user.Binding());
            where = SettingsLocationFor((bin / "ammerlin").string(), config.string());
        }
        ::chmod(bin.c_str(), 0755);
        ::chmod(config.c_str(), 0755);
        const std::string moved = "设置文件" + (bin / "ammerlin.INI").string() + "无法写入:没有权限,设置保存在" + copy.string();
        EXPECT_EQ(where.Path, copy.string());
        if (!c.Reason) {
            EXPECT_EQ(where.Note, moved);
            struct stat st {};
            ASSERT_EQ(::stat(copy.c_str(), &st), 0);
            EXPECT_TRUE(st.st_mode & S_IWUSR) << std::oct << st.st_mode;
        } else {
            EXPECT_EQ(where.Note, moved + ",但该文件也无法写入:" + c.Reason + ",设置不会保存(使" + copy.string() +
                                      "可写后即可保存)");
        }
    }
}

// Where the settings cannot be kept (a home folder that takes no new folder), closing the window
// says so in a box that stands over the window, above it, titled with the program's title.
TEST_F(SettingsFileOnX, TheBoxOfSettingsNotKeptStandsOverTheWindow)
{
    TUserTree tree(user);
    ASSERT_FALSE(tree.program.empty());
    ASSERT_TRUE(tree.owned);
    ::chmod((tree.root / "home").c_str(), 0555);

    TUserRun run(*x, user, tree.program, tree.root / "run", tree.root / "home");
    ASSERT_TRUE(run.Started()) << run.Errors();
    const xcb_window_t main = run.Main();
    x->Close(main);
    std::vector<std::pair<xcb_window_t, std::string>> stacking;
    ASSERT_TRUE(WaitUntil([&] {
        stacking = x->Stacking();
        return stacking.size() >= 2;
    }, testwait::kBound)) << run.Errors();
    ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound)) << "the window manager did not answer";
    stacking = x->Stacking();
    ASSERT_EQ(stacking.size(), 2u);
    const auto [box, title] = stacking.back();  // the top of the stack
    EXPECT_EQ(title, "Ammerlin");
    ASSERT_EQ(stacking.front().first, main);
    const TXSession::TRect over = x->Geometry(main);
    const TXSession::TRect at = x->Geometry(box);
    EXPECT_TRUE(over.Contains(at.X, at.Y) && over.Contains(at.X + at.Width - 1, at.Y + at.Height - 1))
        << "box at " << at.X << "," << at.Y << " " << at.Width << "x" << at.Height << ", window at " << over.X << ","
        << over.Y << " " << over.Width << "x" << over.Height;
    EXPECT_LE(std::abs(at.CentreX() - over.CentreX()), 40);
    EXPECT_LE(std::abs(at.CentreY() - over.CentreY()), 40);
    x->Close(box);
    EXPECT_TRUE(run.EndsWell(testwait::kBound)) << run.Errors();
}

// The operator selects the password with a double click (the program's own window, real X input,
// an ordinary user), slips on a key the field refuses, types the new password and ends the run:
// the run keeps the password typed. A refused key used to leave the selection for the next key.
TEST_F(SettingsFileRunOnX, APasswordTypedOverItsSelectionAfterARefusedKeyIsThePasswordKept)
{
    const TUserTree& tree = both->Tree;
    TUserRun& run = both->Run;
    TFrmMain& replica = *both->Replica;
    const TXSession::TRect main = both->Main;
    const auto select = [&](QWidget* at, const std::string& number) {
        x->Click(On(main, at).x(), On(main, at).y(), 1, 2);
        std::optional<std::string> selected;
        ASSERT_TRUE(WaitUntil([&] { return (selected = x->PrimaryText(std::chrono::seconds(1))) == number; },
                              testwait::kBound))
            << "the program did not take the click: " << selected.value_or(x->SelectionWhy());
    };
    select(replica.EditPw, "123456");
    x->Type("g246813");
    // The program has handled the keys once it takes the next selection.
    select(replica.AddressEdits[0], "888888888888");
    run.Signal(SIGTERM);
    EXPECT_TRUE(run.EndsWell(testwait::kBound)) << run.Errors();
    const rtl::TIniFile kept((tree.root / "home/.config/Ammerlin/ammerlin.INI").string());
    EXPECT_EQ(kept.ReadString("电表", "密码", ""), "246813");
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
            ASSERT_TRUE(SpinUntil([&] { return window.EditPw->hasFocus(); }));
            window.EditPw->selectAll();
            QTest::keyClicks(window.EditPw, "123456");
        } else {
            EXPECT_EQ(EditText(window.EditPw), "123456");  // kept by the first run
        }
        window.FormClose();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

} // namespace
