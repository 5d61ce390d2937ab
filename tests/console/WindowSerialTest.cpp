// The console as it runs: the main window with its core on the real serial link, the test playing
// the equipment at the master end of a pseudo-terminal.
#include "LogPaneWaits.h"
#include "MainWindowHarness.h"
#include "ProgramRun.h"
#include "PtyPair.h"
#include "common/Frame645.h"
#include "console/FDlgComSet.h"
#include "console/FFrmOrd.h"
#include "console/SerialLink.h"
#include "platform/rtl/IniFiles.h"
#include "meter/FFunct.h"
#include "platform/rtl/CodePage.h"
#include "tests/common/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <grp.h>
#include <poll.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// A DL/T 645-1997 frame to meter 000000000001 (address bytes in frame order), its data as on the
// line.
Bytes Frame97(std::uint8_t control, const Bytes& data, std::uint8_t lastAddressByte = 0x01)
{
    return testsupport::MakeLineFrame({lastAddressByte, 0x00, 0x00, 0x00, 0x00, 0x00}, control, data);
}

const Bytes ReadTotalEnergy = Frame97(0x01, {0x43, 0xC3});  // read 9010

std::size_t Count(const Lines& lines, const std::string& part)
{
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(part) != std::string::npos;
    }));
}

class WindowSerial : public ::testing::Test {
protected:
    // A window in the black-list test (or another `mode`) with no row checked (every address
    // answered), its port set to the pty's slave end; `more` adds lines to the section "系统".
    void Start(const std::string& device, const std::string& more = "", int mode = 3)
    {
        harness = std::make_unique<MainWindowHarness>(TMeterTime{}, false);
        harness->CreateWith("测试类型=" + std::to_string(mode) + "\r\n串口设备=" + device + "\r\n" + more);
    }
    void OpenThroughTheButton()
    {
        W().TbtnComOpenClick();
        ASSERT_TRUE(W().Link->Comm().PortOpen())
            << (harness->messages.empty() ? "" : harness->messages[0]);
    }
    TFrmMain& W() { return *harness->window; }
    Lines Op() { return TFrmMain::MemoLines(W().MemoRes); }
    Lines Raw() { return TFrmMain::MemoLines(W().MemoTx); }

    // One whole reply (an optional preamble, then 68 .. 16 of the length its L byte gives).
    Bytes ReadReply(std::chrono::milliseconds timeout = 2000ms)
    {
        Bytes got;
        SpinUntil(
            [&] {
                for (std::uint8_t b : pty.Read(SIZE_MAX, 1ms))
                    got.push_back(b);
                const auto start = std::find(got.begin(), got.end(), 0x68);
                const auto at = static_cast<std::size_t>(start - got.begin());
                return got.size() >= at + 10 && got.size() >= at + 12u + got[at + 9];
            });
        const auto start = std::find(got.begin(), got.end(), 0x68);
        return Bytes(start, got.end());
    }

    PtyPair pty;
    std::unique_ptr<MainWindowHarness> harness;
};

TEST_F(WindowSerial, OpenAndCloseNameTheDevice)
{
    Start(pty.SlavePath());
    const std::string dev = pty.SlavePath();
    EXPECT_EQ(W().PanelText(1), dev + "关闭9600,e,8,1");
    OpenThroughTheButton();
    EXPECT_EQ(W().TbtnComOpen->text().toStdString(), "关闭串口");
    EXPECT_EQ(W().PanelText(1), dev + "打开,9600,e,8,1");
    EXPECT_EQ(Op().back(), dev + "打开,9600,e,8,1");
    W().TbtnComOpenClick();
    EXPECT_FALSE(W().Link->Comm().PortOpen());
    EXPECT_EQ(W().TbtnComOpen->text().toStdString(), "打开串口");
    EXPECT_EQ(W().PanelText(1), dev + "关闭,9600,e,8,1");
    EXPECT_EQ(Op().back(), dev + "关闭");
}

TEST_F(WindowSerial, AFailedOpenLeavesThePortClosedAndSaysWhy)
{
    const std::string missing = "/dev/ammerlin-no-such-tty";
    Start(missing);
    W().TbtnComOpenClick();
    EXPECT_FALSE(W().Link->Comm().PortOpen());
    ASSERT_EQ(harness->messages.size(), 1u);
    EXPECT_EQ(harness->messages[0], "串口" + missing + "打开失败:设备不存在");
    EXPECT_EQ(W().TbtnComOpen->text().toStdString(), "打开串口");
    EXPECT_EQ(W().PanelText(1), missing + "关闭9600,e,8,1");
    const Lines op = Op();
    ASSERT_GE(op.size(), 2u);
    EXPECT_EQ(op[op.size() - 2], harness->messages[0]);
    EXPECT_EQ(op.back(), missing + "关闭");
}

