// The delay dialog of the program as an operator runs it: the built program started on an X
// server under a window manager, its port a pseudo-terminal whose other end the test holds; the
// operator's clicks and keys given through the server at the places the windows show the controls.
// "645显示" and "延时设置" clicked, delays typed into the rows with the keys, the dialog confirmed by
// Enter or left by Esc; then a read written on the line is answered byte by byte no sooner than
// the delays in force allow, and at once when the operator left the dialog.
#include "ProgramRun.h"
#include "MainWindowHarness.h"
#include "PtyPair.h"
#include "common/Frame645.h"
#include "console/FDlgDelayTime.h"
#include "platform/rtl/CodePage.h"
#include "tests/common/TestPictures.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace delay_dialog_of_the_running_program {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kDown = 0xFF54, kReturn = 0xFF0D, kEscape = 0xFF1B;

long long MsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

class DelayDialogOfTheRunningProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x.Ready())
            GTEST_SKIP() << x.Why();
        const std::string system = "测试类型=3\r\n串口设备=" + pty.SlavePath() + "\r\n";
        // Where the main window shows its controls: the same window made here, laid out as the
        // program lays it out.
        MainWindowHarness here(TMeterTime{}, false);
        here.CreateWith(system);
        TFrmMain& w = here.Shown();
        portButton = Centre(w.TbtnComOpen, &w);
        show645 = BoxAt(w.Check645Show, &w);
        delayBox = BoxAt(w.CheckDelay, &w);
        here.Close();

        folder = dir.path().toStdString();
        const std::string program = CopyProgram(folder);
        ASSERT_FALSE(program.empty());
        std::ofstream(folder + "/ammerlin.INI", std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n" + system);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x.Display()));
        for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        if (!inputMethod.empty()) {
            // The compose input method, on a table of the test's.
            const std::string table = folder + "/compose";
            std::ofstream(table) << inputMethod;
            env.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("compose"));
            env.insert(QStringLiteral("XCOMPOSEFILE"), QString::fromStdString(table));
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(QString::fromStdString(program), {});
        ASSERT_TRUE(process.waitForStarted(5000));
        main = WindowTitled("Ammerlin");
        ASSERT_NE(main, 0u) << "no main window: " << process.readAllStandardError().toStdString();
        ASSERT_TRUE(x.ManagerRoundTrip(testwait::kBound));
        ASSERT_TRUE(WaitUntil([&] { return x.Focus() == main; }, testwait::kBound)) << "the main window never had the keyboard";
        Snapshot("delay-run-started.png");
        // Known open by the input it drops (a frame written before that drop is lost).
        pty.WatchInputDrop();
        ClickIn(main, portButton);
        ASSERT_TRUE(WaitUntil([&] { return pty.InputDropped(); }, testwait::kBound))
            << "the port did not open: " << process.readAllStandardError().toStdString();
        // "645显示" resets the receiver, which drops the port's input too: a read written before
        // that drop is lost with it.
        pty.WatchInputDrop();
        ClickIn(main, show645);
        ASSERT_TRUE(WaitUntil([&] { return pty.InputDropped(); }, testwait::kBound))
            << "\"645显示\" dropped no input: " << process.readAllStandardError().toStdString();
        Snapshot("delay-run-port-and-645.png");
        // The port answers without delays: a whole reply, so the line is up.
        ASSERT_EQ(Read().size(), 19u) << "the port did not answer";
    }
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    static QPoint Centre(QWidget* c, QWidget* window) { return c->mapTo(window, QPoint(c->width() / 2, c->height() / 2)); }
    // A check box is clicked on its box, at its left.
    static QPoint BoxAt(QWidget* c, QWidget* window) { return c->mapTo(window, QPoint(6, c->height() / 2)); }
    // The managed window whose title begins with `start`, waited for.
    xcb_window_t WindowTitled(const std::string& start)
    {
        xcb_window_t found = 0;
        WaitUntil(
            [&] {
                for (const auto& [w, title] : x.Stacking())
                    if (title.rfind(start, 0) == 0 && x.Viewable(w))
                        found = w;
                return found != 0;
            },
            testwait::kBound);
        return found;
    }
    bool Gone(xcb_window_t w)
    {
        return WaitUntil(
            [&] {
                for (const auto& [s, title] : x.Stacking())
                    if (s == w && x.Viewable(s))
                        return false;
                return true;
            },
            testwait::kBound);
    }
    void ClickIn(xcb_window_t w, QPoint at)
    {
        const auto g = x.Geometry(w);
        x.Click(g.X + at.x(), g.Y + at.y());
    }
    // The delay dialog opened by the click on "延时设置", holding the keyboard.
    xcb_window_t OpenDialog()
    {
        ClickIn(main, delayBox);
        const xcb_window_t dialog = WindowTitled("延时设置");
        EXPECT_NE(dialog, 0u) << "no delay dialog";
        EXPECT_TRUE(WaitUntil([&] { return x.Focus() == dialog; }, testwait::kBound)) << "the dialog never had the keyboard";
        return dialog;
    }
    // A read of 9010 of meter 01 written on the line; the 19 bytes of its reply, timed, with the
    // time the read went: taken before the write, as the program cannot have the read sooner (taken
    // after it, a test held up between the write and the clock saw the reply come early).
    std::vector<PtyPair::TimedByte> Read()
    {
        sent = Clock::now();
        pty.Write(testsupport::MakeLineFrame({0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x01, {0x43, 0xC3}));
        return pty.ReadTimed(19, 15s);
    }
    // The screen as the operator sees it, into the test pictures.
    void Snapshot(const char* name)
    {
        xcb_connection_t* c = xcb_connect(x.Display().c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels, screen->height_in_pixels, ~0u),
            nullptr);
        if (image && screen->root_depth >= 24) {
            const QImage shot(xcb_get_image_data(image), screen->width_in_pixels, screen->height_in_pixels, QImage::Format_RGB32);
            SaveTestPicture(shot.copy(), name);
        }
        std::free(image);
        xcb_disconnect(c);
    }
    // Enter on the open dialog confirms it (the screen then saved as `picture`, when named). The
    // reply to a read on the line: its first byte no sooner than `response` ms after the read, and
    // byte k + 1 no sooner than k waits of `between` ms after that (read late, a byte may seem to
    // follow the one before sooner; the sum of the waits holds).
    void EnterConfirms(xcb_window_t dialog, const char* what, int response, int between, const char* picture = nullptr)
    {
        x.Key(kReturn);
        ASSERT_TRUE(Gone(dialog)) << "Enter did not confirm the dialog";
        if (picture)
            Snapshot(picture);
        const auto reply = Read();
        ASSERT_EQ(reply.size(), 19u) << what;
        for (std::size_t k = 0; k < reply.size(); ++k) {
            EXPECT_GE(MsBetween(sent, reply[k].Time), response + between * static_cast<long long>(k) - 2)
                << what << ": byte " << k + 1 << " came before the waits set";
        }
    }
    // The compose table of the program's input method; none when empty.
    std::string inputMethod;
    PtyPair pty;
    TXSession x{true};
    QTemporaryDir dir;
    std::string folder;
    QProcess process;
    xcb_window_t main = 0;
    QPoint portButton, show645, delayBox;
    Clock::time_point sent;
};

