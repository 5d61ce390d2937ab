// The listening test as it runs: the window's port on a pseudo-terminal, the test playing the line
// between the concentrator and the carrier modules at the master end. Each burst the line carries
// is described on the whole pages and, when it has a phase, on that phase's pages; the pages the
// view hides are written too, and a save keeps every page as shown.
#include "ListenTestFrames.h"
#include "MainWindowHarness.h"
#include "PtyPair.h"
#include "platform/rtl/CodePage.h"
#include "console/SerialLink.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <sstream>

using namespace listen_test;
using namespace std::chrono_literals;

namespace {

using Lines = std::vector<std::string>;

// The text of a line after its stamp ("<-yyyy-mm-dd hh:nn:ss:zzz  "), or the line when it has none.
std::string AfterStamp(const std::string& line)
{
    if (line.rfind("<-", 0) != 0)
        return line;
    const std::size_t at = line.find("  ");
    return at == std::string::npos ? std::string() : line.substr(at + 2);
}

bool Stamped(const std::string& line)
{
    // "<-" then 2011-05-05 13:50:56:007
    if (line.size() < 25 || line.rfind("<-", 0) != 0)
        return false;
    const std::string s = line.substr(2, 23);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char want = "dddd-dd-dd dd:dd:dd:ddd"[i];
        if (want == 'd' ? !(s[i] >= '0' && s[i] <= '9') : s[i] != want)
            return false;
    }
    return true;
}

std::string Hex(const Bytes& b)
{
    return BytesToHexSpaced(b.data(), static_cast<int>(b.size()));
}

struct TBurst {
    const char* Name;
    Bytes Bytes_;
    std::string Whole;  // the text of the whole record's line
    int Phase;          // 0 none; 1..3 the phase pages it also goes to
    bool Qel;           // a QEL tail's two lines on the phase record, no frame page
};

// The window listening on a pseudo-terminal, the bursts the line carries, and the steps of a
// session: a burst played and its pages read, the other view shown, the pages saved.
class ListenLine : public ::testing::Test {
protected:
    ListenLine()
    {
        std::swap(swapped[swapped.size() - 3], swapped[swapped.size() - 2]);
        bursts = {
            {"noise", {0x01, 0x02, 0xFE, 0x16}, "其他规约帧格式", 0, false},
            {"68 without the second 68", {0x68, 1, 2, 3, 4, 5, 6, 0x67, 0x11, 0x00, 0xD7, 0x16}, "其他规约帧格式", 0, false},
            {"645 alone", frame645, "645规约帧格式", 0, false},
            {"645 with a QEL tail of phase A", Cat({frame645, QelTail(1)}), "QEL约帧格式,命令帧A相", 1, true},
            {"Daltrex response of phase B with an event", responseB, "Daltrex规约帧格式,B相," + dB, 2, false},
            {"Daltrex broadcast command of phase C", commandC, "Daltrex规约帧格式,C相," + dC, 3, false},
            {"Daltrex with its CRC bytes swapped", swapped, "Daltrex规约帧格式,校验和错误", 0, false},
            {"Daltrex that does not decode", undecodable, "Daltrex规约帧格式,不分相," + dU, 0, false},
        };
    }

    // The window in the listening test, its port open on the pseudo-terminal; the descriptions
    // the bursts are checked against end as their frames say.
    void Open()
    {
        ASSERT_TRUE(dB.ends_with(",目的节点发生事件")) << dB;
        ASSERT_TRUE(dC.ends_with(",广播地址999999999999")) << dC;
        ASSERT_TRUE(dU.ends_with(",目的地址000000000000")) << dU;
        h.CreateWith("测试类型=5\r\n串口设备=" + pty.SlavePath() + "\r\n");
        w = &h.Shown();
        QTest::mouseClick(w->TbtnComOpen, Qt::LeftButton);
        ASSERT_TRUE(SpinUntil([&] { return w->Link->Comm().PortOpen(); })) << (h.messages.empty() ? "" : h.messages[0]);
    }

    // The burst written in two pieces within the frame gap (one burst), and its two lines on the
    // whole pages: a rule and the stamped description, the stamped frame.
    void PlayOnTheWholePages(const TBurst& b)
    {
        ++played;
        const std::size_t half = b.Bytes_.size() / 2;
        pty.Write(Bytes(b.Bytes_.begin(), b.Bytes_.begin() + static_cast<long>(half)));
        pty.Write(Bytes(b.Bytes_.begin() + static_cast<long>(half), b.Bytes_.end()));
        ASSERT_TRUE(SpinUntil([&] { return TFrmMain::MemoLines(w->MemoLT).size() >= 2 * played; }));
        const Lines whole = TFrmMain::MemoLines(w->MemoLT);
        ASSERT_EQ(whole.size(), 2 * played);
        EXPECT_EQ(whole[2 * played - 2], std::string(82, '-'));
        EXPECT_TRUE(Stamped(whole[2 * played - 1])) << whole[2 * played - 1];
        EXPECT_EQ(AfterStamp(whole[2 * played - 1]), b.Whole);
        const Lines frames = TFrmMain::MemoLines(w->MemoBw);
        ASSERT_EQ(frames.size(), 2 * played);
        EXPECT_EQ(AfterStamp(frames.back()), Hex(b.Bytes_));
    }