// A path typed as the port that names no serial device is told so in the program's words (a
// folder was "串口错误(Is a directory)"), and the advice to join the dialout group is given only for
// a device of that group: an ordinary user's open of a file was sent to join it. A symbolic link
// is told as the path it leads to.
TEST_F(WindowSerial, APathThatIsNoSerialDeviceIsToldSo)
{
    QTemporaryDir dir;
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    const std::string folder = dir.filePath(QStringLiteral("端口")).toStdString();
    const std::string file = dir.filePath(QStringLiteral("hostname")).toStdString();
    std::filesystem::create_directory(folder);
    std::ofstream(file) << "meter\n";
    ::chmod(file.c_str(), 0444);
    // Two lines the user may not open: one of the dialout group, one of another group.
    PtyPair dialoutLine, rootLine;
    const group* dialout = ::getgrnam("dialout");
    const bool root = ::geteuid() == 0;
    const std::string dialoutWords = "没有读写权限,用户须属于dialout组(加入后重新登录生效):\nsudo usermod -aG dialout 用户名";
    struct Case {
        std::string Path;
        std::string Words;  // after "串口<path>打开失败:"
        bool Run;
    };
    const bool dialoutGiven = root && dialout && ::chown(dialoutLine.SlavePath().c_str(), 0, dialout->gr_gid) == 0 &&
                              ::chmod(dialoutLine.SlavePath().c_str(), 0660) == 0;
    namespace fs = std::filesystem;
    const std::string folderLink = dir.filePath(QStringLiteral("ttyFolder")).toStdString();
    const std::string fileLink = dir.filePath(QStringLiteral("ttyFile")).toStdString();
    const std::string dialoutLink = dir.filePath(QStringLiteral("ttyMeter")).toStdString();
    const std::string danglingLink = dir.filePath(QStringLiteral("ttyGone")).toStdString();
    fs::create_symlink(folder, folderLink);
    fs::create_symlink(file, fileLink);
    fs::create_symlink(dialoutLine.SlavePath(), dialoutLink);
    fs::create_symlink(dir.filePath(QStringLiteral("gone")).toStdString(), danglingLink);
    const Case cases[] = {
        {folder, "这是一个文件夹,不是串口设备", true},
        {file, "这是一个普通文件,不是串口设备", true},
        {dialoutLine.SlavePath(), dialoutWords, dialoutGiven},
        {rootLine.SlavePath(), "没有读写权限", root && ::chown(rootLine.SlavePath().c_str(), 0, 0) == 0 &&
             ::chmod(rootLine.SlavePath().c_str(), 0600) == 0},
        {"/dev/ammerlin-no-such-tty", "设备不存在", true},
        // A link is told as what it leads to; one that leads nowhere as a device not there.
        {folderLink, "这是一个文件夹,不是串口设备", true},
        {fileLink, "这是一个普通文件,不是串口设备", true},
        {dialoutLink, dialoutWords, dialoutGiven},
        {danglingLink, "设备不存在", true},
    };
    for (const Case& c : cases) {
        if (!c.Run)
            continue;  // only root gives a line to a group the test does not belong to
        SCOPED_TRACE(c.Path);
        Start(c.Path);
        {
            TOrdinaryFileRights user;
            ASSERT_TRUE(user.Binding());
            W().TbtnComOpenClick();
        }
        EXPECT_FALSE(W().Link->Comm().PortOpen());
        ASSERT_EQ(harness->messages.size(), 1u);
        EXPECT_EQ(harness->messages[0], "串口" + c.Path + "打开失败:" + c.Words);
    }
}

// A line named as the serial library names it, without "/dev/" (the way "ttyUSB0" is written):
// the words are those of the same line named by its whole path.
TEST_F(WindowSerial, ALineNamedWithoutItsFolderIsToldAsByItsPath)
{
    const group* dialout = ::getgrnam("dialout");
    if (::geteuid() != 0 || !dialout)
        GTEST_SKIP() << "only root gives a line to the dialout group";
    PtyPair line;
    ASSERT_EQ(::chown(line.SlavePath().c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(line.SlavePath().c_str(), 0660), 0);
    ASSERT_EQ(line.SlavePath().rfind("/dev/", 0), 0u);
    const std::string bare = line.SlavePath().substr(5);  // "pts/N"
    std::string words[2];
    const std::string paths[2] = {line.SlavePath(), bare};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(paths[i]);
        Start(paths[i]);
        {
            TOrdinaryFileRights user;
            ASSERT_TRUE(user.Binding());
            W().TbtnComOpenClick();
        }
        EXPECT_FALSE(W().Link->Comm().PortOpen());
        ASSERT_EQ(harness->messages.size(), 1u);
        const std::string head = "串口" + paths[i] + "打开失败:";
        ASSERT_EQ(harness->messages[0].rfind(head, 0), 0u) << harness->messages[0];
        words[i] = harness->messages[0].substr(head.size());
    }
    EXPECT_EQ(words[1], words[0]) << "the line without its folder";
}