// 300 typed into the response delay, Enter to store it and Enter again for "确认": the reply's
// first byte waits 300 ms. Opened again, "7" typed and Esc: the edit goes and the dialog stays, so
// Enter confirms the 300 as it stands. Opened again, "7", Esc and Esc: the dialog is left (the box
// unchecked, so one click opens it again), and it shows the 300 kept, which Enter confirms.
TEST_F(DelayDialogOfTheRunningProgram, DelaysTypedByKeysPaceTheReplyAndEscDropsTheEditThenTheDialog)
{
    xcb_window_t dialog = OpenDialog();
    ASSERT_NE(dialog, 0u);
    x.Type("300");
    x.Key(kReturn);
    ASSERT_NO_FATAL_FAILURE(EnterConfirms(dialog, "typed and confirmed", 300, 0));

    // The box, checked, is unchecked by a click (the delays off) and checked again to open it.
    ClickIn(main, delayBox);
    dialog = OpenDialog();
    ASSERT_NE(dialog, 0u);
    x.Type("7");
    x.Key(kEscape);
    ASSERT_NO_FATAL_FAILURE(EnterConfirms(dialog, "7 typed, Esc, Enter", 300, 0));

    ClickIn(main, delayBox);
    dialog = OpenDialog();
    ASSERT_NE(dialog, 0u);
    x.Type("7");
    x.Key(kEscape);
    x.Key(kEscape);
    ASSERT_TRUE(Gone(dialog)) << "the second Esc did not leave the dialog";
    dialog = OpenDialog();
    ASSERT_NE(dialog, 0u);
    EnterConfirms(dialog, "left by Esc twice, reopened and confirmed as shown", 300, 0);
}

