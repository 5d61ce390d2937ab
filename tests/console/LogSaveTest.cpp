#include "BoxWatch.h"
#include "FullDisk.h"
#include "ListenTestFrames.h"
#include "ProgramRun.h"
#include "PtyPair.h"
#include "QtApp.h"
#include "console/FFrmMain.h"
#include "console/LogMemo.h"
#include "console/LogSaver.h"
#include "console/ErrorTexts.h"
#include "console/SerialLink.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/Streams.h"
#include "tests/common/ChildEnd.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

std::string ReadSavedFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

std::vector<TLogPage> EmptyPages()
{
    std::vector<TLogPage> pages;
    for (const char* kind : LogKinds)
        pages.push_back({kind, {}});
    return pages;
}

} // namespace

TEST(LogSave, StampFormat)
{
    std::tm t{};
    t.tm_year = 111;
    t.tm_mon = 4;
    t.tm_mday = 5;
    t.tm_hour = 3;
    t.tm_min = 50;
    t.tm_sec = 6;
    EXPECT_EQ(LogStamp(t), "20110505035006");
}

TEST(LogSave, NamesGbkCrlfAndEmptyLogsSkipped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();

    auto pages = EmptyPages();
    EXPECT_TRUE(SaveLogs(pages, folder, "20110505135056").empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    pages[0].Lines = {"提示：", "<-收到一帧:"};
    pages[9].Lines = {"C"};
    const auto written = SaveLogs(pages, folder, "20110505135056");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    const std::string first = ReadSavedFile(dir.filePath(QString::fromUtf8("通信记录20110505135056.log")));
    // GBK bytes of "提示：" and CR LF after every line, no byte-order mark.
    EXPECT_EQ(first, "\xCC\xE1\xCA\xBE\xA3\xBA\r\n<-\xCA\xD5\xB5\xBD\xD2\xBB\xD6\xA1:\r\n");
    EXPECT_EQ(ReadSavedFile(dir.filePath(QString::fromUtf8("C相侦听报文20110505135056.log"))), "C\r\n");

    // A second save with the same stamp replaces nothing: each of its files takes the next free
    // name.
    pages[0].Lines = {"x"};
    EXPECT_EQ(SaveLogs(pages, folder, "20110505135056"),
              (std::vector<std::string>{folder + "/通信记录20110505135056_2.log", folder + "/C相侦听报文20110505135056_2.log"}));
    EXPECT_EQ(ReadSavedFile(dir.filePath(QString::fromUtf8("通信记录20110505135056.log"))), first);
    EXPECT_EQ(ReadSavedFile(dir.filePath(QString::fromUtf8("通信记录20110505135056_2.log"))), "x\r\n");
    pages[0].Lines = {"y"};
    SaveLogs(pages, folder, "20110505135056");
    EXPECT_EQ(ReadSavedFile(dir.filePath(QString::fromUtf8("通信记录20110505135056_3.log"))), "y\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 6);
    // Listed by name, the saves of the second stand in the order they were made.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("通信记录*")}, QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("通信记录20110505135056.log"), QStringLiteral("通信记录20110505135056_2.log"),
                           QStringLiteral("通信记录20110505135056_3.log")}));
}