TEST_F(WindowSerial, AReadIsAnsweredByteForByte)
{
    Start(pty.SlavePath());
    OpenThroughTheButton();
    W().Meter->SetTotalEnergy("00123456");
    pty.Write(ReadTotalEnergy);
    // 81H, L = 7: the identifier, four energy bytes and the phase byte (address 1: phase 1).
    const Bytes expected = Frame97(0x81, {0x43, 0xC3, 0x89, 0x67, 0x45, 0x33, 0x34});
    EXPECT_EQ(ReadReply(), expected);
    EXPECT_TRUE(pty.Drain(150ms).empty());
    ASSERT_TRUE(SpinUntil([&] { return W().PanelText(5) == "TSuc:1"; }));
    EXPECT_EQ(W().PanelText(2), "RX:14");
    EXPECT_EQ(W().PanelText(3), "TX:" + std::to_string(expected.size()));
    EXPECT_EQ(Count(Raw(), ByteLine("->", expected.data(), static_cast<int>(expected.size()))), 1u);
}

// What a newcomer meets with a fresh settings file: the relay test answers no plain read; in
// "黑名单测试" (no row checked) every read is answered, with the phase byte in L until "通道芯片" is
// checked.
TEST_F(WindowSerial, APlainReadIsAnsweredInTheBlackListTestWithThePhaseByteUntilChipKind)
{
    harness = std::make_unique<MainWindowHarness>(TMeterTime{}, false);
    harness->CreateWith("串口设备=" + pty.SlavePath() + "\r\n");
    EXPECT_TRUE(W().TmiModes[0]->isChecked());  // "中继测试"
    OpenThroughTheButton();
    pty.Write(ReadTotalEnergy);
    EXPECT_TRUE(pty.Drain(400ms).empty());

    W().TmiModes[2]->trigger();  // "运行模式" > "黑名单测试"
    pty.Write(ReadTotalEnergy);
    EXPECT_EQ(ReadReply(), Frame97(0x81, {0x43, 0xC3, 0x33, 0x33, 0x33, 0x33, 0x34}));  // L = 7

    W().TmiChipKind->trigger();  // "运行模式" > "通道芯片"
    ASSERT_TRUE(W().TmiChipKind->isChecked());
    pty.Write(ReadTotalEnergy);
    EXPECT_EQ(ReadReply(), Frame97(0x81, {0x43, 0xC3, 0x33, 0x33, 0x33, 0x33}));  // L = 6
}

// The reply is on the line before the first of its log lines reaches the view: when the view
// changes, the reply is already waiting at the equipment's end.
TEST_F(WindowSerial, TheReplyArrivesBeforeItsLogLinesAreShown)
{
    Start(pty.SlavePath());
    OpenThroughTheButton();
    bool shown = false;
    bool replyWaiting = false;
    QObject::connect(W().MemoTx->document(), &QTextDocument::contentsChanged, [&] {
        if (shown)
            return;
        shown = true;
        pollfd p{pty.MasterFd(), POLLIN, 0};
        replyWaiting = ::poll(&p, 1, 300) == 1;  // a reply not yet written never comes meanwhile
    });
    pty.Write(ReadTotalEnergy);
    ASSERT_TRUE(SpinUntil([&] { return shown; }));  // the reply is not read meanwhile
    EXPECT_TRUE(replyWaiting);
    EXPECT_EQ(ReadReply(), Frame97(0x81, {0x43, 0xC3, 0x33, 0x33, 0x33, 0x33, 0x34}));
    EXPECT_EQ(Count(Raw(), "->68"), 1u);
}

// Counts what a read costs the shown window: paint events per widget and layout passes.
class RepaintCounter : public QObject {
public:
    std::map<QObject*, int> paints;
    std::map<QObject*, QRegion> painted;
    int layouts = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        } else if (event->type() == QEvent::LayoutRequest) {
            ++layouts;
        }
        return false;
    }
};