// "300", Down, "20", Enter, Enter given by the server as a person typing fast gives them (each key
// before the program handled the one before): the keys after Down wait in the program's queue
// while it handles Down, and reach the row the focus is on once what Down left to do is done. The
// first Enter stores 20 in "字节间延迟" and the second confirms, as when typed slowly: the reply
// waits 300 ms, then 20 ms between bytes.
TEST_F(DelayDialogOfTheRunningProgram, AValueTypedAheadAfterDownIsStoredBeforeEnterConfirms)
{
    const xcb_window_t dialog = OpenDialog();
    ASSERT_NE(dialog, 0u);
    x.Type("300");
    x.Key(kDown);
    x.Type("20");
    x.Key(kReturn);
    EnterConfirms(dialog, "typed ahead and confirmed", 300, 20, "delay-run-typed-ahead.png");
}

// The program's input method is the compose one, whose table commits a word of digits for Pause and
// a key of the test's; the keys and the words come as a person typing fast gives them.
class DelayDialogWithAnInputMethod : public DelayDialogOfTheRunningProgram {
protected:
    DelayDialogWithAnInputMethod()
    {
        inputMethod = "<Pause> <a> : \"00\"\n<Pause> <b> : \"30\"\n<Pause> <c> : \"2\"\n";
    }
    // Pause and the key that commit a word.
    void Commit(char key)
    {
        x.Key(0xFF13);
        x.Key(static_cast<std::uint8_t>(key));
    }
};

// Words committed into the rows among keys typed ahead, a Down between: each word lands where it
// was typed, after the keys before it and before the keys after it, in the row the focus is on
// then; the first Enter stores the second row's value and the second confirms: the reply waits
// 300 ms, then 20 ms between bytes, as after the keys alone.
TEST_F(DelayDialogWithAnInputMethod, AWordCommittedAfterAKeyAndKeysAfterDownGoWhereTheyWereTyped)
{
    const xcb_window_t dialog = OpenDialog();
    ASSERT_NE(dialog, 0u);
    x.Type("3");
    Commit('a');  // "00"
    x.Key(kDown);
    x.Type("20");
    x.Key(kReturn);
    EnterConfirms(dialog, "3, the word 00, Down, 20", 300, 20);
}

TEST_F(DelayDialogWithAnInputMethod, WordsCommittedBeforeKeysOnBothSidesOfDownGoWhereTheyWereTyped)
{
    const xcb_window_t dialog = OpenDialog();
    ASSERT_NE(dialog, 0u);
    Commit('b');  // "30"
    x.Type("0");
    x.Key(kDown);
    Commit('c');  // "2"
    x.Type("0");
    x.Key(kReturn);
    EnterConfirms(dialog, "the word 30, 0, Down, the word 2, 0", 300, 20);
}

} // namespace delay_dialog_of_the_running_program
#endif