TEST(LogSave, UnwritableFileStopsTheSaveThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto pages = EmptyPages();
    pages[0].Lines = {"a"};
    pages[2].Lines = {"c"};
    pages[3].Lines = {"d"};
    // A stamp that leaves room in a file name for the four characters of "通信记录", not for the six
    // of "完整侦听记录": the third file cannot be made.
    const std::string stamp(255 - 4 - std::string("通信记录").size(), '1');
    EXPECT_THROW(SaveLogs(pages, dir.path().toStdString(), stamp), ELogSaveError);
    EXPECT_EQ(ReadSavedFile(dir.filePath(QString::fromStdString("通信记录" + stamp + ".log"))), "a\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "the save stops at the file it cannot make";
}

#ifdef AMMERLIN_HAS_PROGRAM
namespace {

// A working folder the ordinary user cannot write ("logs") beside a settings file whose section
// "系统" holds `system`; Options() builds a window on both, its one-second timer left off.
struct TClosedLogFolder {
    explicit TClosedLogFolder(const std::string& system)
    {
        EnsureQtApp();
        ::chmod(dir.path().toLocal8Bit().constData(), 0755);
        logs = dir.filePath(QStringLiteral("logs")).toStdString();
        QDir().mkpath(QString::fromStdString(logs));
        if (::geteuid() != 0)
            ::chmod(logs.c_str(), 0555);  // root's folder is closed to the user already
        ini = dir.filePath(QStringLiteral("ammerlin.INI")).toStdString();
        std::ofstream(ini, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n" + system);
    }
    ~TClosedLogFolder() { ::chmod(logs.c_str(), 0755); }
    TFrmMainOptions Options() const
    {
        TFrmMainOptions options;
        options.IniPath = ini;
        options.LogFolder = logs;
        options.StartTimers = false;
        return options;
    }
    // The message that tells the folder as the cause of the panes' files that fail.
    std::string Told() const { return "日志文件夹" + logs + "无法写入:没有权限,记录暂留在窗口中"; }

    QTemporaryDir dir;
    std::string logs, ini;
};

} // namespace

// An ordinary user whose working folder is not theirs (the program started in data/ of a
// checkout root built): "显示保存" says so in the program's words, as does the automatic log file
// of a full pane, whose lines stay in the pane.
TEST(LogSave, AFolderTheUserCannotWriteIsToldInTheProgramsWords)
{
    TClosedLogFolder folder("日志行数=5\r\n");
    const std::string& logs = folder.logs;
    std::vector<std::string> told, errors;
    std::vector<std::string> pane;
    {
        TOrdinaryFileRights user;
        ASSERT_TRUE(user.Binding());
        TFrmMain w(folder.Options());
        w.Notify = [&](const std::string& text) { told.push_back(text); };
        w.NotifyError = [&](const std::string& text) { errors.push_back(text); };
        w.FormCreate();
        w.show();
        Exposed(&w);

        QTest::mouseClick(w.BtnSaveMemo, Qt::LeftButton);  // "显示保存"
        ASSERT_EQ(errors.size(), 1u);
        const std::string head = "日志文件" + logs + "/通信记录";
        EXPECT_EQ(errors[0].rfind(head, 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(".log无法创建:没有权限"), std::string::npos) << errors[0];

        for (int i = 0; i < 10; ++i)
            w.AddLog(w.MemoRes, "line " + std::to_string(i));
        ASSERT_TRUE(SpinUntil([&] { return !told.empty(); }));
        // The folder is the cause, whichever pane's file met it first.
        EXPECT_EQ(told[0], folder.Told());
        pane = TFrmMain::MemoLines(w.MemoRes);
        w.FormClose();
    }
    EXPECT_NE(std::find(pane.begin(), pane.end(), "line 9"), pane.end());
    EXPECT_NE(std::find(pane.begin(), pane.end(), "提示："), pane.end()) << "the oldest lines are kept";
}

// An automatic log file that is there but read-only to its user (made so by hand, or another
// user's): the append is refused as a file that cannot be written, not as one that could not be
// made, and the file keeps what it held.
TEST(LogSave, AReadOnlyLogFileIsToldAsOneThatCannotBeWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    const QString path = dir.filePath(QStringLiteral("通信记录20261215050000.log"));
    AppendLogLines(path.toStdString(), {"kept"});
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0444), 0);
    TOrdinaryFileRights user;
    ASSERT_TRUE(user.Binding());
    try {
        AppendLogLines(path.toStdString(), {"more"});
        ADD_FAILURE() << "the append was not refused";
    } catch (const ELogSaveError& e) {
        EXPECT_EQ(std::string(e.what()), "日志文件" + path.toStdString() + "无法写入:没有权限");
    }
    EXPECT_EQ(ReadSavedFile(path), "kept\r\n");
}

// The listening test in a working folder the user cannot write, frames of the three phases on the
// line: every pane that fills (the whole records, the whole frames, each phase's records, the
// operation log with its start hints) has a file it cannot make, for the one cause that the
// folder takes no file. The operator is told that once, in one box, not in a box per pane.
TEST(LogSave, PanesThatFillInAFolderTheUserCannotWriteAreToldInOneBox)
{
    PtyPair pty;
    ::chmod(pty.SlavePath().c_str(), 0666);  // the line is the user's to open
    TClosedLogFolder folder("测试类型=5\r\n日志行数=2\r\n串口设备=" + pty.SlavePath() + "\r\n");
    TBoxWatch boxes;
    {
        TOrdinaryFileRights user;
        ASSERT_TRUE(user.Binding());
        TFrmMain w(folder.Options());
        w.FormCreate();
        w.show();
        QTest::mouseClick(w.TbtnComOpen, Qt::LeftButton);
        ASSERT_TRUE(w.Link->Comm().PortOpen());
        for (int round = 0; round < 2; ++round) {
            for (std::uint8_t phase = 1; phase <= 3; ++phase) {
                const int before = w.MemoLT->LineCount();  // kept in the pane: no file takes them
                pty.Write(listen_test::Cat({listen_test::Dlt645({0x33, 0x34}), listen_test::QelTail(phase)}));
                // Each burst ends at the frame gap before the next comes.
                ASSERT_TRUE(SpinUntil([&] {
                    return w.MemoLT->LineCount() > before;
                }));
            }
        }
        TLogMemo* const filled[] = {w.MemoRes, w.MemoLT, w.MemoBw, w.MemoL[0], w.MemoL[1], w.MemoL[2]};
        EXPECT_TRUE(SpinUntil([&] {
            return std::all_of(std::begin(filled), std::end(filled), [](TLogMemo* m) { return !m->OverflowFile().empty(); });
        })) << "every pane tried its file";
        w.NotifyError = [](const std::string&) {};  // the settings beside the test are root's
        w.FormClose();
    }
    std::string told;
    for (const TBoxWatch::TBox& box : boxes.Boxes())
        told += box.Text + "\n";
    ASSERT_EQ(boxes.Boxes().size(), 1u) << told;
    EXPECT_EQ(boxes.Boxes()[0].Text, folder.Told());
}

// A long run whose automatic log file cannot be created: the box that says so stands while the
// traffic goes on, and the pane keeps filling meanwhile. The operator meets one box, not a new
// copy of it over the last at every showing of the pane's lines.
TEST(LogSave, AFullPaneThatCannotBeKeptIsToldOnceWhileTrafficGoesOn)
{
    TClosedLogFolder folder("日志行数=5\r\n");
    std::size_t mostAtOnce = 0;
    std::vector<std::string> seen;
    {
        TOrdinaryFileRights user;
        ASSERT_TRUE(user.Binding());
        TFrmMain w(folder.Options());
        w.FormCreate();
        w.show();
        int n = 0;
        QTimer traffic;  // a read's lines every 30 ms, box or no box
        QObject::connect(&traffic, &QTimer::timeout, [&] { w.AddLog(w.MemoRes, "line " + std::to_string(n++)); });
        traffic.start(30);
        std::optional<int> firstBox;   // the lines that had come when the first box stood
        bool closed = false;
        QTimer look;  // the operator reads while fifty more lines come, then clicks the boxes away
        QObject::connect(&look, &QTimer::timeout, [&] {
            std::vector<QMessageBox*> boxes;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                    boxes.push_back(box);
            mostAtOnce = std::max(mostAtOnce, boxes.size());
            for (QMessageBox* box : boxes)
                if (std::find(seen.begin(), seen.end(), box->text().toStdString()) == seen.end())
                    seen.push_back(box->text().toStdString());
            if (!boxes.empty() && !firstBox)
                firstBox = n;
            if (firstBox && n - *firstBox >= 50) {
                traffic.stop();
                for (QMessageBox* box : boxes)
                    box->done(QMessageBox::Ok);
                closed = boxes.empty();
            }
        });
        look.start(10);
        EXPECT_TRUE(SpinUntil([&] { return closed; }));
        look.stop();
        w.NotifyError = [](const std::string&) {};  // the settings beside the test are root's
        w.FormClose();
    }
    EXPECT_EQ(mostAtOnce, 1u);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], folder.Told());
}
#endif

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// A disk that takes part of a log's lines: the save's new file and the pane's overflow file are
// left as they were before (no file cut short posing as a save; no lines on disk that the pane
// keeps and writes again once the disk has room, which doubled them in the file).
TEST(LogSave, LinesTheDiskTakesInPartLeaveTheFileAsItWas)
{
    TFullDisk disk;
    if (!disk.mounted)
        GTEST_SKIP() << disk.why;
    const std::string overflow = disk.Path("通信记录20261214212959.log");
    AppendLogLines(overflow, {"the pane's oldest line"});
    const std::string before = ReadSavedFile(QString::fromStdString(overflow));
    // 16 KB of room once the disk is full.
    std::ofstream(disk.Path("room"), std::ios::binary) << std::string(16384, 'r');
    ASSERT_TRUE(disk.Fill()) << "the disk still takes bytes";
    ASSERT_EQ(std::remove(disk.Path("room").c_str()), 0);
    const std::vector<std::string> lines(2000, std::string(60, '-'));

    EXPECT_THROW(AppendLogLines(overflow, lines), ELogSaveError);
    EXPECT_EQ(ReadSavedFile(QString::fromStdString(overflow)), before) << "the overflow file kept part of the lines";

    std::vector<TLogPage> pages = EmptyPages();
    pages[0].Lines = lines;
    EXPECT_THROW(SaveLogs(pages, disk.here.path().toStdString(), "20261214213000"), ELogSaveError);
    EXPECT_EQ(ReadSavedFile(QString::fromStdString(disk.Path("通信记录20261214213000.log"))), "<missing>") << "a cut file stands as the save";
    EXPECT_EQ(QDir(disk.here.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("filler"), QStringLiteral("通信记录20261214212959.log")}))
        << "the failed save left a file behind";
}