// A read on the line changes the counters of the status bar and blinks "通信": the window shows
// it without laying itself out again, repaints only those panels and the lamp (not the group box
// around the lamp, not the status bar's buttons), and the screen then holds exactly what a fresh
// paint of the whole window gives.
TEST_F(WindowSerial, AReadRepaintsOnlyWhatItChanged)
{
    Start(pty.SlavePath());
    TFrmMain& w = harness->Shown();
    QTest::mouseClick(w.TbtnComOpen, Qt::LeftButton);
    ASSERT_TRUE(w.Link->Comm().PortOpen());
    for (TLogMemo* memo : w.LogMemos())
        WaitShown(*memo);  // the opening's log lines are shown
    RepaintCounter counter;
    QApplication::instance()->installEventFilter(&counter);
    const QColor lamp = w.ShpTx->Color();

    pty.Write(ReadTotalEnergy);
    ASSERT_FALSE(ReadReply().empty());
    ASSERT_TRUE(SpinUntil([&] { return w.PanelText(5) == "TSuc:1"; }));
    Settle();
    QApplication::instance()->removeEventFilter(&counter);

    EXPECT_NE(w.ShpTx->Color(), lamp);
    EXPECT_EQ(counter.layouts, 0);
    EXPECT_GE(counter.paints[w.ShpTx], 1);
    EXPECT_EQ(counter.paints[w.ShpTx->parentWidget()], 0);
    for (QPushButton* button : {w.BtnTxCntClr, w.BtnPause, w.BtnSaveMemo})
        EXPECT_EQ(counter.paints[button], 0);
    for (int panel = 2; panel <= 5; ++panel)
        EXPECT_GE(counter.paints[w.StatusPanels[static_cast<std::size_t>(panel)]], 1) << panel;
    QRegion panels;
    for (QLabel* panel : w.StatusPanels)
        panels += panel->geometry();
    EXPECT_TRUE((counter.painted[w.statusBar()] - panels).isEmpty());

    // What the screen shows is what the whole window paints afresh.
    const QImage shown = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QWidget* part : std::initializer_list<QWidget*>{w.ShpTx, w.statusBar()}) {
        const QRect at(part->mapTo(&w, QPoint(0, 0)), part->size());
        EXPECT_EQ(shown.copy(at), fresh.copy(at)) << part->metaObject()->className();
    }
    w.TbtnComOpenClick();
}

// With the log panes at their cap, a read's log lines push the oldest out: the shown pane moves
// its pixels up and paints only the strip of the new lines at its bottom (its scroll bars, whose
// range stays, not at all), and the screen then holds exactly what a fresh paint gives.
TEST_F(WindowSerial, AReadIntoFullPanesPaintsOnlyTheNewLines)
{
    Start(pty.SlavePath(), "日志行数=2000\r\n");
    TFrmMain& w = harness->Shown();
    QTest::mouseClick(w.TbtnComOpen, Qt::LeftButton);
    ASSERT_TRUE(w.Link->Comm().PortOpen());
    std::vector<TLogMemo*> shownMemos;
    for (TLogMemo* memo : w.LogMemos()) {
        if (!memo->isVisible())
            continue;
        shownMemos.push_back(memo);
        for (int n = 0; n < memo->Cap(); ++n)
            memo->Add("填充行 " + std::to_string(n) + (n % 7 == 0 ? " 68 01 00 00 00 00 00 68 01 02 43 C3 E0 16" : ""));
    }
    ASSERT_FALSE(shownMemos.empty());
    for (TLogMemo* memo : w.LogMemos())
        WaitShown(*memo);
    RepaintCounter counter;
    QApplication::instance()->installEventFilter(&counter);

    pty.Write(ReadTotalEnergy);
    ASSERT_FALSE(ReadReply().empty());
    ASSERT_TRUE(SpinUntil([&] { return w.PanelText(5) == "TSuc:1"; }));
    // The read's log lines, shown on a later turn.
    for (TLogMemo* memo : w.LogMemos())
        WaitShown(*memo);
    QApplication::instance()->removeEventFilter(&counter);

    const QImage shown = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int panesWithNewLines = 0;
    for (TLogMemo* memo : shownMemos) {
        const Lines lines = TFrmMain::MemoLines(memo);
        const int added = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("填充行", 0) != 0;
        }));
        EXPECT_EQ(static_cast<int>(lines.size()), memo->Cap());
        EXPECT_EQ(counter.paints[memo->verticalScrollBar()], 0);
        EXPECT_EQ(counter.paints[memo->horizontalScrollBar()], 0);
        const QRect painted = counter.painted[memo->viewport()].boundingRect();
        if (added > 0) {
            ++panesWithNewLines;
            ASSERT_EQ(memo->toPlainText().count(QLatin1Char('\n')) + 1, memo->Cap());  // shown, not queued
            // The new lines, the line above them (it loses the document's bottom margin) and
            // the part of a line the viewport's height leaves over.
            const int strip = (added + 2) * memo->fontMetrics().lineSpacing() + 2 * 4;
            EXPECT_EQ(painted.bottom(), memo->viewport()->rect().bottom());
            EXPECT_LE(painted.height(), strip) << added << " new lines";
            EXPECT_LT(painted.height(), memo->viewport()->height() / 2);
        }
        const QRect at(memo->mapTo(&w, QPoint(0, 0)), memo->size());
        EXPECT_EQ(shown.copy(at), fresh.copy(at));
    }
    EXPECT_GE(panesWithNewLines, 1);
    w.TbtnComOpenClick();
}

