// The log panes: lines shown once per turn of the event loop, at most a cap of them, the oldest
// moved to the automatic log file first, so the pane and the file together hold every line.
#include "console/LogMemo.h"
#include "console/LogPaneWaits.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::string ReadFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

// Lines as the file holds them: GBK of "行<n>" and CR LF each.
std::string GbkLines(int from, int to)
{
    std::string bytes;
    for (int n = from; n < to; ++n)
        bytes += "\xD0\xD0" + std::to_string(n) + "\r\n";  // 行 in GBK
    return bytes;
}

Lines Numbered(int from, int to)
{
    Lines lines;
    for (int n = from; n < to; ++n)
        lines.push_back("行" + std::to_string(n));
    return lines;
}

// Counts the moments the panes' documents change: a moment is one turn of the loop that changed
// any of them, however long its work takes (a flush appends and trims; on a loaded, sanitized run
// even one pane's lines may take longer than any gap a clock could draw between flushes).
class ChangeMoments {
public:
    explicit ChangeMoments(std::initializer_list<TLogMemo*> panes)
    {
        for (TLogMemo* pane : panes)
            QObject::connect(pane->document(), &QTextDocument::contentsChanged, &turnEnd_, [this] { Seen(); });
    }
    int Count() const { return count_; }

private:
    void Seen()
    {
        if (inTurn_)
            return;
        inTurn_ = true;
        ++count_;
        QTimer::singleShot(0, &turnEnd_, [this] { inTurn_ = false; });
    }
    QObject turnEnd_;   // the connections and the turn's end go with the counter
    int count_ = 0;
    bool inTurn_ = false;
};

struct QtAppFirst {
    QtAppFirst() { EnsureQtApp(); }
};

class LogMemoTest : public ::testing::Test, private QtAppFirst {
protected:
    LogMemoTest()
    {
        path = dir.filePath(QString::fromUtf8("通信记录20250309140507.log")).toStdString();
        memo.OverflowPath = [this] {
            ++pathAsked;
            return path;
        };
        memo.OnOverflowError = [this](const std::string& why) { errors.push_back(why); };
    }
    void Add(int from, int to)
    {
        for (int n = from; n < to; ++n)
            memo.Add("行" + std::to_string(n));
    }

    QTemporaryDir dir;
    std::string path;
    int pathAsked = 0;
    Lines errors;
    TLogMemo memo;
};

TEST_F(LogMemoTest, LinesAreShownOnTheNextTurnOfTheLoopAllAtOnce)
{
    int changes = 0;
    QObject::connect(memo.document(), &QTextDocument::blockCountChanged, [&] { ++changes; });
    Add(0, 5);
    EXPECT_TRUE(memo.toPlainText().isEmpty());
    EXPECT_EQ(memo.Lines(), Numbered(0, 5));  // queued lines count for the save
    Settle();
    EXPECT_EQ(memo.toPlainText().toStdString(), "行0\n行1\n行2\n行3\n行4");
    EXPECT_EQ(memo.Lines(), Numbered(0, 5));
    EXPECT_LE(changes, 1);

    memo.ClearLines();
    memo.Add("x");
    memo.ClearLines();
    Settle();
    EXPECT_TRUE(memo.Lines().empty());
    EXPECT_TRUE(memo.toPlainText().isEmpty());
    EXPECT_EQ(pathAsked, 0);
}

// Over the cap the oldest lines go to the file, in order, GBK with CR LF; the pane keeps the
// newest; nothing is lost or doubled across many flushes, shown and queued lines alike.
TEST_F(LogMemoTest, TheCapMovesTheOldestLinesToTheFileInOrder)
{
    memo.SetCap(40);
    int next = 0;
    for (int turn = 0; turn < 25; ++turn) {
        const int count = 1 + turn % 7;  // 1 to 7 lines a turn, a burst of 100 once
        Add(next, next + (turn == 12 ? 100 : count));
        next += turn == 12 ? 100 : count;
        memo.Flush();
        EXPECT_LE(memo.LineCount(), 40);
    }
    const Lines kept = memo.Lines();
    const std::string file = ReadFile(path);
    const int moved = next - static_cast<int>(kept.size());
    EXPECT_EQ(file, GbkLines(0, moved));
    EXPECT_EQ(kept, Numbered(moved, next));
    std::string shown;
    for (const std::string& line : kept)
        shown += (shown.empty() ? "" : "\n") + line;
    EXPECT_EQ(memo.toPlainText().toStdString(), shown);
    EXPECT_EQ(pathAsked, 1);  // one file for the run
    EXPECT_EQ(memo.OverflowFile(), path);
    EXPECT_TRUE(errors.empty());
}