// Every save that replaces a whole file (the settings, a stream's SaveToFile, an INI file kept in
// memory) on a disk that cannot take the new bytes: the save says it failed, the old file keeps
// what it held and nothing else is left in the folder; in a folder that takes new files and in one
// that forbids them to the user (the file is then rewritten in place, its room taken first).
TEST(LogSave, AFailedSaveOverAFileKeepsTheOldFile)
{
    TFullDisk disk;
    if (!disk.mounted)
        GTEST_SKIP() << disk.why;
    const std::string file = disk.Path("saved.INI");
    const std::string before = "[s]\r\nk=old\r\n";
    std::ofstream(file, std::ios::binary) << before;
    ASSERT_EQ(::chown(file.c_str(), TOrdinaryFileRights::Uid(), TOrdinaryFileRights::Gid()), 0);
    ASSERT_TRUE(disk.Fill()) << "the disk still takes bytes";
    const std::string big(8192, '7');
    const struct {
        const char* name;
        std::function<void()> save;
    } roads[] = {
        {"the settings file", [&] { rtl::SaveIniFile(file, "[s]\r\nk=" + big + "\r\n"); }},
        {"a memory stream's SaveToFile",
         [&] {
             rtl::TMemoryStream bytes;
             bytes.WriteBuffer(big.data(), static_cast<std::int64_t>(big.size()));
             bytes.SaveToFile(file);
         }},
        {"an INI file kept in memory",
         [&] {
             rtl::TMemIniFile ini(file);
             ini.WriteString("s", "k", big);
             ini.UpdateFile();
         }},
    };
    for (const bool closedFolder : {false, true})
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(road.name) + (closedFolder ? ", a folder that forbids new files" : ""));
            std::optional<TOrdinaryFileRights> rights;
            if (closedFolder) {
                ::chmod(disk.here.path().toLocal8Bit().constData(), 0555);
                rights.emplace();
                if (!rights->Binding())
                    GTEST_SKIP() << "the file modes bind no user here";
            }
            bool failed = false;
            try {
                road.save();
            } catch (const std::exception&) {
                failed = true;
            }
            rights.reset();
            ::chmod(disk.here.path().toLocal8Bit().constData(), 0777);
            EXPECT_TRUE(failed) << "the save was told as done";
            const std::string now = ReadBytes(file);
            EXPECT_TRUE(now == before) << "the old file lost what it held: " << now.size() << " bytes now";
            EXPECT_EQ(QDir(disk.here.path()).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{QStringLiteral("filler"), QStringLiteral("saved.INI")}))
                << "the failed save left a file behind";
        }
}