TEST_F(WindowSerial, RefusedBurstsAreLoggedAndNotAnswered)
{
    Start(pty.SlavePath());
    OpenThroughTheButton();

    // The rest of a frame coming after the frame gap: the first part has no end byte, the rest
    // is a stray burst; neither is answered.
    pty.Write(Bytes(ReadTotalEnergy.begin(), ReadTotalEnergy.begin() + 6));
    ASSERT_TRUE(SpinUntil([&] { return Count(Op(), "<-没有结束符") == 1; }));  // cut by the gap
    // Once the burst is logged and the receive cycle is idle again, a reply would be on its way.
    const auto handled = [&](const std::string& line, std::size_t count) {
        return SpinUntil([&] { return Count(Op(), line) == count && !W().Link->Receiver().Busy(); });
    };
    pty.Write(Bytes(ReadTotalEnergy.begin() + 6, ReadTotalEnergy.end()));
    ASSERT_TRUE(handled("<-收到一帧:", 2));
    EXPECT_TRUE(pty.Drain(300ms).empty());
    EXPECT_EQ(Count(Op(), "<-没有结束符"), 1u);

    Bytes badSum = ReadTotalEnergy;
    badSum[badSum.size() - 2] ^= 0x01;
    pty.Write(badSum);
    ASSERT_TRUE(handled("<-校验和错误", 1));
    EXPECT_TRUE(pty.Drain(300ms).empty());
    EXPECT_TRUE(SpinUntil([&] { return W().PanelText(4) == "RSuc:3"; })) << W().PanelText(4);
    EXPECT_EQ(W().PanelText(5), "TSuc:0");
}

TEST_F(WindowSerial, ClosingTheOtherEndShowsThePortClosed)
{
    Start(pty.SlavePath());
    OpenThroughTheButton();
    pty.CloseMaster();
    ASSERT_TRUE(SpinUntil([&] { return !W().Link->Comm().PortOpen(); }));
    ASSERT_TRUE(SpinUntil([&] { return W().TbtnComOpen->text() == QString::fromUtf8("打开串口"); }));
    // Panel 1 as after a close by hand; the log says in words that the port went away.
    EXPECT_EQ(W().PanelText(1), pty.SlavePath() + "关闭,9600,e,8,1");
    EXPECT_EQ(Op().back(), pty.SlavePath() + "关闭");
    // What happened, in the operator's words (not how the next read failed, nor the system's
    // English).
    EXPECT_EQ(Op()[Op().size() - 2], "串口" + pty.SlavePath() + "已断开:设备已移除");
}

// A reply paced byte by byte that the lost port cuts short says how much of it had left.
TEST_F(WindowSerial, APacedReplyCutByALostPortSaysHowMuchLeft)
{
    Start(pty.SlavePath());
    W().show();
    QTest::mouseClick(W().Check645Show, Qt::LeftButton);  // "645显示"
    ASSERT_TRUE(W().Core->Options.Show645);
    OpenThroughTheButton();
    pty.Write(ReadTotalEnergy);
    const std::size_t length = ReadReply().size();
    ASSERT_GT(length, 3u);

    // "延时设置": the first byte at once, the others 300 ms apart.
    W().Core->Delays.fill(300);
    W().Core->Delays[0] = 0;
    W().Core->DelayOn = true;
    pty.Write(ReadTotalEnergy);
    ASSERT_EQ(pty.Read(3, 2000ms).size(), 3u);
    pty.CloseMaster();
    ASSERT_TRUE(SpinUntil([&] { return !W().Link->Comm().PortOpen(); }));
    ASSERT_TRUE(SpinUntil([&] { return Count(Op(), "->响应未发完:已发3/" + std::to_string(length) + "字节") == 1; }));
    EXPECT_EQ(Count(Op(), "->响应未发完:已发3/" + std::to_string(length) + "字节"), 1u);
    EXPECT_EQ(Count(Op(), "->响应成功发送"), 1u);  // the first reply only
}