    // A burst with a phase on that phase's pages: a QEL tail's stamp and bytes on the record, or
    // the rule and the description from the frame's own part, and the frame.
    void CheckItsPhasePages(const TBurst& b)
    {
        if (b.Phase == 0)
            return;
        const Lines record = TFrmMain::MemoLines(w->MemoL[static_cast<std::size_t>(b.Phase - 1)]);
        const Lines frames = TFrmMain::MemoLines(w->MemoB[static_cast<std::size_t>(b.Phase - 1)]);
        ASSERT_GE(record.size(), 2u);
        if (b.Qel) {
            EXPECT_TRUE(Stamped(record[record.size() - 2]) && record[record.size() - 2].size() == 25) << record[record.size() - 2];
            EXPECT_EQ(record.back(), "<-" + Hex(b.Bytes_));
            return;
        }
        EXPECT_EQ(record[record.size() - 2], std::string(82, '-'));
        EXPECT_EQ(AfterStamp(record.back()), b.Whole.substr(b.Whole.find(b.Phase == 2 ? dB : dC)));
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(AfterStamp(frames.back()), Hex(b.Bytes_));
    }

    void PlayEveryBurst()
    {
        for (const TBurst& b : bursts) {
            SCOPED_TRACE(b.Name);
            ASSERT_NO_FATAL_FAILURE(PlayOnTheWholePages(b));
            ASSERT_NO_FATAL_FAILURE(CheckItsPhasePages(b));
        }
    }

    // The pages the save wrote since the test began (eight, one a page), by name.
    QStringList Save()
    {
        const QStringList before = QDir(Folder()).entryList({QStringLiteral("*.log")}, QDir::Files);
        QTest::mouseClick(w->BtnSaveMemo, Qt::LeftButton);
        QStringList saved;
        EXPECT_TRUE(SpinUntil([&] {
            saved = QDir(Folder()).entryList({QStringLiteral("*.log")}, QDir::Files);
            for (const QString& b : before)
                saved.removeAll(b);
            return saved.size() >= 8;
        })) << saved.join(QStringLiteral(", ")).toStdString();
        return saved;
    }
    QString Folder() const { return QString::fromStdString(h.dir.path().toStdString()); }

    PtyPair pty;
    MainWindowHarness h{TMeterTime{}, false};
    TFrmMain* w = nullptr;
    std::size_t played = 0;

    const Bytes frame645 = Dlt645({0x43, 0xC3});
    const Bytes responseB = Daltrex(Cat({{0x25, 0x12}, EncodeAddresses({Last(7), Last(8)}), {0x31}}), 0x96);
    const Bytes commandC = Daltrex(Cat({{0xB2, 0x80}, EncodeAddresses({Last(1), Last(100)})}));
    Bytes swapped = commandC;
    // A command of relay level 0 whose first address has no byte with bit 0 set within six bytes.
    const Bytes undecodable = Daltrex({0x80, 0x00, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x03});
    const std::string dB = DescribeCarrierFrame(responseB, false, responseB[1]);
    const std::string dC = DescribeCarrierFrame(commandC, true, commandC[1]);
    const std::string dU = DescribeCarrierFrame(undecodable, true, undecodable[1]);
    std::vector<TBurst> bursts;
};

}  // namespace

// Each burst is described on the whole pages and on its phase's pages, and every phase page
// holds exactly what its bursts gave it.
TEST_F(ListenLine, EachBurstOnTheLineIsDescribedOnItsPages)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(PlayEveryBurst());
    const std::pair<std::size_t, std::size_t> linesOfPhase[] = {{2, 0}, {2, 2}, {2, 2}};   // record, frames
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(TFrmMain::MemoLines(w->MemoL[p]).size(), linesOfPhase[p].first) << "phase " << p + 1;
        EXPECT_EQ(TFrmMain::MemoLines(w->MemoB[p]).size(), linesOfPhase[p].second) << "phase " << p + 1;
    }
}

// A burst while the other view shows reaches the pages it hides, and back again both views hold
// every burst.
TEST_F(ListenLine, BothViewsHoldEveryBurst)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(PlayEveryBurst());
    ASSERT_TRUE(w->TBt1or3->isVisible());
    QTest::mouseClick(w->TBt1or3, Qt::LeftButton);
    pty.Write(responseB);
    ASSERT_TRUE(SpinUntil([&] { return TFrmMain::MemoLines(w->MemoL[1]).size() == 4u; }));
    EXPECT_EQ(TFrmMain::MemoLines(w->MemoLT).size(), 2 * played + 2);
    QTest::mouseClick(w->TBt1or3, Qt::LeftButton);
    EXPECT_EQ(TFrmMain::MemoLines(w->MemoB[1]).size(), 4u);
}

// A save keeps every page as it stands, line for line, in the code page of the files.
TEST_F(ListenLine, ASaveKeepsEveryPageAsItStands)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(PlayEveryBurst());
    const QStringList saved = Save();
    const std::pair<const char*, TLogMemo*> pages[] = {
        {"完整侦听记录", w->MemoLT}, {"完整侦听报文", w->MemoBw}, {"B相侦听记录", w->MemoL[1]}, {"C相侦听报文", w->MemoB[2]},
        {"A相侦听记录", w->MemoL[0]},
    };
    for (const auto& [kind, memo] : pages) {
        SCOPED_TRACE(kind);
        QString file;
        for (const QString& s : saved)
            if (s.startsWith(QString::fromUtf8(kind)))
                file = s;
        ASSERT_FALSE(file.isEmpty());
        std::ifstream in(QDir(Folder()).filePath(file).toStdString(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::string expected;
        for (const std::string& l : TFrmMain::MemoLines(memo))
            expected += rtl::Utf8ToGbk(l) + "\r\n";
        EXPECT_EQ(all.str(), expected);
    }
}