// Two consoles started in one folder whose panes first overflowed in the same second append to one
// automatic log file at once: every batch of lines stands whole in it, never cut by the other's.
TEST(LogSave, TwoProgramsAppendingToOneLogFileKeepEachBatchWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("通信记录20261215024000.log")).toStdString();
    AppendLogLines(path, {"start"});  // the converters are open before the writers are forked
    constexpr int kBatches = 200;
    constexpr int kLines = 60;  // a batch of about 6 KB, more than one buffer of the C library
    const auto line = [](char who, int batch, int l) {
        std::string text = std::string(1, who) + " " + std::to_string(batch) + " " + std::to_string(l) + " ";
        return text + std::string(100 - text.size(), '-');
    };
    testchild::TTogether writers(2, [&](int w) {
        const char who = w == 0 ? 'A' : 'B';
        for (int b = 0; b < kBatches; ++b) {
            std::vector<std::string> lines;
            for (int l = 0; l < kLines; ++l)
                lines.push_back(line(who, b, l));
            AppendLogLines(path, lines);
        }
        return true;
    });
    ASSERT_TRUE(writers.Started(2));
    for (const std::optional<int>& status : writers.Wait(testwait::kBound))
        EXPECT_TRUE(testchild::EndedWell(status)) << (status ? "a writer failed" : "a writer never ended");
    std::vector<std::string> lines;
    std::istringstream in(ReadBytes(path));
    for (std::string l; std::getline(in, l);)
        lines.push_back(l.substr(0, l.size() - (!l.empty() && l.back() == '\r')));
    ASSERT_EQ(lines.size(), 1u + 2 * kBatches * kLines);
    EXPECT_EQ(lines[0], "start");
    int next[2] = {0, 0};  // the next batch of A and of B
    int cut = 0;
    for (std::size_t at = 1; at + kLines <= lines.size(); at += kLines) {
        const int who = lines[at][0] == 'B' ? 1 : 0;
        const char name = who == 0 ? 'A' : 'B';
        for (int l = 0; l < kLines; ++l)
            if (lines[at + static_cast<std::size_t>(l)] != line(name, next[who], l)) {
                ++cut;
                break;
            }
        ++next[who];
    }
    EXPECT_EQ(cut, 0) << "batches cut by the other writer's lines";
}