// In "645显示" a complete, valid request is answered whatever bytes it carries: a 68H after the
// second 68H is the frame's own byte until its end, as in the plain receive path. The master, a
// process of its own, reads meter 123456789012, whose read carries the checksum 68H, and writes
// the time 10:35:00, whose minute goes out as 68H. Nor does noise with a 68H before a request
// hide it.
TEST_F(WindowSerial, TheDisplayModeAnswersFramesThatCarry68H)
{
    Start(pty.SlavePath(), "通道芯片=1\r\n");
    W().show();
    OpenThroughTheButton();
    QTest::mouseClick(W().Check645Show, Qt::LeftButton);  // "645显示"
    ASSERT_TRUE(W().Core->Options.Show645);
    const Bytes meter = {0x12, 0x90, 0x78, 0x56, 0x34, 0x12};
    const std::uint8_t* pw = W().Meter->GetPassword();
    Bytes noisyRead = {0x68, 0x16, 0x00};
    const Bytes read = testsupport::MakeFrame(meter, 0x11, {0x00, 0x00, 0x01, 0x00});
    noisyRead.insert(noisyRead.end(), read.begin(), read.end());
    struct Case {
        const char* Name;
        Bytes Request;
        std::uint8_t Answer;  // the reply's control code
    };
    const Case cases[] = {
        {"2007 read of 00010000", testsupport::MakeFrame(meter, 0x11, {0x00, 0x00, 0x01, 0x00}), 0x91},
        {"2007 write of 10:35:00",
         testsupport::MakeFrame(meter, 0x14, {0x02, 0x01, 0x00, 0x04, 0x02, pw[0], pw[1], pw[2], 0, 0, 0, 0,
                                              0x00, 0x35, 0x10}),
         0x94},
        {"2007 read after noise with a 68H", noisyRead, 0x91},
    };
    ASSERT_EQ(cases[0].Request[cases[0].Request.size() - 2], 0x68);  // the checksum
    const std::vector<Bytes> replies = pty.Exchange({cases[0].Request, cases[1].Request, cases[2].Request});
    ASSERT_EQ(replies.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].Name);
        const Bytes& reply = replies[i];
        ASSERT_GE(reply.size(), 12u);
        EXPECT_EQ(Bytes(reply.begin() + 1, reply.begin() + 7), meter);
        EXPECT_EQ(reply[8], cases[i].Answer);
    }
    EXPECT_TRUE(pty.Drain(150ms).empty());
    EXPECT_EQ(Bytes(W().Meter->Clock, W().Meter->Clock + 3), (Bytes{0x00, 0x35, 0x10}));
    ASSERT_TRUE(SpinUntil([&] { return W().PanelText(5) == "TSuc:3"; }));
}

// A 1997 write refused for its password says which item was refused.
TEST_F(WindowSerial, ARefusedWriteNamesItsItem)
{
    Start(pty.SlavePath());
    OpenThroughTheButton();
    const std::uint8_t* pw = W().Meter->GetPassword();
    const Bytes meter = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    const std::vector<Bytes> replies = pty.Exchange({testsupport::MakeFrame(
        meter, 0x04, {0x11, 0xC0, 0x00, static_cast<std::uint8_t>(pw[0] + 1), pw[1], pw[2], 0x00, 0x20, 0x11})});
    ASSERT_EQ(replies.size(), 1u);
    const Bytes& reply = replies[0];
    ASSERT_GE(reply.size(), 11u);
    EXPECT_EQ(reply[8], 0xC4);
    EXPECT_EQ(reply[10], 0x04 + 0x33);  // "password wrong"
    ASSERT_TRUE(SpinUntil([&] { return Count(Op(), "->响应成功发送") == 1u; }));
    EXPECT_EQ(Count(Op(), "<-写C011 密码错误"), 1u);
    EXPECT_EQ(Count(Op(), "<-密码错误"), 0u);
}

// Closing the window while bytes are on their way in (half a frame under the frame gap, or a
// whole request whose reply is being sent) ends the program cleanly, every time.
TEST_F(WindowSerial, ClosingTheWindowWithTrafficInFlightNeverCrashes)
{
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        Start(pty.SlavePath());
        W().show();
        QTest::mouseClick(W().TbtnComOpen, Qt::LeftButton);
        ASSERT_TRUE(W().Link->Comm().PortOpen());
        pty.Write(ReadTotalEnergy);
        ASSERT_FALSE(ReadReply().empty());
        const int received = W().Core->RxByteCount;
        pty.Write(round % 2 ? ReadTotalEnergy : Bytes(ReadTotalEnergy.begin(), ReadTotalEnergy.begin() + 5));
        ASSERT_TRUE(SpinUntil([&] { return W().Core->RxByteCount > received; }));
        W().close();
        // What was in flight (the receive cycle's waits, a paced reply) has run out.
        SpinUntil([&] { return !W().Link->Receiver().Busy() && !W().Link->Sender().Busy(); });
        harness.reset();
        pty.Drain(5ms);
    }
}