// A file that cannot be written keeps the lines in the pane (past the cap) and says so once;
// once it can be written, the lines go there and nothing is missing.
TEST_F(LogMemoTest, AFileThatCannotBeWrittenKeepsTheLines)
{
    path = dir.filePath("no-such-folder/log.log").toStdString();
    memo.SetCap(10);
    Add(0, 15);
    memo.Flush();
    Add(15, 20);
    memo.Flush();
    EXPECT_EQ(memo.Lines(), Numbered(0, 20));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no-such-folder"), std::string::npos);

    ASSERT_TRUE(QDir(dir.path()).mkpath("no-such-folder"));
    Add(20, 21);
    memo.Flush();
    EXPECT_EQ(ReadFile(path), GbkLines(0, 21 - memo.LineCount()));
    EXPECT_EQ(memo.Lines(), Numbered(21 - memo.LineCount(), 21));
    EXPECT_LE(memo.LineCount(), 10);
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// While the line is busy (a line every 10 ms for over a second, into a shown pane at its cap) the
// pane lays out and paints a few times a second, not once per line, and still ends with every
// line: the newest in the pane, the rest in the file, in order.
TEST_F(LogMemoTest, BusyTrafficIsShownAFewTimesASecondAndNothingIsLost)
{
    memo.SetCap(200);
    memo.resize(400, 300);
    memo.show();
    Add(0, 200);
    WaitShown(memo);
    PaintCounter counter;
    memo.viewport()->installEventFilter(&counter);
    // The changes of one turn are one flush (the append and the trim).
    const ChangeMoments flushes({&memo});

    int next = 200;
    QTimer traffic;
    QObject::connect(&traffic, &QTimer::timeout, [&] { Add(next, next + 1), ++next; });
    traffic.start(10);
    const auto start = std::chrono::steady_clock::now();
    SpinUntil([&] { return next >= 320; });   // 120 lines, over a second at the traffic's pace
    traffic.stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    WaitShown(memo);

    ASSERT_GT(next, 250);  // the traffic ran
    // About 120 lines came.
    // (the first and last flush besides the ones the interval allows)
    const double humanRate = 3 + seconds * 1000 / TLogMemo::FlushInterval.count();
    EXPECT_LE(flushes.Count(), humanRate);
    EXPECT_GE(counter.paints, 1);
    EXPECT_LE(counter.paints, 2 * humanRate);
    EXPECT_EQ(memo.LineCount(), 200);
    EXPECT_EQ(memo.Lines(), Numbered(next - 200, next));
    EXPECT_EQ(ReadFile(path), GbkLines(0, next - 200));
    std::string shown;
    for (const std::string& line : memo.Lines())
        shown += (shown.empty() ? "" : "\n") + line;
    EXPECT_EQ(memo.toPlainText().toStdString(), shown);
}

// Panes fed at once by busy traffic, each at its own moments, show their new lines together: one
// wake-up of the loop and one repaint of the window for all of them, so the window's flushes stay
// at a human rate however many panes have lines. A pane closed while its lines wait leaves the
// others showing theirs.
TEST_F(LogMemoTest, PanesFedAtOnceShowTheirLinesTogether)
{
    QWidget window;
    window.resize(800, 300);
    TLogMemo a(&window), b(&window);
    auto* closing = new TLogMemo(&window);
    a.setGeometry(0, 0, 400, 300);
    b.setGeometry(400, 0, 400, 300);
    window.show();
    // The panes' changes in one turn are one moment.
    const ChangeMoments moments({&a, &b});

    closing->Add("lost with its pane");
    delete closing;
    int nextA = 0, nextB = 0;
    QTimer trafficA, trafficB;
    QObject::connect(&trafficA, &QTimer::timeout, [&] { a.Add("行" + std::to_string(nextA++)); });
    QObject::connect(&trafficB, &QTimer::timeout, [&] { b.Add("行" + std::to_string(nextB++)); });
    trafficA.start(10);
    SpinUntil([&] { return nextA >= 12; });  // b's first lines come while a's wait
    trafficB.start(7);
    const auto start = std::chrono::steady_clock::now();
    SpinUntil([&] { return nextB >= 143; });   // about a second at b's pace
    trafficA.stop();
    trafficB.stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    WaitShown(a);
    WaitShown(b);

    ASSERT_GT(nextB, 50);  // the traffic ran
    // (one for a's first lines before b's traffic, the first and last besides the interval's)
    EXPECT_LE(moments.Count(), 4 + seconds * 1000 / TLogMemo::FlushInterval.count());
    EXPECT_EQ(a.Lines(), Numbered(0, nextA));
    EXPECT_EQ(b.Lines(), Numbered(0, nextB));
    EXPECT_EQ(a.toPlainText().toStdString().size(), [&] {
        std::string shown;
        for (const std::string& line : a.Lines())
            shown += (shown.empty() ? "" : "\n") + line;
        return shown.size();
    }());
}

// Whatever a flush does to a shown pane (it grows and scrolls, it is at its cap, the operator has
// scrolled up, lines came while it was hidden, lines of other heights, a line wider than the
// pane), the screen then holds exactly what a fresh paint of the pane gives, and the pane shows
// its newest lines unless the operator scrolled away.
TEST_F(LogMemoTest, TheScreenAfterAFlushIsAFreshPaint)
{
    struct Case {
        const char* name;
        int before;   // lines shown first
        int added;    // lines flushed
        bool scrolledUp, hidden;
    };
    const Case cases[] = {
        {"growing", 5, 3, false, false},   {"growing past the view", 30, 4, false, false},
        {"at the cap", 80, 3, false, false}, {"at the cap, a burst", 80, 70, false, false},
        {"scrolled up", 80, 5, true, false}, {"hidden meanwhile", 80, 6, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLogMemo pane;
        pane.OverflowPath = [this] { return path; };
        pane.SetCap(80);
        pane.resize(360, 220);
        pane.show();
        const auto line = [](int n) {
            // Latin and Chinese lines (of other heights), now and then one wider than the pane.
            return n % 3 == 0 ? "68 01 00 00 00 00 00 68 " + std::to_string(n)
                              : "行" + std::to_string(n) + (n % 11 == 0 ? std::string(60, '=') : "");
        };
        for (int n = 0; n < c.before; ++n)
            pane.Add(line(n));
        pane.Flush();
        Settle();
        if (c.scrolledUp)
            pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum() / 2);
        if (c.hidden)
            pane.hide();
        Settle();
        const int top = pane.verticalScrollBar()->value();
        for (int n = c.before; n < c.before + c.added; ++n)
            pane.Add(line(n));
        pane.Flush();
        if (c.hidden)
            pane.show();
        Settle();

        QScrollBar* bar = pane.verticalScrollBar();
        if (c.scrolledUp)
            EXPECT_EQ(bar->value(), top);
        else
            EXPECT_EQ(bar->value(), bar->maximum());
        const QImage shown = pane.screen()->grabWindow(pane.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.copy(pane.rect()), fresh.copy(pane.rect()));
    }
}

// An empty line is a line like any other, also as the pane's only line and across a lower cap.
TEST_F(LogMemoTest, EmptyLinesAreKept)
{
    memo.Add("");
    Settle();
    EXPECT_EQ(memo.Lines(), Lines{""});
    memo.Add("a");
    memo.Add("");
    memo.Flush();
    EXPECT_EQ(memo.Lines(), (Lines{"", "a", ""}));
    memo.SetCap(2);
    memo.Flush();
    EXPECT_EQ(memo.Lines(), (Lines{"a", ""}));
    EXPECT_EQ(ReadFile(path), "\r\n");
}

// A flush never lands just before the moment the line needs the event loop (a reply due): the
// lines wait until that moment has passed, then show.
TEST_F(LogMemoTest, LinesWaitUntilTheReplyDueHasLeft)
{
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(15);
    memo.NextDeadline = [&]() -> std::optional<TLogMemo::Clock::time_point> { return due; };
    std::chrono::steady_clock::time_point shownAt;
    QObject::connect(memo.document(), &QTextDocument::contentsChanged, [&] { shownAt = std::chrono::steady_clock::now(); });
    Add(0, 3);
    ASSERT_TRUE(SpinUntil([&] { return !memo.toPlainText().isEmpty(); }));
    EXPECT_GE(shownAt, due);
    EXPECT_EQ(memo.toPlainText().toStdString(), "行0\n行1\n行2");
}

} // namespace