// A disk with no room left: the settings written at a close and a save of the logs say so in the
// program's words, naming the file or the folder, and the settings file keeps what it held.
TEST(LogSave, AFullDiskIsToldInTheProgramsWordsAndTheSettingsStay)
{
    TFullDisk disk;
    if (!disk.mounted)
        GTEST_SKIP() << disk.why;
    const std::string ini = disk.Path("ammerlin.INI");
    rtl::TIniFile(ini).WriteString("电表", "密码", "654321");
    const std::string before = ReadBytes(ini);
    ASSERT_TRUE(disk.Fill()) << "the disk still takes bytes";

    // The settings file in a folder that takes new files, and in one that forbids them to the user
    // (the file is then rewritten in place).
    for (const bool closedFolder : {false, true}) {
        SCOPED_TRACE(closedFolder ? "a folder that forbids new files" : "a folder that takes new files");
        std::optional<TOrdinaryFileRights> rights;
        if (closedFolder) {
            ASSERT_EQ(::chown(ini.c_str(), TOrdinaryFileRights::Uid(), TOrdinaryFileRights::Gid()), 0);
            ::chmod(disk.here.path().toLocal8Bit().constData(), 0555);
            rights.emplace();
            if (!rights->Binding())
                GTEST_SKIP() << "the file modes bind no user here";
        }
        std::string told;
        try {
            rtl::TIniFile(ini).WriteString("命令帧信息", "通信表号1", std::string(8192, '7'));
        } catch (const rtl::EIniFileException& e) {
            told = SettingsWriteErrorText(e);
        }
        rights.reset();
        ::chmod(disk.here.path().toLocal8Bit().constData(), 0777);
        EXPECT_EQ(told, "设置文件" + ini + "无法写入:磁盘已满");
        EXPECT_EQ(ReadBytes(ini), before) << "the settings file lost what it held";
    }

    std::vector<TLogPage> pages = EmptyPages();
    pages[0].Lines.assign(2000, std::string(60, '-'));
    try {
        SaveLogs(pages, disk.here.path().toStdString(), "20261214213000");
        ADD_FAILURE() << "the save on a full disk was told as done";
    } catch (const ELogSaveError& e) {
        EXPECT_EQ(std::string(e.what()), "日志文件" + disk.Path("通信记录20261214213000.log") + "无法写入:磁盘已满");
        EXPECT_EQ(e.Cause(), "日志文件夹" + disk.here.path().toStdString() + "无法写入:磁盘已满");
    }
}