// With the port closed a command cannot leave: the log says so, nothing is counted as sent, and
// "组命令帧" is free again for the next try.
TEST_F(WindowSerial, ACommandWithThePortClosedIsToldAsAFailure)
{
    Start(pty.SlavePath(), "", 2);  // the white-list test has "组命令帧"
    W().show();
    QTest::mouseClick(W().TbtnCmdRd9010, Qt::LeftButton);  // opens the composer
    TFrmSend& composer = *W().Composer;
    ASSERT_TRUE(composer.isVisible());
    composer.EditBh->setFocus();
    QTest::keyClicks(composer.EditBh, "000000000001");
    QTest::mouseClick(composer.BitBtnMeterAdd, Qt::LeftButton);
    QTest::mouseClick(composer.BitBtn2, Qt::LeftButton);  // "确认"

    const std::string failed = "->命令发送失败:串口" + pty.SlavePath() + "未打开";
    QTest::mouseClick(W().TbtnCmdRd9010, Qt::LeftButton);
    EXPECT_EQ(Count(Op(), failed), 1u);
    EXPECT_TRUE(W().TbtnCmdRd9010->isEnabled());
    QTest::mouseClick(W().BbtnEventEn, Qt::LeftButton);  // "事件使能"
    EXPECT_EQ(Count(Op(), failed), 2u);
    EXPECT_EQ(Count(Op(), "成功发送"), 0u);
    EXPECT_EQ(W().PanelText(3), "TX:0");
    EXPECT_EQ(W().PanelText(5), "TSuc:0");
    EXPECT_TRUE(pty.Drain(50ms).empty());

    // Once the port is open the same click sends to the same meter and waits for its answer.
    QTest::mouseClick(W().TbtnComOpen, Qt::LeftButton);
    QTest::mouseClick(W().TbtnCmdRd9010, Qt::LeftButton);
    const Bytes command = ReadReply();
    ASSERT_GE(command.size(), 12u);
    EXPECT_EQ(command[1], 0x01);
    EXPECT_EQ(Count(Op(), "->命令成功发送"), 1u);
    EXPECT_EQ(W().PanelText(5), "TSuc:1");
    EXPECT_FALSE(W().TbtnCmdRd9010->isEnabled());
}

// "Daltrex显示" shows what it captures: the listening pages come beside the operation log while the
// switch is on, with the carrier frame in them, and go when it is off.
TEST_F(WindowSerial, TheCarrierDisplayShowsWhatItCaptures)
{
    Start(pty.SlavePath());
    W().show();
    QTest::mouseClick(W().TbtnComOpen, Qt::LeftButton);
    QTest::mouseClick(W().CheckAbandon, Qt::LeftButton);
    ASSERT_TRUE(W().CheckAbandon->isChecked());
    EXPECT_TRUE(W().IsTabShown(W().TabSheet3));
    EXPECT_TRUE(W().IsTabShown(W().TabSheet5));
    EXPECT_EQ(W().PageControl1->currentWidget(), W().TabSheet5);
    EXPECT_TRUE(W().IsTabShown(W().TabSheet1));
    pty.Write({0xAA, 0xAA, 0xAA, 0x05, 0x01, 0x02, 0x03, 0x04, 0x16});
    ASSERT_TRUE(SpinUntil([&] { return Count(TFrmMain::MemoLines(W().MemoBw), "  AA 05 01 02 03 04 16") == 1; }));
    EXPECT_TRUE(W().MemoBw->isVisible());

    QTest::mouseClick(W().CheckAbandon, Qt::LeftButton);
    EXPECT_FALSE(W().IsTabShown(W().TabSheet3));
    EXPECT_FALSE(W().IsTabShown(W().TabSheet5));
}

// An 8 KB burst in the listening test: what the buffer held is shown, and the line after it says
// how many bytes were dropped, so that shown and dropped make the whole burst.
TEST_F(WindowSerial, AListeningBurstPastTheBufferSaysHowMuchWasDropped)
{
    Start(pty.SlavePath(), "", 5);
    W().show();
    QTest::mouseClick(W().TbtnComOpen, Qt::LeftButton);
    Bytes burst(8192);
    for (std::size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<std::uint8_t>(i % 251);
    pty.Write(burst);
    ASSERT_TRUE(SpinUntil([&] { return W().Core->RxByteCount == 8192; }));
    std::size_t shown = 0, dropped = 0;
    const auto tally = [&] {
        shown = dropped = 0;
        for (const std::string& l : TFrmMain::MemoLines(W().MemoBw)) {
            const auto mark = l.find("<-长度超,丢弃");
            if (mark != std::string::npos)
                dropped += std::stoul(l.substr(mark + std::string("<-长度超,丢弃").size()));
            else if (l.rfind("<-", 0) == 0)
                shown += (l.size() - l.find("  ") - 2 + 1) / 3;  // "XX " per byte after the stamp
        }
        return shown + dropped >= burst.size();
    };
    // A loaded machine may hand the pseudo-terminal's 4 KB pieces over as two reads; the second
    // is shown after its own designed wait, so the lines are awaited, not a fixed time.
    SpinUntil(tally);
    Settle();
    tally();
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(shown + dropped, burst.size());
}

// "可变速率" with one reply per step from 1200 baud: each handled read moves the port one step up
// the ladder, and the reply to that read still leaves whole before the new rate applies.
TEST_F(WindowSerial, TheVariableRateStepsUpTheLadder)
{
    Start(pty.SlavePath());
    W().Link->Comm().SetSettings("1200,e,8,1");
    OpenThroughTheButton();
    ASSERT_EQ(pty.Baud(), 1200);
    W().Core->Rate.RepliesPerStep = 1;
    W().Core->Options.ChangeBaud = true;
    W().CheckChangeBaud->setChecked(true);

    for (const int rate : {2400, 4800, 9600, 9600}) {
        pty.Write(ReadTotalEnergy);
        const Bytes reply = ReadReply();
        ASSERT_EQ(reply.size(), 19u) << rate;
        EXPECT_EQ(reply.back(), 0x16);
        EXPECT_EQ(reply[18 - 1], ByteSum(reply.data(), 17));
        ASSERT_TRUE(SpinUntil([&] { return pty.Baud() == rate; })) << rate << " " << pty.Baud();
        const std::string settings = std::to_string(rate) + ",e,8,1";
        EXPECT_EQ(W().Link->Comm().Settings(), settings);
        EXPECT_EQ(W().PanelText(1), pty.SlavePath() + "打开," + settings);
        EXPECT_TRUE(W().Link->Comm().PortOpen());
    }
    EXPECT_EQ(Count(Op(), pty.SlavePath() + "关闭"), 0u);  // changed on the open port
    EXPECT_EQ(W().PanelText(5), "TSuc:4");
}

} // namespace

// A port chosen in "串口设置" by its device path (a pseudo-terminal, a USB adapter) is written to
// the settings at once and opened again after a restart.
TEST(WindowPortMemory, TheChosenDeviceSurvivesARestart)
{
    PtyPair pty;
    for (const std::string& device : {pty.SlavePath(), std::string("/dev/ttyUSB0")}) {
        SCOPED_TRACE(device);
        MainWindowHarness h;
        TFrmMain* w = h.window.get();
        testmodal::TModalAnswer answer("the port dialog");
        answer.WhenShown().Then([w, device] {
            w->ComSetDialog->CbbxNo->setEditText(QString::fromStdString(device));
            w->ComSetDialog->CbbxNoExit();
            w->ComSetDialog->OKBtnClick();
        });
        w->ToolButton1Click();
        EXPECT_EQ(rtl::TIniFile(h.iniPath).ReadString("系统", "串口设备", ""), device);
        h.Close();
        h.window.reset();

        h.Create();
        TFrmMain& again = *h.window;
        EXPECT_EQ(again.Link->Comm().Device(), device);
        EXPECT_EQ(again.PanelText(1), device + "关闭9600,e,8,1");
        if (device == pty.SlavePath()) {
            again.TbtnComOpenClick();
            EXPECT_TRUE(again.Link->Comm().PortOpen());
            again.TbtnComOpenClick();
        }
        h.Close();
    }
}

// A device path with letters the settings file's code page (GBK) has no place for, chosen in
// "串口设置": the run opens it; the operator is told at once, for the dialog's setting and for
// "系统/串口设备", that the file keeps its old path and the next start will not use this one, and
// not again at the close; the next run opens the old path, not one with '?' for those letters.
TEST(WindowPortMemory, ADevicePathTheFileCannotHoldIsToldAndTheNextRunOpensTheOldOne)
{
    const std::string device = "/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00";
    MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
    h.CreateWith("串口设备=/dev/ttyUSB0\r\n");
    TFrmMain* w = h.window.get();
    testmodal::TModalAnswer answer("the port dialog");
    answer.WhenShown().Then([w, device] {
        w->ComSetDialog->CbbxNo->setEditText(QString::fromStdString(device));
        w->ComSetDialog->CbbxNoExit();
        w->ComSetDialog->OKBtnClick();
    });
    w->ToolButton1Click();
    EXPECT_EQ(w->Link->Comm().Device(), device);
    const auto told = [&h] {
        std::vector<std::string> notKept;
        for (const std::string& e : h.errors)
            if (e.find("下次启动时不会使用") != std::string::npos)
                notKept.push_back(e);
        return notKept;
    };
    const std::vector<std::string> atOpen = told();
    ASSERT_EQ(atOpen.size(), 1u) << "one choice, one box: the dialog's setting and the window's told together";
    EXPECT_NE(atOpen[0].find(device), std::string::npos) << atOpen[0];
    for (const char* key : {"串口对话框/串口设备", "系统/串口设备"})
        EXPECT_NE(atOpen[0].find(key), std::string::npos) << key << " untold: " << atOpen[0];
    EXPECT_EQ(rtl::TIniFile(h.iniPath).ReadString("系统", "串口设备", ""), "/dev/ttyUSB0");
    h.Close();
    EXPECT_EQ(told().size(), 1u) << "told again at the close";
    h.window.reset();

    h.Create();
    EXPECT_EQ(h.window->Link->Comm().Device(), "/dev/ttyUSB0");
    h.Close();
}
